#!/usr/bin/env python3
"""Gives the files of a browser folder written by web.sh names that change with their
contents, so that no cache ever mixes two builds, and packs the folder into a zip with
index.html at its root, as game sites take it:

    python3 scripts/web-publish.py FOLDER ZIP

Every file the page loads becomes NAME.HASH.EXT (HASH: the first 10 hex digits of the
SHA-256 of its bytes), the names inside the files that refer to them changed first:
kqm.wasm in kqm.js, adventure.data in adventure.js, and every script and style sheet
in index.html.  index.html keeps its name; it is the one file a server should send
with no caching."""
import hashlib
import os
import re
import sys
import zipfile

# Each file with the files whose names it holds, leaves first.
ORDER = [
    ("kqm.wasm", []),
    ("adventure.data", []),
    ("kqm.js", ["kqm.wasm"]),
    ("adventure.js", ["adventure.data"]),
    ("page.js", []),
    ("page.css", []),
]


def hashed(name, data):
    stem, ext = os.path.splitext(name)
    return "%s.%s%s" % (stem, hashlib.sha256(data).hexdigest()[:10], ext)


def main():
    if len(sys.argv) != 3:
        sys.exit("usage: web-publish.py FOLDER ZIP")
    folder, zip_path = sys.argv[1], sys.argv[2]
    names = {}
    for name, inside in ORDER:
        path = os.path.join(folder, name)
        if not os.path.exists(path):
            continue
        data = open(path, "rb").read()
        for old in inside:
            if old in names:
                data = data.replace(('"%s"' % old).encode(), ('"%s"' % names[old]).encode())
                data = data.replace(("'%s'" % old).encode(), ("'%s'" % names[old]).encode())
        names[name] = hashed(name, data)
        os.remove(path)
        with open(os.path.join(folder, names[name]), "wb") as f:
            f.write(data)
    index = os.path.join(folder, "index.html")
    html = open(index, encoding="utf-8").read()
    html = re.sub(r'((?:src|href)=")([^"/:]+)(")',
                  lambda m: m.group(1) + names.get(m.group(2), m.group(2)) + m.group(3), html)
    with open(index, "w", encoding="utf-8") as f:
        f.write(html)
    # Files of an earlier build under other names are left out of the folder too.
    keep = set(names.values()) | {"index.html"}
    for name in os.listdir(folder):
        if name not in keep and re.match(r"^(kqm|adventure|page)\.[0-9a-f]{10}\.", name):
            os.remove(os.path.join(folder, name))
    tmp = zip_path + ".part"
    with zipfile.ZipFile(tmp, "w", zipfile.ZIP_DEFLATED) as z:
        for name in sorted(os.listdir(folder)):
            info = zipfile.ZipInfo(name, date_time=(2000, 1, 1, 0, 0, 0))
            info.compress_type = zipfile.ZIP_DEFLATED
            info.external_attr = 0o644 << 16
            with open(os.path.join(folder, name), "rb") as f:
                z.writestr(info, f.read())
    os.replace(tmp, zip_path)


main()
