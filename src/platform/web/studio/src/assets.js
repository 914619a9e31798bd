// Where the studio's own files are: scripts/studio.sh names them after their
// contents (the player's folder player.HASH/, kqm-test.HASH.js ...) and lists the
// names in the page's kqm-files meta element; without it, the plain names.
const meta = document.querySelector('meta[name="kqm-files"]');
const names = meta ? JSON.parse(meta.content) : {};

export function asset(name) {
  if (names[name]) return names[name];
  const folder = name.slice(0, name.indexOf('/') + 1);
  return folder && names[folder] ? names[folder] + name.slice(folder.length) : name;
}
