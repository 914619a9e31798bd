/*
 * Files the player takes away: the program says when it has written the
 * screenshot (downloaded at once, as scrshot.bmp) or added to the transcript
 * file (offered by a link that downloads the file as it stands when followed);
 * the saved games are offered as their slot files, and a slot file can be
 * brought in from the disk, so that a game moves between the page and the window.
 */
import { slotNames, bring } from './store.js';
import { note } from './notices.js';
const shotLink = document.getElementById('shot-link');
const transcriptLink = document.getElementById('transcript-link');
let FS = null, shotUrl = null, transcript = null;

export function use(fs) { FS = fs; }

export function isTranscript(name) { return /-transcript\.txt$/.test(name); }

export function screenshot(path) {
  let bytes;
  try { bytes = FS.readFile(path); } catch (e) { return; }
  if (shotUrl) URL.revokeObjectURL(shotUrl);
  shotUrl = URL.createObjectURL(new Blob([bytes], { type: 'image/bmp' }));
  shotLink.href = shotUrl;
  shotLink.hidden = false;
  shotLink.click();
}

/* Until it is followed the link keeps the href the page gave it, without which
   it could not take the keyboard's focus. */
export function transcriptWritten(path) {
  transcript = path;
  transcriptLink.download = path.replace(/^.*\//, '');
  transcriptLink.hidden = false;
}

transcriptLink.addEventListener('click', () => {
  if (!transcript) return;
  let bytes;
  try { bytes = FS.readFile(transcript); } catch (e) { return; }
  if (transcriptLink.href.startsWith('blob:')) URL.revokeObjectURL(transcriptLink.href);
  transcriptLink.href = URL.createObjectURL(new Blob([bytes], { type: 'text/plain' }));
});

/* The saved games' panel: a download link for each slot that holds a game, and a
   file chooser that puts a file into the slot chosen. */
const panel = document.getElementById('saves');
const toggle = document.getElementById('show-saves');
const list = document.getElementById('slot-list');
const choice = document.getElementById('upload-slot');
const chooser = document.getElementById('upload-file');
let slotUrls = [];

function listSlots() {
  slotUrls.forEach((u) => URL.revokeObjectURL(u));
  slotUrls = [];
  list.textContent = '';
  choice.textContent = '';
  slotNames().forEach((name, i) => {
    const item = document.createElement('li');
    let bytes = null;
    try { bytes = FS.readFile('/play/' + name); } catch (e) { /* an empty slot */ }
    if (bytes) {
      const link = document.createElement('a');
      link.href = URL.createObjectURL(new Blob([bytes], { type: 'application/octet-stream' }));
      slotUrls.push(link.href);
      link.download = name;
      link.textContent = 'Slot ' + (i + 1) + ': ' + name;
      item.appendChild(link);
    } else {
      item.textContent = 'Slot ' + (i + 1) + ': empty';
    }
    list.appendChild(item);
    const option = document.createElement('option');
    option.value = name;
    option.textContent = String(i + 1);
    choice.appendChild(option);
  });
}

toggle.addEventListener('click', () => {
  const open = panel.hidden;
  if (open && FS) listSlots();
  panel.hidden = !open;
  toggle.setAttribute('aria-expanded', String(open));
});

chooser.addEventListener('change', () => {
  const file = chooser.files && chooser.files[0];
  if (!file || !FS) return;
  const name = choice.value;
  file.arrayBuffer().then((buffer) => bring(FS, name, new Uint8Array(buffer), (result) => {
    chooser.value = '';
    if (result === 0) note('Slot ' + name.slice(-1) + ' holds ' + file.name + ' now', 4000);
    listSlots();
  }));
});
