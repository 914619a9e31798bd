// The page as players meet it: the game going on after a reload or a closed tab,
// the screen filling desktops, phones in both
// orientations and zoomed pages; the reading mode of narrow screens; touch
// typing that keeps the phone keyboard open; the log scrolled from the keyboard;
// the loading bar and the note of a frame not clicked yet; and axe-core's
// accessibility rules, in Chromium and in Firefox ESR.
'use strict';

const { test, before, after } = require('node:test');
const assert = require('node:assert');
const fs = require('fs');
const os = require('os');
const path = require('path');
const S = require('./support');

const axeSource = fs.readFileSync(require.resolve('axe-core/axe.min.js'), 'utf8');

let chromium, served;
before(async () => {
  served = await S.serve();
  chromium = await S.launch();
});
after(async () => {
  if (chromium) await chromium.close();
  if (served) served.server.close();
});

async function freshPage(browser, viewport = { width: 1000, height: 700 }) {
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  await page.setViewport(viewport);
  page.on('pageerror', (e) => console.log('page error:', e.message));
  return page;
}

// The canvas and the room around it, in device pixels.
function measure(page) {
  return page.evaluate(() => {
    const c = document.getElementById('canvas').getBoundingClientRect();
    const s = document.getElementById('screen').getBoundingClientRect();
    const r = devicePixelRatio;
    return { w: c.width * r, h: c.height * r, roomW: s.width * r, roomH: s.height * r,
             left: c.left - s.left, right: s.right - c.right, top: c.top - s.top, bottom: s.bottom - c.bottom,
             rendering: getComputedStyle(document.getElementById('canvas')).imageRendering };
  });
}

async function settleSize(page) {
  await page.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));
}

test('the screen fills the room: whole multiples where they fill it, else sharp at the filling scale', { timeout: 60000 }, async () => {
  const page = await freshPage(chromium);
  await S.open(page, served.url);
  const cases = [
    // viewport, device pixel ratio, a whole multiple or 'fill'
    { width: 1000, height: 700, ratio: 1, k: 1 },
    { width: 1700, height: 1330, ratio: 1, k: 2 },
    { width: 2500, height: 1300, ratio: 1, k: 2 },
    { width: 1000, height: 700, ratio: 2, k: 2 },
    { width: 3300, height: 2500, ratio: 1, k: 4 },
    { width: 1920, height: 1080, ratio: 1, k: 'fill' },
    { width: 1300, height: 1000, ratio: 1.5, k: 'fill' },
    // browser zoom at 175% on a 1400 x 900 window: fewer CSS pixels, more per pixel
    { width: 800, height: 514, ratio: 1.75, k: 'fill' },
    { width: 700, height: 500, ratio: 1, k: 'fill' },
  ];
  for (const c of cases) {
    await page.setViewport({ width: c.width, height: c.height, deviceScaleFactor: c.ratio });
    await settleSize(page);
    const m = await measure(page);
    const label = `${c.width}x${c.height} at ${c.ratio}: ${m.w}x${m.h} in ${m.roomW}x${m.roomH}`;
    assert.ok(m.w <= m.roomW + 0.5 && m.h <= m.roomH + 0.5, `${label}: cut off`);
    if (c.k === 'fill') {
      assert.ok(m.w >= m.roomW - 1 || m.h >= m.roomH - 1, `${label}: does not fill the room`);
      assert.ok(Math.abs(m.w - Math.round(m.w)) < 0.01 && Math.abs(m.w / m.h - 4 / 3) < 0.01, `${label}: not sharp`);
    } else {
      assert.ok(Math.abs(m.w - 800 * c.k) < 0.5 && Math.abs(m.h - 600 * c.k) < 0.5, `${label}: not ${c.k} times`);
    }
    assert.ok(Math.abs(m.left - m.right) < 1 && Math.abs(m.top - m.bottom) < 1, `${label}: not centred`);
    assert.strictEqual(m.rendering, 'pixelated', label);
  }
  await page.browserContext().close();
});

const PHONE = { width: 393, height: 851, deviceScaleFactor: 3, isMobile: true, hasTouch: true };

test('on a phone: reading mode upright, the screen filling it sideways, a tap keeps the keyboard', { timeout: 60000 }, async () => {
  const page = await freshPage(chromium, PHONE);
  await S.open(page, served.url);
  await S.typeKeys(page, 'n');
  // Upright: the text log is shown, in a large font, under a screen as wide as the phone.
  const upright = await page.evaluate(() => {
    const side = document.getElementById('side').getBoundingClientRect();
    const line = document.querySelector('#log p[data-pane]');
    return { sideHeight: side.height, font: parseFloat(getComputedStyle(line).fontSize),
             root: parseFloat(getComputedStyle(document.documentElement).fontSize),
             canvas: document.getElementById('canvas').getBoundingClientRect().width };
  });
  assert.ok(upright.sideHeight > 851 / 3, `the log is ${upright.sideHeight} px high`);
  assert.ok(upright.font >= 1.25 * upright.root - 0.1, `the log's font is ${upright.font} px`);
  assert.ok(upright.canvas >= 393 - 1, `the screen is ${upright.canvas} px wide`);
  // What it shows is the prose: a text the pane wrapped is one paragraph, and the
  // lines as the panes drew them are not shown; the bar's buttons all fit.
  const prose = await page.evaluate(() => ({
    paragraphs: [...document.querySelectorAll('#log p.spoken')]
      .filter((p) => p.getBoundingClientRect().height > 1).map((p) => p.textContent),
    drawn: [...document.querySelectorAll('#log p[aria-hidden]')]
      .filter((p) => p.getBoundingClientRect().height > 0).length,
    clipped: [...document.querySelectorAll('#bar button')]
      .filter((b) => b.offsetParent && b.getBoundingClientRect().right > innerWidth + 0.5).length,
  }));
  assert.ok(prose.paragraphs.some((t) => t.includes('and tonight the mail ship Petrel must pass the reef.')),
            `no whole paragraph shown: ${prose.paragraphs.join(' | ')}`);
  assert.strictEqual(prose.drawn, 0, 'the lines as drawn are shown');
  assert.strictEqual(prose.clipped, 0, 'a button of the bar runs off the screen');

  // A tap on the screen focuses the text box; typing and Enter keep it there.
  await page.touchscreen.tap(200, 100);
  assert.strictEqual(await page.evaluate(() => document.activeElement.id), 'type');
  const start = (await page.evaluate(() => kqmPage.keysRead.length));
  await page.keyboard.sendCharacter('look');
  await S.typeKeys(page, '\n');
  assert.strictEqual(await page.evaluate(() => document.activeElement.id), 'type');
  const keys = (await page.evaluate(() => kqmPage.keysRead.slice())).slice(start);
  assert.deepStrictEqual(keys, [...'look\r'].map((c) => c.charCodeAt(0)));
  // A tap on a button of the bar gives the focus back to the box as well.
  await page.tap('#show-log').catch(() => page.tap('#shot'));
  assert.strictEqual(await page.evaluate(() => document.activeElement.id), 'type');

  // Sideways the screen takes the whole height left above the bar.
  await page.setViewport({ ...PHONE, width: 851, height: 393 });
  await settleSize(page);
  const m = await measure(page);
  assert.ok(m.h >= m.roomH - 1, `sideways the screen is ${m.h} of ${m.roomH} device pixels high`);
  await page.browserContext().close();
});

test('the log scrolls from the keyboard and its text follows the browser\'s text size', { timeout: 60000 }, async () => {
  const page = await freshPage(chromium);
  await S.open(page, served.url);
  await S.typeKeys(page, 'n' + 'look\n'.repeat(12));
  await page.click('#show-log');
  await page.focus('#side');
  const top = () => page.evaluate(() => document.getElementById('side').scrollTop);
  await settleSize(page);
  const bottom = await top();
  const keys = await page.evaluate(() => kqmPage.keysRead.length);
  await page.keyboard.press('PageUp');
  await settleSize(page);
  assert.ok(await top() < bottom, 'Page Up did not scroll the log');
  assert.strictEqual(await page.evaluate(() => kqmPage.keysRead.length), keys, 'Page Up reached the game');

  const size = () => page.$eval('#log p[data-pane]', (p) => parseFloat(getComputedStyle(p).fontSize));
  const plain = await size();
  const session = await page.createCDPSession();
  await session.send('Page.setFontSizes', { fontSizes: { standard: 32, fixed: 26 } });
  await settleSize(page);
  assert.ok(await size() > plain * 1.5, `the log's font stayed at ${await size()} px`);
  await page.browserContext().close();
});

test('loading shows its progress; a frame not clicked yet says so', { timeout: 60000 }, async () => {
  const page = await freshPage(chromium);
  await S.open(page, served.url);
  const bar = await page.$eval('#progress', (p) => [p.max, p.value, p.closest('[hidden]') !== null]);
  assert.ok(bar[0] > 1 && bar[1] === bar[0], `progress ${bar[1]} of ${bar[0]}`);
  assert.ok(bar[2], 'the loading bar is still shown');
  assert.ok(await page.$eval('#frame-note', (n) => n.hidden), 'a note about a frame on the page itself');

  // The same page inside a frame of another site's page, before and after a click on it.
  const outer = fs.mkdtempSync(path.join(os.tmpdir(), 'kqm-frame-'));
  fs.writeFileSync(path.join(outer, 'index.html'),
    `<!DOCTYPE html><button id="outside">outside</button><iframe src="${served.url}" width="900" height="600"></iframe>`);
  const site = await S.serve(outer);
  try {
    await page.goto(site.url);
    await page.focus('#outside');
    const frame = await (await page.$('iframe')).contentFrame();
    await frame.waitForFunction(() => window.kqmPage && kqmPage.stats.frames > 0, { timeout: 20000 });
    assert.strictEqual(await frame.$eval('#frame-note', (n) => n.hidden), false);
    await page.mouse.click(450, 300);
    await frame.waitForFunction(() => document.getElementById('frame-note').hidden, { timeout: 2000 });
  } finally {
    site.server.close();
    fs.rmSync(outer, { recursive: true, force: true });
    await page.browserContext().close();
  }
});

test('a reload or a closed tab goes on with the game, undo included; New game starts afresh', { timeout: 60000 }, async () => {
  const page = await freshPage(chromium);
  const context = page.browserContext();
  let dialogs = 0;
  await S.open(page, served.url);
  await S.typeKeys(page, 'ne\nget shovel\n');
  const carried = async (p) => {
    await S.typeKeys(p, 'i\n');
    return (await S.logLines(p)).filter((l) => l.startsWith('3|You carry') || l.startsWith('3|You are')).pop();
  };
  assert.strictEqual(await carried(page), '3|You carry: shovel.');
  // Closing the tab asks nothing; a new tab takes the game up, and undo goes back
  // over the commands before the close.
  page.on('dialog', () => { dialogs++; });
  await page.close({ runBeforeUnload: true });
  const again = await context.newPage();
  await again.setViewport({ width: 1000, height: 700 });
  await S.open(again, served.url);
  assert.ok((await again.evaluate(() => kqmPage.notesShown)).some((n) => /goes on/.test(n)), 'no note');
  assert.strictEqual(await carried(again), '3|You carry: shovel.');
  // Back over the two looks at the inventory and the taking of the shovel.
  await S.typeKeys(again, '{Undo}{Undo}{Undo}');
  assert.notStrictEqual(await carried(again), '3|You carry: shovel.');
  await again.reload();
  await again.waitForFunction(() => kqmPage.stats.frames > 0, { timeout: 20000 });
  assert.notStrictEqual(await carried(again), '3|You carry: shovel.');
  // New game: the restore question of a fresh start.
  await Promise.all([again.waitForNavigation(), again.click('#afresh')]);
  await again.waitForFunction(() => kqmPage.stats.frames > 0, { timeout: 20000 });
  await again.evaluate(() => kqmPage.idle());
  assert.match((await again.$eval('#line', (l) => l.textContent)), /Restore a saved game/);
  assert.strictEqual(dialogs, 0, 'closing the tab asked for confirmation');
  await context.close();
});

// axe-core's rules, run in the page (loaded by the test driver, which the page's
// security policy does not stop); violations as "rule: target" lines.
async function axeViolations(page) {
  await page.evaluate(axeSource);
  const found = await page.evaluate(async () => (await axe.run(document)).violations
    .map((v) => v.id + ': ' + v.nodes.map((n) => n.target.join(' ')).join(', ')));
  return found;
}

async function axeThroughAGame(browser, name) {
  const page = await freshPage(browser);
  try {
    await S.open(page, served.url);
    // The keys go to the screen from the start, without a click.
    assert.strictEqual(await page.evaluate(() => document.activeElement.id), 'canvas', `${name}: focus at the start`);
    assert.deepStrictEqual(await axeViolations(page), [], `${name}, at the start`);
    // The focus shows where the keys go: a ring on the screen reached by Tab.
    await page.focus('#type');
    await page.keyboard.down('Shift');
    await page.keyboard.press('Tab');
    await page.keyboard.up('Shift');
    const ring = await page.evaluate(() => [document.activeElement.id,
      getComputedStyle(document.activeElement).outlineStyle]);
    assert.deepStrictEqual(ring, ['canvas', 'solid'], `${name}: focus ring`);
    await S.typeKeys(page, 'ne\nget shovel\n');
    assert.deepStrictEqual(await axeViolations(page), [], `${name}, mid-game`);
    await page.click('#show-log');
    assert.deepStrictEqual(await axeViolations(page), [], `${name}, with the log open`);
    await page.click('#show-log');
    await page.click('#show-saves');
    assert.deepStrictEqual(await axeViolations(page), [], `${name}, with the saved games shown`);
    await page.click('#show-saves');
    await S.typeKeys(page, 'quit\nynn');
    await page.waitForFunction(() => kqmPage.ended(), { timeout: 10000 });
    assert.deepStrictEqual(await axeViolations(page), [], `${name}, at the end`);
  } finally {
    await page.browserContext().close();
  }
}

test('axe-core finds no violation at the start, mid-game, with the log or the saved games and at the end (Chromium)', { timeout: 90000 }, async () => {
  await axeThroughAGame(chromium, 'Chromium');
});

test('the same in Firefox ESR, where the page also plays opened from the disk', { timeout: 120000 }, async () => {
  const firefox = await S.launchFirefox();
  try {
    await axeThroughAGame(firefox, 'Firefox');
    const page = await firefox.newPage();
    await page.goto('file://' + path.join(S.site, 'index.html'));
    await page.waitForFunction(() => window.kqmPage && kqmPage.stats.frames > 0, { timeout: 20000 });
    assert.ok(await page.$eval('#notice', (n) => n.hidden), 'the page stopped');
  } finally {
    await firefox.close();
  }
});
