/*
 * The screen: the program hands over the rows that changed, already as the
 * canvas's bytes, and they are drawn as they are.  The canvas is scaled to the
 * room the page gives it, measured by a resize observer so that no layout is
 * forced while the page starts.
 */
import { stats } from './program.js';

export const WIDTH = 800, HEIGHT = 600;
const ROW_BYTES = WIDTH * 4;

const canvas = document.getElementById('canvas');
const context = canvas.getContext('2d', { alpha: false });
const screenBox = document.getElementById('screen');

/* Rows first to first + count - 1, as R G B A bytes at ptr in the program's memory. */
export function show(heap, ptr, first, count) {
  const bytes = new Uint8ClampedArray(heap.buffer, ptr + first * ROW_BYTES, count * ROW_BYTES);
  context.putImageData(new ImageData(bytes, WIDTH, count), 0, first);
  stats.lastDraw = performance.now();
  if (!stats.frames++) {
    stats.firstFrame = stats.lastDraw;
    document.getElementById('loading').hidden = true;
  }
}

/* The screen fills the room: by the largest whole multiple of device pixels when
   that fills nine tenths of it or more, otherwise by the scale that fills it,
   rounded to whole device pixels and drawn without smoothing.  A room too small
   for one is filled the same way rather than cut off. */
const FILL_ENOUGH = 0.9;
let room = null;
export function scaleFor(width, height, ratio) {
  const fits = Math.min(width * ratio / WIDTH, height * ratio / HEIGHT);
  const whole = Math.floor(fits);
  return whole >= 1 && whole >= fits * FILL_ENOUGH ? whole : Math.max(fits, 0.1);
}
function scale(width, height) {
  const ratio = window.devicePixelRatio || 1;
  const k = scaleFor(width, height, ratio);
  canvas.style.width = (Math.floor(WIDTH * k) / ratio) + 'px';
  canvas.style.height = (Math.floor(HEIGHT * k) / ratio) + 'px';
}

export function fit() {
  if (room) scale(room.width, room.height);
}

/* The observer reports the room after each layout, without forcing one. */
new ResizeObserver((entries) => {
  const box = entries[entries.length - 1].contentRect;
  room = { width: box.width, height: box.height };
  fit();
}).observe(screenBox);
window.addEventListener('resize', fit);

export function toggleFullScreen() {
  if (document.fullscreenElement) document.exitFullscreen();
  else if (document.documentElement.requestFullscreen) document.documentElement.requestFullscreen();
}
document.addEventListener('fullscreenchange', fit);

export { canvas };
