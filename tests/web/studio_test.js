// The studio in headless Chromium: the demo's tests pass when run in the page, a
// mistake typed into the editor is marked at its line and goes when fixed, a hover on a message number shows the message, an
// edit shows in the game at the point the author had reached, and the published
// zip plays when unpacked and served.  Prints the studio's figures: load to first
// paint and to the editor being ready, keystroke to diagnostics, the download size.
'use strict';

const test = require('node:test');
const assert = require('node:assert');
const fs = require('fs');
const os = require('os');
const path = require('path');
const { execFileSync } = require('child_process');
const S = require('./support.js');

const studio = process.env.KQM_STUDIO_SITE || path.join(__dirname, '..', '..', 'build-web', 'studio');

async function openStudio(browser, url) {
  const page = await browser.newPage();
  await page.setViewport({ width: 1500, height: 950 });
  page.on('pageerror', (e) => console.log('page error: ' + e.message));
  await page.goto(url);
  await page.waitForFunction(() => window.kqmStudio && kqmStudio.ready, { timeout: 30000 });
  return page;
}

// The game's frame once its program shows its first frame.
async function gameFrame(page, run) {
  await page.waitForFunction((n) => document.getElementById('game').src.endsWith('run=' + n), { timeout: 20000 }, run);
  for (let i = 0; i < 200; i++) {
    const frame = page.frames().find((f) => f.url().endsWith('run=' + run));
    if (frame) {
      try {
        await frame.waitForFunction(() => window.kqmPage && kqmPage.stats.frames > 0, { timeout: 20000 });
        return frame;
      } catch (e) { /* the frame was replaced while loading */ }
    }
    await new Promise((r) => setTimeout(r, 50));
  }
  throw new Error('no game frame');
}

// Puts the cursor at the end of a line of the open file (1-based).
async function cursorAtEnd(page, line) {
  await page.evaluate((n) => {
    const view = kqmStudio.view();
    view.dispatch({ selection: { anchor: view.state.doc.line(n).to } });
    view.focus();
  }, line);
}

const problems = (page) => page.evaluate(() => Array.from(document.querySelectorAll('#problems div'), (d) => d.textContent));

test('the studio: diagnostics as one types, hover, an edit replayed in the game, a published zip that plays', { timeout: 240000 }, async () => {
  const served = await S.serve(studio);
  const browser = await S.launch();
  const figures = [];
  try {
    let page = await openStudio(browser, served.url);
    const loadFigures = await page.evaluate(() => ({
      paint: (performance.getEntriesByName('first-contentful-paint')[0] || {}).startTime,
      ready: performance.now() - (performance.now() - kqmStudio.timing.ready) ,
      readyAt: performance.getEntriesByType('navigation')[0].domContentLoadedEventEnd,
    }));
    figures.push(['studio load to first paint (ms)', loadFigures.paint.toFixed(0)]);

    // The demo's kqm-test files, run in the page, pass.
    await page.evaluate(() => kqmStudio.testAll());
    const tested = await page.$eval('#test-result', (e) => ({ status: e.dataset.status, text: e.textContent }));
    assert.strictEqual(tested.status, '0', tested.text);
    assert.match(tested.text, /\d+ tests, \d+ passed, 0 failed/);

    // A misspelled keyword after `message 1` on line 235 of demo.adv.
    const source = fs.readFileSync(path.join(__dirname, '..', '..', 'examples', 'demo', 'demo.adv'), 'latin1').split('\n');
    const line = source.findIndex((l) => l.trim() === 'then message 1') + 1;
    assert.ok(line > 0);
    await cursorAtEnd(page, line);
    await page.keyboard.type(' mesage');
    await page.waitForFunction(() => document.getElementById('problems').textContent.includes('mesage'), { timeout: 5000 });
    const marked = (await problems(page)).filter((p) => p.includes('mesage'));
    assert.deepStrictEqual(marked.map((p) => p.split(':').slice(0, 2).join(':')), ['demo.adv:' + line], marked.join('\n'));
    await page.waitForSelector('.cm-lintRange-warning', { timeout: 5000 });   // the word underlined
    // The game restarts after the edit and leaves the keyboard with the editor.
    await new Promise((r) => setTimeout(r, 1500));
    for (let i = 0; i < 7; i++) await page.keyboard.press('Backspace');
    await page.waitForFunction(() => !document.getElementById('problems').textContent.includes('mesage'), { timeout: 5000 });
    const checks = await page.evaluate(() => kqmStudio.timing.checks.slice());
    checks.sort((a, b) => a - b);
    figures.push(['keystroke to diagnostics on the demo (median / worst of ' + checks.length + ', ms)',
                  checks[checks.length >> 1].toFixed(1) + ' / ' + checks[checks.length - 1].toFixed(1)]);

    // A hover on the message number shows the message's text.
    const at = await page.evaluate((n) => {
      const view = kqmStudio.view();
      const l = view.state.doc.line(n);
      const c = view.coordsAtPos(l.to - 1);
      return { x: (c.left + c.right) / 2, y: (c.top + c.bottom) / 2 };
    }, line);
    await page.mouse.move(at.x, at.y);
    await page.waitForFunction(() => {
      const t = document.querySelector('.cm-tooltip-hover');
      return t && t.textContent.includes('Type HINT when you are stuck');
    }, { timeout: 5000 });
    await page.mouse.move(0, 0);

    // Play a little, then change the jetty's description: the game restarts, is
    // replayed to the same point and shows the new text there.
    await new Promise((r) => setTimeout(r, 1000));          // the restart after the last edit
    let frame = await gameFrame(page, await page.evaluate(() => kqmStudio.timing.restarts));
    await page.click('#game');
    const typeInGame = async (keys) => {
      for (const k of keys) {
        await frame.evaluate(() => kqmPage.idle());
        await page.keyboard.press(k);
      }
    };
    await typeInGame(['n', 'e', 'Enter', 'w', 'Enter']);
    await frame.evaluate(() => kqmPage.idle());
    const jetty = source.findIndex((l) => l.startsWith('Weathered planks')) + 1;
    await page.evaluate((n) => {
      const view = kqmStudio.view();
      const l = view.state.doc.line(n);
      view.dispatch({ changes: { from: l.from, to: l.from + 'Weathered'.length, insert: 'Freshly tarred' } });
    }, jetty);
    const run = await page.evaluate(() => kqmStudio.timing.restarts + 1);
    frame = await gameFrame(page, run);
    await page.waitForFunction(() => document.getElementById('status').textContent.includes('keys replayed'), { timeout: 20000 });
    const log = await frame.evaluate(() => document.getElementById('log').textContent);
    assert.ok(log.includes('Freshly tarred planks'), log.slice(-400));
    assert.ok(log.includes('boathouse') || log.includes('Boathouse'), 'the replay went east and back');

    // Publishing: a picture no location or show names stays out of the zip.
    await page.evaluate(() => kqmStudio.addFile('pics/spoiler.png', [137, 80, 78, 71]));
    const published = await page.evaluate(async () => {
      const r = await kqmStudio.publish();
      return r.error ? { error: r.error } : { zip: Array.from(r.zip), files: r.files };
    });
    assert.ok(!published.error, published.error);
    const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'kqm-published-'));
    try {
      fs.writeFileSync(path.join(dir, 'demo.zip'), Buffer.from(published.zip));
      execFileSync('python3', ['-m', 'zipfile', '-e', path.join(dir, 'demo.zip'), path.join(dir, 'site')]);
      const names = fs.readdirSync(path.join(dir, 'site')).sort();
      assert.ok(names.includes('index.html'));
      assert.ok(names.filter((n) => n !== 'index.html').every((n) => /\.[0-9a-f]{10}\.(js|css|wasm|data)$/.test(n)), names.join(' '));
      const loader = fs.readFileSync(path.join(dir, 'site', names.find((n) => n.startsWith('adventure.') && n.endsWith('.js'))), 'utf8');
      assert.ok(loader.includes('pics/jetty.png') && !loader.includes('spoiler'), 'only the pictures the adventure shows');
      const site = await S.serve(path.join(dir, 'site'));
      const player = await browser.newPage();
      await S.open(player, site.url);
      await S.typeKeys(player, 'n');
      await player.waitForFunction(() => document.getElementById('log').textContent.includes('jetty'), { timeout: 10000 });
      await player.close();
      site.server.close();
    } finally {
      fs.rmSync(dir, { recursive: true, force: true });
    }

    // What a first visit downloads, and the editor being ready.
    const fresh = await browser.createBrowserContext();
    page = await fresh.newPage();
    await page.setViewport({ width: 1500, height: 950 });
    let bytes = 0;
    const client = await page.createCDPSession();
    await client.send('Network.enable');
    client.on('Network.loadingFinished', (e) => { bytes += e.encodedDataLength; });
    await page.goto(served.url);
    await page.waitForFunction(() => window.kqmStudio && kqmStudio.ready, { timeout: 30000 });
    const ready = await page.evaluate(() => performance.now());
    figures.push(['studio load to editor ready (ms)', ready.toFixed(0)]);
    await new Promise((r) => setTimeout(r, 1500));
    figures.push(['studio first visit: what the page downloads (KB, as sent)', (bytes / 1024).toFixed(0)]);
    // Once loaded it works without the network: the offline copy serves a reload.
    await page.waitForFunction(() => navigator.serviceWorker.controller || navigator.serviceWorker.ready, { timeout: 10000 });
    await page.evaluate(() => navigator.serviceWorker.ready);
    await page.setOfflineMode(true);
    await page.reload();
    await page.waitForFunction(() => window.kqmStudio && kqmStudio.ready, { timeout: 30000 });
    await gameFrame(page, 1);
    await fresh.close();
  } finally {
    await browser.close();
    served.server.close();
  }
  for (const [name, value] of figures) console.log('# ' + name.padEnd(66) + ' ' + value);
});

test('the studio opens an adventure from a zip: its files, its game and its map', { timeout: 60000 }, async () => {
  const served = await S.serve(studio);
  const browser = await S.launch();
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'kqm-studio-zip-'));
  try {
    // A zip holding one folder, as archivers make them: the folder's name is left off.
    const first = path.join(__dirname, '..', '..', 'examples', 'first');
    fs.cpSync(first, path.join(dir, 'first'), { recursive: true });
    execFileSync('python3', ['-m', 'zipfile', '-c', path.join(dir, 'first.zip'), path.join(dir, 'first')]);
    const page = await openStudio(browser, served.url);
    const input = await page.$('#open-zip');
    await input.uploadFile(path.join(dir, 'first.zip'));
    await page.waitForFunction(() => document.getElementById('file-name').textContent === 'first.adv', { timeout: 10000 });
    const files = await page.$$eval('#file-list li', (l) => l.map((e) => e.firstChild.textContent));
    assert.ok(files.includes('first.adv') && !files.includes('demo.adv'), files.join(' '));
    const boxes = await page.$$eval('#map text', (t) => t.map((e) => e.firstChild.textContent));
    assert.deepStrictEqual(boxes.sort(), ['0 Darkness', '1 Cottage', '2 Garden', '3 Shed']);
    const run = await page.evaluate(() => kqmStudio.timing.restarts);
    const frame = await gameFrame(page, run);
    await frame.waitForFunction(() => document.title.includes('Lost Lamp'), { timeout: 10000 });
  } finally {
    await browser.close();
    served.server.close();
    fs.rmSync(dir, { recursive: true, force: true });
  }
});

test('web.sh packs only the pictures the adventure can show', { timeout: 120000 }, async () => {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'kqm-webpics-'));
  try {
    const demo = path.join(__dirname, '..', '..', 'examples', 'demo');
    fs.cpSync(demo, path.join(dir, 'demo'), { recursive: true });
    fs.writeFileSync(path.join(dir, 'demo', 'pics', 'spoiler.png'), fs.readFileSync(path.join(demo, 'pics', 'jetty.png')));
    execFileSync('bash', [path.join(__dirname, '..', '..', 'scripts', 'web.sh'), path.join(dir, 'demo'), path.join(dir, 'out', 'demo')],
                 { stdio: ['ignore', 'ignore', 'inherit'] });
    const loader = fs.readdirSync(path.join(dir, 'out', 'demo')).find((n) => /^adventure\.[0-9a-f]{10}\.js$/.test(n));
    const text = fs.readFileSync(path.join(dir, 'out', 'demo', loader), 'utf8');
    assert.ok(text.includes('jetty.png') && text.includes('win.png'), 'the shown pictures are packed');
    assert.ok(!text.includes('spoiler.png'), 'a picture nothing shows is left out');
    assert.ok(fs.existsSync(path.join(dir, 'out', 'demo.zip')));
  } finally {
    fs.rmSync(dir, { recursive: true, force: true });
  }
});

test('web.sh writes a zip beside the folder that plays when unpacked', { timeout: 60000 }, async () => {
  const zip = path.join(path.dirname(S.site), path.basename(S.site) + '.zip');
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'kqm-webzip-'));
  const browser = await S.launch();
  try {
    execFileSync('python3', ['-m', 'zipfile', '-e', zip, dir]);
    const names = fs.readdirSync(dir);
    assert.ok(names.includes('index.html') && names.some((n) => /^kqm\.[0-9a-f]{10}\.wasm$/.test(n)), names.join(' '));
    const site = await S.serve(dir);
    const page = await browser.newPage();
    await S.open(page, site.url);
    site.server.close();
  } finally {
    await browser.close();
    fs.rmSync(dir, { recursive: true, force: true });
  }
});
