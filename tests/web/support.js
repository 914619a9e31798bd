// Shared by the browser tests and the browser benchmark: a static server for the
// packed site, the machine's Chromium driven by puppeteer-core, kqm-run for the
// native reference, and typing key-stream text into the page.
'use strict';

const http = require('http');
const fs = require('fs');
const os = require('os');
const path = require('path');
const { execFileSync } = require('child_process');
const puppeteer = require('puppeteer-core');

const root = path.resolve(__dirname, '..', '..');
const site = process.env.KQM_WEB_SITE || path.join(root, 'build-web', 'demo');
const kqmRun = process.env.KQM_RUN || path.join(root, 'build-web', 'native', 'kqm-run');
const demoDir = path.join(root, 'examples', 'demo');

const TYPES = {
  '.html': 'text/html', '.js': 'text/javascript', '.css': 'text/css',
  '.wasm': 'application/wasm', '.data': 'application/octet-stream',
};

// Serves the site folder on a free port of localhost; resolves to its address.
function serve(folder = site) {
  return new Promise((resolve) => {
    const server = http.createServer((req, res) => {
      let name = decodeURIComponent(req.url.split('?')[0]);
      if (name.endsWith('/')) name += 'index.html';
      const file = path.join(folder, path.normalize(name));
      const missing = () => {
        res.writeHead(404);
        res.end();
      };
      if (!file.startsWith(folder)) return missing();
      fs.readFile(file, (err, data) => {
        if (err) return missing();
        res.writeHead(200, { 'Content-Type': TYPES[path.extname(file)] || 'text/plain' });
        res.end(data);
      });
    });
    server.listen(0, '127.0.0.1', () => {
      resolve({ server, url: `http://127.0.0.1:${server.address().port}/` });
    });
  });
}

function launch() {
  return puppeteer.launch({
    executablePath: process.env.KQM_CHROMIUM || '/usr/bin/chromium',
    headless: true,
    args: ['--no-sandbox', '--disable-gpu', '--disable-dev-shm-usage', '--no-first-run', '--mute-audio'],
  });
}

// Debian's Firefox ESR, driven over WebDriver BiDi.
function launchFirefox() {
  return puppeteer.launch({
    browser: 'firefox',
    executablePath: process.env.KQM_FIREFOX || '/usr/bin/firefox-esr',
    headless: true,
  });
}

// Opens the page and waits for the program's first frame.
async function open(page, url) {
  await page.goto(url);
  await page.waitForFunction(() => window.kqmPage && kqmPage.stats.frames > 0, { timeout: 20000 });
}

const BRACES = {
  '{Enter}': ['Enter'], '{Esc}': ['Escape'], '{BS}': ['Backspace'], '{Up}': ['ArrowUp'],
  '{Down}': ['ArrowDown'], '{F12}': ['F12'], '{PrtSc}': ['Control', 'Shift', 'S'],
  '{PgUp}': ['PageUp'], '{PgDn}': ['PageDown'], '{Undo}': ['Control', 'Z'],
  '{Transcript}': ['Control', 'T'],
};

// Presses the keys of a key stream as a player would, one at a time, each once the
// program waits for a key again (a pause that a key would end is waited out).
async function typeKeys(page, keys) {
  const tokens = keys.match(/\{[A-Za-z0-9]+\}|\r?\n|[^]/g) || [];
  for (const token of tokens) {
    await page.evaluate(() => kqmPage.idle());
    const combo = token === '\n' || token === '\r\n' ? ['Enter'] : BRACES[token];
    if (!combo) {
      await page.keyboard.press(token);
      continue;
    }
    for (const k of combo.slice(0, -1)) await page.keyboard.down(k);
    await page.keyboard.press(combo[combo.length - 1]);
    for (const k of combo.slice(0, -1).reverse()) await page.keyboard.up(k);
  }
  await page.evaluate(() => kqmPage.idle());
}

// A fresh copy of the demo's source folder, removed by the caller.
function demoCopy() {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'kqm-web-'));
  for (const f of ['demo.adv', 'messages.inc']) fs.copyFileSync(path.join(demoDir, f), path.join(dir, f));
  fs.cpSync(path.join(demoDir, 'pics'), path.join(dir, 'pics'), { recursive: true });
  return dir;
}

// kqm-run in dir with keys on standard input: its pane log, as bytes.
function replay(dir, keys) {
  return execFileSync(kqmRun, ['demo'], { cwd: dir, input: keys, maxBuffer: 1 << 26 });
}

// The pane log's text lines ("1|", "2|", "3|"), as the page's log holds them.
function textLines(paneLog) {
  return paneLog.toString('latin1').split('\n').filter((l) => /^[123]\|/.test(l));
}

async function logLines(page) {
  return page.evaluate(() => Array.from(document.querySelectorAll('#log p[data-pane]'))
    .map((p) => p.dataset.pane + '|' + p.textContent));
}

// What a screen reader reads of the log: the lines not hidden from it.
async function spokenLines(page) {
  return page.evaluate(() => Array.from(document.querySelectorAll('#log p:not([aria-hidden])'))
    .map((p) => p.textContent));
}

// The canvas as R G B bytes.
async function canvasRgb(page) {
  const base64 = await page.evaluate(() => {
    const c = document.getElementById('canvas');
    const d = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
    const rgb = new Uint8Array(d.length / 4 * 3);
    for (let i = 0, j = 0; i < d.length; i += 4) {
      rgb[j++] = d[i];
      rgb[j++] = d[i + 1];
      rgb[j++] = d[i + 2];
    }
    let s = '';
    for (let i = 0; i < rgb.length; i += 0x8000) s += String.fromCharCode.apply(null, rgb.subarray(i, i + 0x8000));
    return btoa(s);
  });
  return Buffer.from(base64, 'base64');
}

// A screenshot file's pixels as R G B bytes, top row first.
function bmpRgb(bmp) {
  const width = bmp.readInt32LE(18), height = bmp.readInt32LE(22), data = bmp.readUInt32LE(10);
  const rgb = Buffer.alloc(width * height * 3);
  for (let y = 0; y < height; y++) {
    for (let x = 0; x < width; x++) {
      const index = bmp[data + (height - 1 - y) * width + x];
      const o = (y * width + x) * 3;
      rgb[o] = bmp[54 + index * 4 + 2];
      rgb[o + 1] = bmp[54 + index * 4 + 1];
      rgb[o + 2] = bmp[54 + index * 4];
    }
  }
  return rgb;
}

module.exports = {
  root, site, kqmRun, demoDir, serve, launch, launchFirefox, open, typeKeys, demoCopy, replay, textLines,
  logLines, spokenLines, canvasRgb, bmpRgb,
};
