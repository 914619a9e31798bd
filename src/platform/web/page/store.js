/*
 * Saved games in the browser's storage (IndexedDB).  The store is opened as
 * soon as the page starts, and this adventure's files are read when the program
 * asks, at the start of play.  The slots are keyed by the adventure's name and
 * the layout of its saved games, which the program names (its tables' sizes and
 * a digest of its title, places, things and words), so a new build keeps the
 * games that still line up while another adventure of the same name never sees
 * them; the game kept going between runs
 * is keyed by the build itself (the name and a digest of the compiled world,
 * written by scripts/web.sh).
 *
 * Any page of the same site can write into the store, so nothing read from it
 * is trusted: only the nine slot names of this adventure are looked up, one by
 * one; a value that is not bytes, or larger than a saved game can be, is
 * skipped with a note; and a failing read never stops the page.
 */
import { program, wakeProgram } from './program.js';
import { note } from './notices.js';

const DATABASE = 'kqm-saves', FILES = 'files';
/* Larger than any saved game: 32,767 objects, variables and locations of 11 exits;
   the resume file is bounded by the program (play/resume.cpp). */
export const SLOT_LIMIT = 2 * (4 + 32768 * 13 + 3);
export const RESUME_LIMIT = 16 << 20;

let db = null;
const kept = {};           /* each slot file's bytes as the storage holds them */

/* The file names the program uses for its nine slots: the first 8 characters of
   the adventure's name, ".sv" and the digit. */
export function slotNames() {
  const names = [];
  for (let i = 1; i <= 9; i++) names.push(program.adventure.slice(0, 8) + '.sv' + i);
  return names;
}
export function isSlot(name) { return slotNames().includes(name); }

/* The file the program keeps the game going in, between runs. */
export function resumeName() { return program.adventure.slice(0, 8) + '.resume'; }
export function isResume(name) { return name === resumeName(); }

/* The game kept going belongs to this very build; the slots to every build whose
   saved games line up with this one's (the layout the program names). */
function storeKey(name) {
  return isResume(name) ? program.identity + '/' + name
                        : program.adventure + '@' + program.layout + '/' + name;
}

/* Bytes of a stored value, or a reason it cannot be used. */
function bytesOf(value, limit) {
  let size;
  if (value instanceof Uint8Array) size = value.byteLength;
  else if (value instanceof ArrayBuffer) size = value.byteLength;
  else return { reason: 'not a saved game' };
  if (!(size >= 0 && size <= limit)) return { reason: 'too large' };
  return { bytes: new Uint8Array(value.slice(0)) };
}

/* Opens the store; resolves once open, or once the browser refused it. */
export function open() {
  return new Promise((resolve) => {
    let request;
    try { request = indexedDB.open(DATABASE, 1); } catch (e) { resolve(); return; }
    request.onupgradeneeded = () => request.result.createObjectStore(FILES);
    request.onsuccess = () => { db = request.result; resolve(); };
    request.onerror = () => resolve();
  });
}

/* Reads this adventure's slots into memory; resolves once done, whatever the
   browser refused on the way. */
export function read() {
  if (!db) return Promise.resolve();
  return new Promise((resolve) => {
    try {
      const files = db.transaction(FILES, 'readonly').objectStore(FILES);
      const names = slotNames().concat(resumeName());
      let left = names.length;
      const done = () => { if (--left === 0) resolve(); };
      for (const name of names) {
        const get = files.get(storeKey(name));
        get.onsuccess = () => {
          if (get.result !== undefined) {
            const got = bytesOf(get.result, isResume(name) ? RESUME_LIMIT : SLOT_LIMIT);
            if (got.bytes) kept[name] = got.bytes;
            else note('A stored game (' + name + ') was skipped: ' + got.reason, 6000);
          }
          done();
        };
        get.onerror = done;
      }
    } catch (e) { resolve(); }
  });
}

/* The slots read, into the program's folder before it starts. */
export function place(FS) {
  if (kept[resumeName()]) note('The game goes on where you left it; New game starts afresh', 6000);
  for (const name of Object.keys(kept)) {
    try { FS.writeFile('/play/' + name, kept[name]); } catch (e) { note('A stored game (' + name + ') was skipped', 6000); }
  }
}

/* The program has written a slot: 0 to wake once the storage holds it, -1 when it
   refused, the file then going back to what the storage holds. */
export function keep(FS, name, wake) {
  const path = '/play/' + name;
  let data;
  try { data = FS.readFile(path); } catch (e) { wake(-1); return; }
  function failed() {
    try {
      if (kept[name]) FS.writeFile(path, kept[name]);
      else FS.unlink(path);
    } catch (e) { /* nothing there to restore */ }
    wakeProgram(wake, -1);
  }
  if (!db) { failed(); return; }
  try {
    const tx = db.transaction(FILES, 'readwrite');
    tx.objectStore(FILES).put(data, storeKey(name));
    tx.oncomplete = () => { kept[name] = data; wakeProgram(wake, 0); };
    tx.onabort = failed;
  } catch (e) { failed(); }
}

/* The program has written or removed its resume file: the storage follows, without
   the program waiting for it (the next command line writes it again). */
let afresh = false;
export function keepResume(FS, name) {
  if (!db || afresh) return;
  let data = null;
  try { data = FS.readFile('/play/' + name); } catch (e) { /* removed: a new game */ }
  try {
    const files = db.transaction(FILES, 'readwrite').objectStore(FILES);
    if (data) files.put(data, storeKey(name)); else files.delete(storeKey(name));
  } catch (e) { /* the game goes on; only a reload would miss it */ }
}

/* Start afresh: the game kept going is forgotten, then done() (a reload). */
export function forgetResume(done) {
  afresh = true;
  if (!db) { done(); return; }
  try {
    const tx = db.transaction(FILES, 'readwrite');
    tx.objectStore(FILES).delete(storeKey(resumeName()));
    tx.oncomplete = done;
    tx.onabort = done;
  } catch (e) { done(); }
}

/* A file the player brings for a slot: checked like what the storage holds, put
   into the program's folder and kept; done(0), or done(-1) with the reason noted. */
export function bring(FS, name, bytes, done) {
  const got = bytesOf(bytes, SLOT_LIMIT);
  const magic = got.bytes && String.fromCharCode.apply(null, got.bytes.subarray(0, 4));
  if (!got.bytes || magic !== 'KQS2') {
    note('That file is not a saved game', 4000);
    done(-1);
    return;
  }
  try { FS.writeFile('/play/' + name, got.bytes); } catch (e) { done(-1); return; }
  keep(FS, name, done);
}
