/*
 * Keys: the queue the program reads, its waits, and the ways keys arrive — the
 * keyboard, the text box that phone keyboards type into, pasted text, the wheel
 * over the screen.  The key codes are the program's own, generated from its
 * header when the page is built.
 */
import {
  KEY_BACKSPACE, KEY_ENTER, KEY_ESCAPE, KEY_DEL, KEY_F1, KEY_HOME, KEY_UP, KEY_PAGE_UP,
  KEY_LEFT, KEY_RIGHT, KEY_END, KEY_DOWN, KEY_PAGE_DOWN, KEY_INSERT, KEY_DELETE,
  KEY_SCREENSHOT, KEY_F12, KEY_UNDO, KEY_TRANSCRIPT,
} from './keycodes.js';
import { program, wakeProgram } from './program.js';
import { canvas, toggleFullScreen } from './screen.js';

export { KEY_ENTER, KEY_SCREENSHOT };

const QUEUE_LIMIT = 64;
const WAIT_TIME = 0, WAIT_TAKE = 1;

const queue = [];          /* keys received and not yet read */
let waiter = null;         /* the program's wait, while it waits */
export const keysRead = [];   /* the keys the program read lately, oldest first */
const typeBox = document.getElementById('type');
const screenBox = document.getElementById('screen');

export function push(key) {
  if (!program.running || key < 0 || queue.length >= QUEUE_LIMIT) return;
  queue.push(key);
  if (waiter && waiter.mode !== WAIT_TIME) {
    const w = waiter;
    waiter = null;
    clearTimeout(w.timer);
    wakeProgram(w.wake, w.mode === WAIT_TAKE ? queue.shift() : 0);
  }
}

/* A typed character's code page 437 byte, or -1 when the font has no glyph. */
function keyOfChar(character) {
  return program.module._web_key_of_char(character.codePointAt(0));
}

/* A typed character: its byte, or nothing without a glyph. */
function pushChar(character) {
  if (program.running) push(keyOfChar(character));
}

export function takeKey() { return queue.length ? queue.shift() : -1; }
export function keysWaiting() { return queue.length ? 1 : 0; }

/* Called by the program: wait ms (forever when negative), ended by the time
   alone (WAIT_TIME), by a key that is read (WAIT_TAKE) or by a key that stays
   queued (WAIT_PEEK). */
export function waitKey(ms, mode, wake) {
  if (queue.length && mode !== WAIT_TIME) { wake(mode === WAIT_TAKE ? queue.shift() : 0); return; }
  waiter = { wake, mode, timer: 0 };
  if (mode === WAIT_TAKE) settle();
  if (ms >= 0) {
    waiter.timer = setTimeout(() => {
      const w = waiter;
      waiter = null;
      wakeProgram(w.wake, mode === WAIT_TAKE ? -1 : 0);
    }, ms);
  }
}

/* The program has ended: nobody waits any more. */
export function stop() {
  if (waiter) { clearTimeout(waiter.timer); waiter = null; }
  settle();
}

/* idle() is a promise kept once the program waits for a key with none queued
   (or has ended): the moment a test or a benchmark may send the next key. */
let idleWaiters = [];
function settle() {
  const list = idleWaiters;
  idleWaiters = [];
  list.forEach((resolve) => resolve());
}
export function idle() {
  return new Promise((resolve) => {
    idleWaiters.push(resolve);
    if (program.finished || (waiter && waiter.mode === WAIT_TAKE)) settle();
  });
}

/* The record of keys read keeps the last 5,000 or more, in the same array, which
   the tests hold on to. */
export function keyRead(key) {
  keysRead.push(key);
  if (keysRead.length > 10000) keysRead.splice(0, 5000);
}

const NAMED = {
  Backspace: KEY_BACKSPACE, Enter: KEY_ENTER, Escape: KEY_ESCAPE, ArrowUp: KEY_UP,
  ArrowDown: KEY_DOWN, ArrowLeft: KEY_LEFT, ArrowRight: KEY_RIGHT, Home: KEY_HOME, End: KEY_END,
  PageUp: KEY_PAGE_UP, PageDown: KEY_PAGE_DOWN, Insert: KEY_INSERT, Delete: KEY_DELETE, F12: KEY_F12,
};

const SCROLLING = ['ArrowUp', 'ArrowDown', 'PageUp', 'PageDown', 'Home', 'End', ' '];

/* The key a press stands for: a code, a string (a typed character), or null
   when the press is left to the browser. */
function keyOfPress(e) {
  if (e.metaKey) return null;
  if (e.ctrlKey && !(e.getModifierState && e.getModifierState('AltGraph'))) {
    const letter = e.key.length === 1 ? e.key.toLowerCase() : '';
    if (letter === 'z' && !e.shiftKey) return KEY_UNDO;
    if (letter === 't') return KEY_TRANSCRIPT;
    if (letter === 's' && e.shiftKey) return KEY_SCREENSHOT;
    if (e.key === 'PrintScreen') return KEY_SCREENSHOT;
    if (e.key === 'Backspace') return KEY_DEL;
    return null;
  }
  if (e.key in NAMED) return NAMED[e.key];
  const m = /^F([1-9]|10)$/.exec(e.key);
  if (m) return KEY_F1 + Number(m[1]) - 1;
  if (Array.from(e.key).length === 1) return e.key;
  return null;
}

function onKeyDown(e) {
  if (e.isComposing || e.key === 'Unidentified' || e.key === 'Process') return;
  /* Enter and Space on a button or link of the bar are the browser's: they press it. */
  const control = e.target.tagName === 'BUTTON' || e.target.tagName === 'A';
  if (control && (e.key === 'Enter' || e.key === ' ')) return;
  /* The saved games' panel is an ordinary form: its keys are the browser's. */
  if (e.target.closest && e.target.closest('#saves')) return;
  /* In the text log, the keys that scroll it are the browser's. */
  if (e.target.id === 'side' && SCROLLING.includes(e.key)) return;
  if (e.key === 'Enter' && e.altKey) {
    e.preventDefault();
    if (!e.repeat) toggleFullScreen();
    return;
  }
  const key = keyOfPress(e);
  if (key === null) return;
  /* In the text box, characters and Backspace change its text, which a screen
     reader follows; its input event sends them to the game. */
  const boxEdits = typeof key === 'string' || (key === KEY_BACKSPACE && typeBox.value);
  if (e.target === typeBox && boxEdits) return;
  e.preventDefault();
  if (typeof key === 'string') pushChar(key);
  else push(key);
  if (key === KEY_ENTER && e.target === typeBox) clearTypeBox();
}

/* Phone and tablet keyboards report no keys, only what their text became: the
   difference from the text before is sent as Backspaces and characters.  A
   character without a glyph never reached the game, so taking it out of the box
   sends no Backspace. */
let typed = '';
function clearTypeBox() { typed = ''; typeBox.value = ''; }
function onInput() {
  const before = Array.from(typed), now = Array.from(typeBox.value);
  let same = 0;
  while (same < before.length && same < now.length && before[same] === now[same]) same++;
  for (let i = same; i < before.length; i++) {
    if (program.running && keyOfChar(before[i]) >= 0) push(KEY_BACKSPACE);
  }
  for (let i = same; i < now.length; i++) pushChar(now[i]);
  typed = typeBox.value;
}

function onPaste(e) {
  if (e.target === typeBox) return;
  const text = (e.clipboardData || window.clipboardData).getData('text');
  e.preventDefault();
  Array.from(text.replace(/\r\n?/g, '\n')).forEach((c) => {
    if (c === '\n') push(KEY_ENTER); else pushChar(c);
  });
}

/* The wheel over the screen pages through the dialogue, as Page Up and Page Down
   do, one page per notch. */
let wheelTravel = 0;
function onWheel(e) {
  e.preventDefault();
  if (!program.running) return;
  wheelTravel += e.deltaMode === 0 ? e.deltaY : e.deltaY * 40;
  while (Math.abs(wheelTravel) >= 100) {
    push(wheelTravel < 0 ? KEY_PAGE_UP : KEY_PAGE_DOWN);
    wheelTravel -= wheelTravel < 0 ? -100 : 100;
  }
}

/* A touch anywhere on the screen brings up the on-screen keyboard through the
   text box, and keeps it: the touch does not hand the focus to the canvas, and
   the bar's buttons give it back to the box after a touch. */
let touched = false;
function onPointerDown(e) {
  touched = e.pointerType === 'touch' || e.pointerType === 'pen';
  if (touched && e.currentTarget === screenBox && !e.target.closest('#notice')) {
    e.preventDefault();
    typeBox.focus();
  }
}
export function focusGame() {
  if (touched) typeBox.focus(); else canvas.focus();
}

document.addEventListener('keydown', onKeyDown, true);
document.addEventListener('paste', onPaste);
typeBox.addEventListener('input', onInput);
canvas.addEventListener('wheel', onWheel, { passive: false });
screenBox.addEventListener('pointerdown', onPointerDown);
document.getElementById('bar').addEventListener('pointerdown', onPointerDown);
