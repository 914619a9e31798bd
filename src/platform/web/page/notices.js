/*
 * What the page tells the player besides the screen: short notes beside the
 * buttons (screen readers announce them), the progress while the adventure
 * loads, a note while the page sits in a frame that has not had the keyboard
 * yet, and the notice when the program has ended.
 */
const noteBox = document.getElementById('note');
const listeners = [];

/* A note such as "Undone": brief for ms, or standing (ms 0) until replaced; a
   null text ends the brief note (ms > 0) or the standing one. */
let standingNote = '', noteTimer = 0;
export const notesShown = [];      /* the last notes, oldest first, for the tests */
export function note(text, ms) {
  clearTimeout(noteTimer);
  if (text) notesShown.push(text);
  if (notesShown.length > 100) notesShown.splice(0, 50);
  if (ms > 0 && text !== null) {
    noteBox.textContent = text;
    noteTimer = setTimeout(() => { noteBox.textContent = standingNote; }, ms);
    return;
  }
  if (ms === 0) standingNote = text || '';
  noteBox.textContent = standingNote;
}

/* Loading: the packed files' progress as Emscripten reports it ("... (12/93)"),
   and the bar full once the program runs. */
const bar = document.getElementById('progress');
export function status(text) {
  const m = /\((\d+(?:\.\d+)?)\/(\d+(?:\.\d+)?)\)/.exec(text || '');
  if (m && Number(m[2]) > 0) {
    bar.max = Number(m[2]);
    bar.value = Number(m[1]);
  }
}
export function loaded() { document.getElementById('loading').hidden = true; }

/* Inside another site's page (a frame), keys reach the game only once the frame
   has been clicked: until then a note says so. */
const frameNote = document.getElementById('frame-note');
function checkFrame() {
  frameNote.hidden = window.self === window.top || document.hasFocus();
}
export function watchFrame() {
  checkFrame();
  window.addEventListener('focus', checkFrame);
  window.addEventListener('blur', checkFrame);
}

/* The end: the reason, what the program printed, and Play again. */
export function ended(message, output) {
  document.getElementById('notice-text').textContent = message;
  document.getElementById('notice-output').textContent = output.join('\n');
  document.getElementById('notice').hidden = false;
  loaded();
  document.getElementById('again').focus();
  listeners.forEach((f) => f());
}
export function onEnded(f) { listeners.push(f); }
