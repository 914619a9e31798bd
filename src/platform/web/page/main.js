/*
 * The page around the program (kqm.js and kqm.wasm, built from the same sources
 * as the window).  This file starts it and joins the page's parts: the screen
 * (screen.js), the keys (keys.js), the saved games (store.js), the reader's text
 * (log.js), the files the player takes away (downloads.js) and the notes
 * (notices.js).  The program calls in through window.kqmPage (see
 * src/platform/web/web.cpp); adventure.js, written by scripts/web.sh, names the
 * adventure and packs its files.
 */
import { program, stats, wakeProgram } from './program.js';
import * as screen from './screen.js';
import * as keys from './keys.js';
import * as store from './store.js';
import * as log from './log.js';
import * as downloads from './downloads.js';
import * as notices from './notices.js';

/* The store opens now, while the program's files load. */
const storeOpened = store.open();

/* Called by the program after writing a file the player keeps. */
function keepFile(path, wake) {
  const name = path.replace(/^.*\//, '');
  if (store.isSlot(name)) { store.keep(window.FS, name, wake); return; }
  if (store.isResume(name)) store.keepResume(window.FS, name);
  if (name === 'scrshot.bmp') downloads.screenshot(path);
  else if (downloads.isTranscript(name)) downloads.transcriptWritten(path);
  wake(0);
}

/* The program's code is compiled while the rest loads, from the file that
   index.html preloads, and Emscripten is handed the result.  The file is read
   with XMLHttpRequest, which costs the page's thread less at start-up than a
   first fetch does, and compiled from its bytes once they are all there. */
const wasmLink = document.querySelector('link[rel=preload][type="application/wasm"]');
const wasmUrl = wasmLink ? wasmLink.href : 'kqm.wasm';
function loadWasm() {
  return new Promise((resolve, reject) => {
    const request = new XMLHttpRequest();
    request.open('GET', wasmUrl);
    request.responseType = 'arraybuffer';
    request.onload = () => {
      if (request.status >= 200 && request.status < 300) resolve(request.response);
      else reject(new Error(wasmUrl + ': ' + request.status));
    };
    request.onerror = () => reject(new Error(wasmUrl + ': not loaded'));
    request.send();
  });
}
/* From the disk the request is refused, and Emscripten reads the file itself. */
const fromDisk = location.protocol === 'file:';
const compiled = fromDisk ? null : loadWasm().then((bytes) => WebAssembly.compile(bytes));
if (compiled) compiled.catch(() => { /* reported when the program asks for it */ });

const output = [];
function ended(message) {
  program.running = false;
  program.finished = true;
  keys.stop();
  notices.ended(message, output);
}

window.Module = {
  canvas: screen.canvas,
  arguments: [],
  preRun: [function () {
    const FS = window.FS;
    program.module = window.Module;
    try { FS.mkdir('/play'); } catch (e) { /* made by the packed files */ }
    FS.chdir('/play');
    downloads.use(FS);
  }],
  onRuntimeInitialized() { program.running = true; },
  setStatus: notices.status,
  /* With a status to report, Emscripten puts the program's start off by two turns
     of the page's timers; the status only matters while files still load, so it
     is withdrawn whenever nothing is left to wait for. */
  monitorRunDependencies(left) { window.Module.setStatus = left > 0 ? notices.status : null; },
  print(t) { output.push(t); },
  printErr(t) { output.push(t); },
  onExit() { ended('The adventure has ended.'); },
  onAbort(what) { ended('The program stopped: ' + what); },
};

if (compiled) {
  window.Module.instantiateWasm = (imports, receive) => {
    compiled.then((module) => WebAssembly.instantiate(module, imports).then((instance) => receive(instance, module)))
      .catch((e) => cannotLoad(e.message || String(e)));
    return {};
  };
}

/* A page opened from the disk may not load its files; it says so instead of
   loading for ever. */
function cannotLoad(message) {
  if (stats.frames || program.finished) return;
  const hint = location.protocol === 'file:'
    ? ' This browser loads no adventure from files on the disk: serve the folder with a' +
      ' web server, for example python3 -m http.server in it, and open http://localhost:8000/.'
    : '';
  ended('The adventure could not be loaded (' + message + ').' + hint);
}
window.addEventListener('error', (e) => cannotLoad(e.message));

function button(id, action) {
  document.getElementById(id).addEventListener('click', () => { action(); keys.focusGame(); });
}
button('full', screen.toggleFullScreen);
button('shot', () => keys.push(keys.KEY_SCREENSHOT));
button('show-log', log.toggleLog);
document.getElementById('again').addEventListener('click', () => location.reload());
/* The saved games' panel closed, the keys go to the game again. */
document.getElementById('show-saves').addEventListener('click', () => {
  if (document.getElementById('saves').hidden) keys.focusGame();
});
document.getElementById('afresh').addEventListener('click', () => store.forgetResume(() => location.reload()));
notices.watchFrame();

window.kqmPage = {
  /* adventure.js names the adventure and its identity before the program loads */
  adventure(name, identity) {
    program.adventure = name;
    program.identity = name + '#' + (identity || '');
    window.Module.arguments = [name];
  },
  show: screen.show, title(text) { document.title = text; }, note: notices.note,
  text: log.text, speak: log.speak, waitKey: keys.waitKey, takeKey: keys.takeKey,
  keysWaiting: keys.keysWaiting, keyRead: keys.keyRead, keepFile, fit: screen.fit,
  /* the program, before play starts: its files from the store into its folder */
  storeReady(layout, wake) {
    program.layout = layout;
    storeOpened.then(store.read).then(() => store.place(window.FS)).then(() => wakeProgram(wake, 1));
  },
  /* what the browser tests and the benchmark watch */
  stats, keysRead: keys.keysRead, notesShown: notices.notesShown, idle: keys.idle,
  ended() { return program.finished; },
};
