// Publishing from the studio: the adventure compiled by the language services'
// module, the pictures it can show (as they are, scrambled ones too), and the
// player's page and program that came with the studio, in a zip with index.html
// at its root.  Every file but index.html is named after a digest of its bytes,
// so no cache mixes two builds.
import { writeZip } from './zip.js';
import { asset } from './assets.js';

async function digest(bytes) {
  if (crypto.subtle) {
    const d = new Uint8Array(await crypto.subtle.digest('SHA-256', bytes));
    return Array.from(d.slice(0, 5), (b) => b.toString(16).padStart(2, '0')).join('');
  }
  // Pages opened outside a secure context have no digest: a checksum stands in.
  let h = 0x811c9dc5;
  for (const b of bytes) h = Math.imul(h ^ b, 0x01000193) >>> 0;
  return h.toString(16).padStart(10, '0');
}

async function named(name, bytes) {
  const dot = name.lastIndexOf('.');
  return name.slice(0, dot) + '.' + (await digest(bytes)) + name.slice(dot);
}

/* The adventure's identity for the saved games, as web.sh gives it: a digest of
   the compiled world, so another adventure of the same name never sees them. */
async function identity(compiled) {
  if (!crypto.subtle) return '';
  const stream = new Blob([compiled]).stream().pipeThrough(new DecompressionStream('gzip'));
  const world = new Uint8Array(await new Response(stream).arrayBuffer());
  const d = new Uint8Array(await crypto.subtle.digest('SHA-256', world));
  return Array.from(d.slice(0, 8), (b) => b.toString(16).padStart(2, '0')).join('');
}

async function fetchBytes(path) {
  const r = await fetch(path);
  if (!r.ok) throw new Error('cannot load ' + path);
  return new Uint8Array(await r.arrayBuffer());
}

const text = (s) => new TextEncoder().encode(s);

export async function publish(services, name, files) {
  if (!name) return { error: 'Nothing to publish: no NAME.adv among the files' };
  const compiled = services.compile(name);
  if (!compiled) return { error: 'Not published: the adventure has errors (see the problems below the editor)' };
  const pictures = services.pictures().filter((p) => files.has(p));
  // The adventure's files, packed one after another, with their places in the loader.
  const packed = [{ path: name + '.kqm', bytes: compiled }, ...pictures.map((p) => ({ path: p, bytes: files.get(p).bytes }))];
  const data = new Uint8Array(packed.reduce((n, f) => n + f.bytes.length, 0));
  const manifest = [];
  let at = 0;
  for (const f of packed) { data.set(f.bytes, at); manifest.push([f.path, at, f.bytes.length]); at += f.bytes.length; }

  const wasm = await fetchBytes(asset('player/kqm.wasm'));
  const wasmName = await named('kqm.wasm', wasm);
  const dataName = await named('adventure.data', data);
  const kqmJs = text(new TextDecoder().decode(await fetchBytes(asset('player/kqm.js'))).replace('"kqm.wasm"', JSON.stringify(wasmName)));
  const loader = text(
    'kqmPage.adventure(' + JSON.stringify(name) + ', ' + JSON.stringify(await identity(compiled)) + ');\n' +
    '(function () {\n' +
    '  var files = ' + JSON.stringify(manifest) + ';\n' +
    '  Module.preRun.push(function () {\n' +
    '    Module.addRunDependency("adventure");\n' +
    '    var xhr = new XMLHttpRequest();\n' +
    '    xhr.open("GET", ' + JSON.stringify(dataName) + ');\n' +
    '    xhr.responseType = "arraybuffer";\n' +
    '    xhr.onprogress = function (e) {\n' +
    '      if (Module.setStatus && e.lengthComputable) Module.setStatus("Downloading data... (" + e.loaded + "/" + e.total + ")");\n' +
    '    };\n' +
    '    xhr.onload = function () {\n' +
    '      var bytes = new Uint8Array(xhr.response);\n' +
    '      files.forEach(function (f) {\n' +
    '        var parts = f[0].split("/"), dir = "/play";\n' +
    '        for (var i = 0; i < parts.length - 1; i++) { dir += "/" + parts[i]; try { FS.mkdir(dir); } catch (e) {} }\n' +
    '        FS.writeFile("/play/" + f[0], bytes.subarray(f[1], f[1] + f[2]));\n' +
    '      });\n' +
    '      Module.removeRunDependency("adventure");\n' +
    '    };\n' +
    '    xhr.send();\n' +
    '  });\n' +
    '})();\n');
  const page = {
    'page.js': await fetchBytes(asset('player/page.js')),
    'page.css': await fetchBytes(asset('player/page.css')),
    'kqm.js': kqmJs,
    'adventure.js': loader,
  };
  const out = [{ path: wasmName, bytes: wasm }, { path: dataName, bytes: data }];
  const names = { 'kqm.wasm': wasmName, 'adventure.data': dataName };
  for (const [n, bytes] of Object.entries(page)) {
    names[n] = await named(n, bytes);
    out.push({ path: names[n], bytes });
  }
  let html = new TextDecoder().decode(await fetchBytes(asset('player/page.html')));
  html = html.replace(/((?:src|href)=")([^"/:]+)(")/g, (m, a, file, b) => a + (names[file] || file) + b);
  out.unshift({ path: 'index.html', bytes: text(html) });
  return { zip: writeZip(out), files: out.map((f) => f.path) };
}
