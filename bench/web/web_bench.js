// The browser build's speed, in the machine's headless Chromium on localhost:
// page load to the first frame (and a bare page's: a canvas and a WebAssembly
// module), a key press to the frame that shows it, the CPU that all of the
// browser's processes use while the program waits for a key and during a timed
// pause, and the sizes of what a player downloads.
//   bash scripts/web.sh examples/demo && bash scripts/web.sh bench/web/pause &&
//   (cd tests/web && npm ci) && node bench/web/web_bench.js [--load]
// KQM_WEB_SITE names another packed site to measure (the demo's by default), and
// KQM_WEB_BEFORE one whose page loads are measured beside it.
'use strict';

const fs = require('fs');
const os = require('os');
const path = require('path');
const zlib = require('zlib');
const S = require('../../tests/web/support');

function median(values) {
  const v = values.slice().sort((a, b) => a - b);
  return v[Math.floor(v.length / 2)];
}

// The browser and every process under it.
function processTree(rootPid) {
  const parents = new Map();
  for (const entry of fs.readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const stat = fs.readFileSync(`/proc/${entry}/stat`, 'utf8');
      const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      parents.set(Number(entry), Number(fields[1]));
    } catch (e) { /* the process has gone */ }
  }
  const tree = [rootPid];
  for (let i = 0; i < tree.length; i++)
    for (const [pid, parent] of parents) if (parent === tree[i]) tree.push(pid);
  return tree;
}

// Each process's CPU time so far, in nanoseconds: the run time of all its threads
// (schedstat counts it to the nanosecond, where the ticks of stat count 10 ms).
function cpuTimes(pids) {
  const times = new Map();
  for (const pid of pids) {
    let total = 0;
    try {
      for (const task of fs.readdirSync(`/proc/${pid}/task`)) {
        try {
          total += Number(fs.readFileSync(`/proc/${pid}/task/${task}/schedstat`, 'utf8').split(' ')[0]);
        } catch (e) { /* the thread has ended */ }
      }
      times.set(pid, total);
    } catch (e) { /* the process has gone */ }
  }
  return times;
}

// Per cent of one core that the browser's processes used over ms; a process that
// ended meanwhile counts for nothing, one that started counts whole.
async function cpuOnce(browser, ms) {
  const before = cpuTimes(processTree(browser.process().pid));
  await new Promise((r) => setTimeout(r, ms));
  const after = cpuTimes(processTree(browser.process().pid));
  let used = 0;
  for (const [pid, t] of after) used += Math.max(0, t - (before.get(pid) || 0));
  return used / 1e6 / ms * 100;
}

// The median of five windows of ms / 5: the browser's own occasional chores land
// in one window and do not swamp the figure.
async function cpuOver(browser, ms) {
  const windows = [];
  for (let i = 0; i < 5; i++) windows.push(await cpuOnce(browser, ms / 5));
  return median(windows);
}

// One load in a fresh context (nothing cached), CPU slowed down rate times by
// Chromium's own throttling when rate > 1: the first frame, and the main thread's
// script time by then, which other work on the machine sways less than the
// wall clock.
async function loadOnce(browser, url, rate) {
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  await page.setViewport({ width: 1000, height: 700 });
  const session = await page.createCDPSession();
  await session.send('Performance.enable');
  if (rate > 1) await session.send('Emulation.setCPUThrottlingRate', { rate });
  await S.open(page, url);
  const frame = await page.evaluate(() => kqmPage.stats.firstFrame);
  const metrics = (await session.send('Performance.getMetrics')).metrics;
  await context.close();
  return { frame, script: metrics.find((m) => m.name === 'ScriptDuration').value * 1000 };
}

// Page load to the first frame for each of the sites, as they are and with the
// CPU four times slower.  The loads take turns, site after site, so that a busy
// moment of the machine falls on all of them alike; the first rounds only warm
// the browser up (its font and process caches), as a player's browser already is.
const WARM_ROUNDS = 3, ROUNDS = 21;
async function firstFrames(browser, sites, results) {
  for (const rate of [1, 4]) {
    const loads = sites.map(() => ({ frames: [], scripts: [] }));
    for (let round = 0; round < WARM_ROUNDS + ROUNDS; round++) {
      for (let i = 0; i < sites.length; i++) {
        const load = await loadOnce(browser, sites[i].url, rate);
        if (round < WARM_ROUNDS) continue;
        loads[i].frames.push(load.frame);
        loads[i].scripts.push(load.script);
      }
    }
    const label = rate > 1 ? `, CPU ${rate}x slower` : '';
    sites.forEach((site, i) => {
      results.push([`${site.name} to first frame${label} (median of ${ROUNDS}, ms)`, median(loads[i].frames).toFixed(1)]);
      if (site.scripts) results.push([`  main thread's script time by then${label} (ms)`, median(loads[i].scripts).toFixed(1)]);
    });
  }
}

// The floor under the page's first frame: a page under the same security policy
// with only a canvas and a WebAssembly module of one function, drawn once the
// module is instantiated, written to a fresh folder and served like the site.
function barePage() {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'kqm-bare-'));
  const policy = fs.readFileSync(path.join(S.site, 'index.html'), 'utf8')
    .match(/<meta http-equiv="Content-Security-Policy"[^>]*>/)[0];
  fs.writeFileSync(path.join(dir, 'index.html'), `<!DOCTYPE html>
<html lang="en"><head><meta charset="utf-8">${policy}
<meta name="viewport" content="width=device-width, initial-scale=1"><title>bare</title>
<link rel="icon" href="data:,"></head>
<body><canvas id="canvas" width="800" height="600"></canvas><script src="bare.js" defer></script></body></html>
`);
  fs.writeFileSync(path.join(dir, 'bare.js'), `window.kqmPage = { stats: { firstFrame: 0, frames: 0 } };
WebAssembly.instantiateStreaming(fetch('bare.wasm')).then(({ instance }) => {
  const context = document.getElementById('canvas').getContext('2d', { alpha: false });
  const pixels = new Uint8ClampedArray(800 * 600 * 4).fill(instance.exports.f());
  context.putImageData(new ImageData(pixels, 800, 600), 0, 0);
  kqmPage.stats.firstFrame = performance.now();
  kqmPage.stats.frames = 1;
});
`);
  // (module (memory (export "m") 1) (func (export "f") (result i32) i32.const 255))
  fs.writeFileSync(path.join(dir, 'bare.wasm'), Buffer.from([
    0x00, 0x61, 0x73, 0x6d, 0x01, 0x00, 0x00, 0x00, 0x01, 0x05, 0x01, 0x60, 0x00, 0x01, 0x7f,
    0x03, 0x02, 0x01, 0x00, 0x05, 0x03, 0x01, 0x00, 0x01, 0x07, 0x09, 0x02, 0x01, 0x6d, 0x02,
    0x00, 0x01, 0x66, 0x00, 0x00, 0x0a, 0x07, 0x01, 0x05, 0x00, 0x41, 0xff, 0x01, 0x0b]));
  return dir;
}

// The site's first frames, beside the bare page's and, when KQM_WEB_BEFORE names
// another packed site (an earlier build), that one's, all under the same bench.
async function allFirstFrames(browser, served, results) {
  const dir = barePage();
  const bare = await S.serve(dir);
  const sites = [{ name: 'page load', url: served.url, scripts: true },
                 { name: 'bare page (canvas, wasm)', url: bare.url }];
  const before = process.env.KQM_WEB_BEFORE ? await S.serve(path.resolve(process.env.KQM_WEB_BEFORE)) : null;
  if (before) sites.push({ name: 'the site of KQM_WEB_BEFORE', url: before.url, scripts: true });
  await firstFrames(browser, sites, results);
  bare.server.close();
  if (before) before.server.close();
  fs.rmSync(dir, { recursive: true, force: true });
}

async function main() {
  const served = await S.serve();
  const browser = await S.launch();
  const results = [];
  // --load measures the page loads alone.
  if (process.argv.includes('--load')) {
    await allFirstFrames(browser, served, results);
    await browser.close();
    served.server.close();
    for (const [name, value] of results) console.log(`${name.padEnd(66)} ${value}`);
    return;
  }

  // Waiting for a key, then a timed pause of 12 s, both measured for 10 s in a page
  // that has settled (bench/web/pause, packed by scripts/web.sh); and the browser
  // with an empty page, for comparison.
  const blank = await browser.newPage();
  await new Promise((r) => setTimeout(r, 2000));
  results.push(['CPU with an empty page, median of 2 s windows (% of a core)', (await cpuOver(browser, 10000)).toFixed(2)]);
  await blank.close();
  const pauseSite = await S.serve(path.join(path.dirname(S.site), 'pause'));
  const pausing = await browser.newPage();
  await S.open(pausing, pauseSite.url);
  await S.typeKeys(pausing, 'n');
  await new Promise((r) => setTimeout(r, 2000));
  results.push(['CPU while waiting for a key, median of 2 s windows (% of a core)', (await cpuOver(browser, 10000)).toFixed(2)]);
  await S.typeKeys(pausing, 'rest');
  const pauseStart = Date.now();
  await pausing.keyboard.press('Enter');
  await new Promise((r) => setTimeout(r, 500));
  results.push(['CPU during a timed pause, median of 2 s windows (% of a core)', (await cpuOver(browser, 10000)).toFixed(2)]);
  await pausing.evaluate(() => kqmPage.idle());
  results.push(['a pause of 12000 ms lasted (ms, with the driver\'s round trips)',
                String(Date.now() - pauseStart)]);
  await pausing.close();
  pauseSite.server.close();

  await allFirstFrames(browser, served, results);

  const page = await browser.newPage();
  await page.setViewport({ width: 1000, height: 700 });
  await S.open(page, served.url);
  await S.typeKeys(page, 'n');

  // A key press to the frame that shows it: from the key's event to the canvas
  // drawn, and to the next animation frame, which the browser paints.
  await page.evaluate(() => {
    window.benchKeys = [];
    document.addEventListener('keydown', (e) => {
      const at = e.timeStamp;
      const record = { drawn: 0, painted: 0 };
      window.benchKeys.push(record);
      setTimeout(() => { record.drawn = kqmPage.stats.lastDraw - at; }, 0);
      requestAnimationFrame(() => { record.painted = performance.now() - at; });
    }, true);
  });
  const letters = 'lookaroundthelighthouse';
  for (let i = 0; i < 40; i++) {
    await page.keyboard.press(i % 2 ? 'Backspace' : letters[(i / 2) % letters.length]);
    await new Promise((r) => setTimeout(r, 40));
  }
  const keys = await page.evaluate(() => window.benchKeys);
  results.push(['key press to canvas drawn (median of 40, ms)', median(keys.map((k) => k.drawn)).toFixed(2)]);
  results.push(['key press to next painted frame (median of 40, ms)',
                median(keys.map((k) => k.painted)).toFixed(2)]);

  await browser.close();
  served.server.close();

  // The files are named after their contents: kqm.HASH.wasm and so on.
  const files = fs.readdirSync(S.site);
  for (const name of ['kqm.wasm', 'kqm.js', 'page.js', 'page.css', 'index.html', 'adventure.js', 'adventure.data']) {
    const dot = name.lastIndexOf('.');
    const pattern = new RegExp('^' + name.slice(0, dot) + '(\\.[0-9a-f]{10})?\\' + name.slice(dot) + '$');
    const bytes = fs.readFileSync(path.join(S.site, files.find((f) => pattern.test(f))));
    results.push([`${name} (bytes, gzipped)`, `${bytes.length}, ${zlib.gzipSync(bytes, { level: 9 }).length}`]);
  }
  for (const [name, value] of results) console.log(`${name.padEnd(66)} ${value}`);
}

main().catch((e) => {
  console.error(e);
  process.exit(1);
});
