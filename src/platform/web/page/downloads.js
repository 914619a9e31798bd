/*
 * Files the player takes away: the program says when it has written the
 * screenshot (downloaded at once, as scrshot.bmp) or added to the transcript
 * file (offered by a link that downloads the file as it stands when followed).
 */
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
