/*
 * The reader's text: the program sends every line of the panes, which the log
 * shows as drawn, and the reader's view of them, prose which screen readers speak
 * (the lines as drawn are hidden from them).  The log is a region of
 * its own that can be shown beside or below the screen.
 */
import { fit } from './screen.js';

const LOG_LIMIT = 5000;
const TEXT_LINE = 0, TEXT_CLEARED = 1, TEXT_PENDING = 2, TEXT_PICTURE = 3, TEXT_EDITING = 4;

const side = document.getElementById('side');
const log = document.getElementById('log');
const line = document.getElementById('line');

function addLog(text, className, pane, silent) {
  const p = document.createElement('p');
  p.className = className;
  if (pane) p.dataset.pane = pane;
  if (silent) p.setAttribute('aria-hidden', 'true');
  p.textContent = text;
  log.appendChild(p);
  while (log.childNodes.length > LOG_LIMIT) log.removeChild(log.firstChild);
  scrollSoon();
}

/* The newest line in view, once per frame however many lines came: reading the
   log's height forces a layout. */
let scrolling = false;
function scrollSoon() {
  if (scrolling || !shown()) return;
  scrolling = true;
  requestAnimationFrame(() => { scrolling = false; side.scrollTop = side.scrollHeight; });
}

let nameCleared = false;    /* the next name box line starts a place */
export function text(what, pane, value) {
  if (what === TEXT_CLEARED && pane === 1) {
    nameCleared = true;
  } else if (what === TEXT_LINE) {
    addLog(value, 'pane-' + pane + (pane === 1 && nameCleared ? ' place' : ''), pane, true);
    if (pane === 1) nameCleared = false;
    if (pane === 3) line.textContent = '';
  } else if (what === TEXT_PENDING || what === TEXT_EDITING) {
    line.textContent = value;
  } else if (what === TEXT_PICTURE && value) {
    addLog('[picture: ' + value.replace(/^.*\//, '').replace(/\.[^.]*$/, '') + ']', 'picture', 0, true);
  }
}

export function speak(lines) {
  lines.replace(/\n$/, '').split('\n').forEach((t) => addLog(t, 'spoken offscreen', 0, false));
}

/* The log takes the keyboard's focus, to be scrolled by its keys, whenever it is
   shown: when asked for, and always in the reading mode of narrow screens. */
const reading = window.matchMedia('(max-width: 40em) and (orientation: portrait)');
function shown() { return reading.matches || !side.classList.contains('hidden-log'); }
function focusable() { side.tabIndex = shown() ? 0 : -1; }
reading.addEventListener('change', () => { focusable(); side.scrollTop = side.scrollHeight; });
focusable();

export function toggleLog() {
  const hidden = side.classList.toggle('hidden-log');
  document.getElementById('show-log').setAttribute('aria-pressed', hidden ? 'false' : 'true');
  focusable();
  fit();
  if (shown()) side.scrollTop = side.scrollHeight;
}
