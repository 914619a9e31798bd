// The browser build in the machine's own headless Chromium: the demo played in the
// page against kqm-run's pane log and screenshots, saved games across reloads
// and a hostile store, typed characters and the phone keyboard's path, full
// screen and the wheel, the content security policy.
'use strict';

const { test, before, after } = require('node:test');
const assert = require('node:assert');
const fs = require('fs');
const os = require('os');
const path = require('path');
const S = require('./support');

let browser, served, scratch;
before(async () => {
  served = await S.serve();
  browser = await S.launch();
  scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'kqm-web-test-'));
});
after(async () => {
  if (browser) await browser.close();
  if (served) served.server.close();
  if (scratch) fs.rmSync(scratch, { recursive: true, force: true });
});

// A page of its own browser context, so that storage starts empty; its errors are
// shown unless they are expected.
async function freshPage(quiet = false) {
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  await page.setViewport({ width: 1000, height: 700 });
  if (!quiet) page.on('pageerror', (e) => console.log('page error:', e.message));
  return page;
}

// kqm-run's screenshot after these keys (the key stream ends with {PrtSc}).
function nativeScreenshot(keys) {
  const dir = S.demoCopy();
  try {
    S.replay(dir, keys);
    return fs.readFileSync(path.join(dir, 'scrshot.bmp'));
  } finally {
    fs.rmSync(dir, { recursive: true, force: true });
  }
}

// A page of the default browser context, opened on the demo, whose downloads go to
// a fresh folder of their own.
async function downloadingPage() {
  const page = await browser.newPage();
  await page.setViewport({ width: 1000, height: 700 });
  const downloads = fs.mkdtempSync(path.join(scratch, 'downloads-'));
  const session = await browser.target().createCDPSession();
  await session.send('Browser.setDownloadBehavior', { behavior: 'allow', downloadPath: downloads });
  await S.open(page, served.url);
  return { page, downloads };
}

// A file the page offered, as the browser downloaded it.
async function downloaded(folder, name = 'scrshot.bmp') {
  const file = path.join(folder, name);
  for (let i = 0; i < 200 && !fs.existsSync(file); i++) await new Promise((r) => setTimeout(r, 25));
  return fs.readFileSync(file);
}

test('the demo walkthrough in the page', { timeout: 180000 }, async (t) => {
  const walkthrough = fs.readFileSync(path.join(S.demoDir, 'walkthrough.keys'), 'latin1');
  const lines = walkthrough.split(/(?<=\n)/);
  // Two moments for screenshots: the fourth command half typed, and the last
  // command of the game half typed.
  const early = lines.slice(0, 3).join('') + 'get bo';
  const lastAt = walkthrough.lastIndexOf('clean glass') + 'clean gl'.length;
  const late = walkthrough.slice(0, lastAt);
  const moments = [
    { name: 'early', keys: early, rest: walkthrough.slice(early.length, lastAt) },
    { name: 'late', keys: late, rest: walkthrough.slice(lastAt) },
  ];

  const { page, downloads } = await downloadingPage();

  for (const m of moments) {
    const want = nativeScreenshot(m.keys + '{PrtSc}');
    await S.typeKeys(page, m === moments[0] ? m.keys : '');
    await S.typeKeys(page, '{PrtSc}');
    await t.test(`the canvas equals the headless screen (${m.name})`, async () => {
      assert.ok((await S.canvasRgb(page)).equals(S.bmpRgb(want)), 'the canvas differs');
    });
    await t.test(`the downloaded screenshot equals kqm-run's (${m.name})`, async () => {
      const got = await downloaded(downloads);
      fs.rmSync(path.join(downloads, 'scrshot.bmp'));
      assert.strictEqual(got.length, 481078);
      assert.ok(got.equals(want), 'the downloaded file differs from the native one');
    });
    await S.typeKeys(page, m.rest);
  }

  const log = await S.logLines(page);
  const dir = S.demoCopy();
  const paneLog = S.replay(dir, walkthrough);
  fs.rmSync(dir, { recursive: true, force: true });
  await t.test('the log holds the pane log\'s text lines', async () => {
    assert.deepStrictEqual(log, S.textLines(paneLog));
  });
  await t.test('the game ends, with a notice and play again', async () => {
    assert.ok(await page.evaluate(() => kqmPage.ended()), 'the program has not ended');
    assert.ok(await page.$eval('#notice', (n) => !n.hidden), 'no end notice');
    await Promise.all([page.waitForNavigation(), page.click('#again')]);
    await page.waitForFunction(() => kqmPage.stats.frames > 0, { timeout: 20000 });
  });
  await page.close();
});

test('a saved game survives a reload; a refused save leaves it whole', { timeout: 60000 }, async () => {
  const page = await freshPage();
  await S.open(page, served.url);
  await S.typeKeys(page, 'ne\nget shovel\nsave\n3get coat\n');
  // The browser's storage refuses the next write, as a full disk would.
  await page.evaluate(() => {
    IDBObjectStore.prototype.put = function () { throw new DOMException('full', 'QuotaExceededError'); };
  });
  await S.typeKeys(page, 'save\n3');
  const dialogue = (await S.logLines(page)).filter((l) => l.startsWith('3|'));
  assert.deepStrictEqual(dialogue.slice(-2), ['3|Save in which slot (1-9, Esc cancels)? 3',
                                              '3|That saved game cannot be written or read.']);

  // The reload goes on with the game; New game starts afresh, with the restore
  // question, where slot 3 still holds the first save.
  await Promise.all([page.waitForNavigation(), page.click('#afresh')]);
  await page.waitForFunction(() => kqmPage.stats.frames > 0, { timeout: 20000 });
  await S.typeKeys(page, 'y3i\n');
  const dir = S.demoCopy();
  try {
    S.replay(dir, 'ne\nget shovel\nsave\n3get coat\n');
    const want = S.textLines(S.replay(dir, 'y3i\n'));
    // The run ends on the prompt, which the page shows as the line being typed.
    const prompt = want.pop();
    assert.deepStrictEqual(await S.logLines(page), want);
    assert.strictEqual('3|' + await page.$eval('#line', (l) => l.textContent) + '_', prompt);
  } finally {
    fs.rmSync(dir, { recursive: true, force: true });
  }
  await page.browserContext().close();
});

test('typed characters arrive as code page 437 bytes, also from a phone keyboard', { timeout: 60000 }, async () => {
  const page = await freshPage();
  await S.open(page, served.url);
  await S.typeKeys(page, 'n');
  const session = await page.createCDPSession();
  const read = () => page.evaluate(() => kqmPage.keysRead.slice());
  const before = (await read()).length;
  // é, ß and ñ have glyphs; € and ą have none and are dropped.
  for (const c of ['é', '€', 'ß', 'ą', 'ñ']) {
    await session.send('Input.dispatchKeyEvent', { type: 'keyDown', key: c, text: c, unmodifiedText: c });
    await session.send('Input.dispatchKeyEvent', { type: 'keyUp', key: c });
  }
  await page.evaluate(() => kqmPage.idle());
  assert.deepStrictEqual((await read()).slice(before), [0x82, 0xE1, 0xA4]);

  // A phone keyboard sends text without key codes; a correction replaces a word.
  await page.focus('#type');
  const start = (await read()).length;
  await page.keyboard.sendCharacter('look');
  await page.evaluate(() => {
    const box = document.getElementById('type');
    box.value = 'lock';
    box.dispatchEvent(new InputEvent('input', { inputType: 'insertReplacementText' }));
  });
  await S.typeKeys(page, '\n');
  const keys = (await read()).slice(start);
  assert.deepStrictEqual(keys, [...'look'].map((c) => c.charCodeAt(0)).concat(
    [8, 8], [...'ck'].map((c) => c.charCodeAt(0)), [13]));
  assert.strictEqual(await page.$eval('#type', (b) => b.value), '');
  const log = await S.logLines(page);
  assert.ok(log.includes('3|What now? lock'), 'the typed line is not in the log');

  // A real keyboard in the box: its text follows, each key reaches the game once.
  const typed = (await read()).length;
  await S.typeKeys(page, 'ab{BS}');
  assert.deepStrictEqual((await read()).slice(typed), [97, 98, 8]);
  assert.strictEqual(await page.$eval('#type', (b) => b.value), 'a');
  assert.strictEqual(await page.$eval('#line', (l) => l.textContent), 'What now? a');

  // A character without a glyph never reached the game: taking it out of the box
  // sends no Backspace.
  const dropped = (await read()).length;
  await page.evaluate(() => {
    const box = document.getElementById('type');
    for (const value of ['a€', 'a']) {
      box.value = value;
      box.dispatchEvent(new InputEvent('input', { inputType: 'insertText' }));
    }
  });
  await page.evaluate(() => kqmPage.idle());
  assert.deepStrictEqual((await read()).slice(dropped), []);
  assert.strictEqual(await page.$eval('#line', (l) => l.textContent), 'What now? a');
  await page.browserContext().close();
});

test('full screen by Alt+Enter and the button; the wheel pages the dialogue', { timeout: 60000 }, async () => {
  const page = await freshPage();
  await S.open(page, served.url);
  const state = () => page.evaluate(() => [!!document.fullscreenElement, kqmPage.keysRead.length]);
  const altEnter = async () => {
    await page.keyboard.down('Alt');
    await page.keyboard.press('Enter');
    await page.keyboard.up('Alt');
  };
  const [, keys] = await state();
  for (const [step, want] of [[altEnter, true], [altEnter, false], [() => page.click('#full'), true]]) {
    await step();
    await page.waitForFunction((w) => !!document.fullscreenElement === w, { timeout: 2000 }, want)
      .catch(() => {});
    assert.deepStrictEqual(await state(), [want, keys]);
  }
  await page.evaluate(() => document.exitFullscreen());
  await S.typeKeys(page, 'n');
  await page.mouse.move(500, 300);
  for (const deltaY of [-100, 100]) {
    await page.mouse.wheel({ deltaY });
    await page.evaluate(() => kqmPage.idle());
  }
  assert.deepStrictEqual((await page.evaluate(() => kqmPage.keysRead)).slice(-2), [329, 337]);
  await page.browserContext().close();
});

test('code page 437 texts reach the log and the title as Unicode', { timeout: 60000 }, async () => {
  const site = await S.serve(path.join(path.dirname(S.site), 'accents'));
  const page = await freshPage();
  try {
    await S.open(page, site.url);
    await S.typeKeys(page, 'n');
    assert.deepStrictEqual(await S.logLines(page), ['3|Grüße: éàç ½ °', '3|(y/n)? n', '1|Café']);
    assert.strictEqual(await page.title(), 'Café ¢');
  } finally {
    await page.browserContext().close();
    site.server.close();
  }
});

test('a page opened from the disk says how to serve it', { timeout: 60000 }, async () => {
  const page = await freshPage(true);
  await page.goto('file://' + path.join(S.site, 'index.html'));
  await page.waitForSelector('#notice:not([hidden])', { timeout: 20000 });
  assert.match(await page.$eval('#notice-text', (n) => n.textContent), /python3 -m http\.server/);
  await page.browserContext().close();
});

// The reader's view is what the transcript file holds: prose, a text the panes
// wrapped as one paragraph; a place once, what changed after a command, all of it
// again when asked for; the dialogue as it scrolls.
test('screen readers hear the place once and the dialogue, as the transcript file has them', { timeout: 60000 }, async () => {
  const keys = 'n{Transcript}e\nget shovel\nscore\nlook\n{Transcript}';
  const dir = S.demoCopy();
  let want;
  try {
    S.replay(dir, keys);
    want = fs.readFileSync(path.join(dir, 'demo-transcript.txt'), 'utf8').split('\n').slice(1, -1);
  } finally {
    fs.rmSync(dir, { recursive: true, force: true });
  }
  const page = await freshPage();
  await S.open(page, served.url);
  await S.typeKeys(page, keys);
  const spoken = await S.spokenLines(page);
  assert.deepStrictEqual(spoken.slice(-want.length), want);
  // The boathouse is drawn before every command and by look itself; it is heard
  // when it is new and when look asked for it; after the take, only what lies there.
  const firstLine = 'A damp wooden shed smelling of tar and fish. A';
  const description = firstLine + ' rowing boat rests on trestles and a row of hooks runs along the back wall.';
  assert.strictEqual((await S.logLines(page)).filter((l) => l === '2|' + firstLine).length, 5);
  assert.strictEqual(spoken.filter((l) => l === description).length, 2);
  assert.strictEqual(spoken.filter((l) => l === 'You see: oilskin coat, rubber boots.').length, 2);
  await page.browserContext().close();
});

// A question is heard as soon as it is asked, before any key answers it, and the
// answer after it; the end of the game is heard before the play-again question.
test('screen readers hear each question when it is asked', { timeout: 60000 }, async () => {
  const page = await freshPage();
  await S.open(page, served.url);
  const lastSpoken = async () => (await S.spokenLines(page)).slice(-1)[0];
  await page.evaluate(() => kqmPage.idle());
  assert.strictEqual(await lastSpoken(), 'Restore a saved game (y/n)?');
  await S.typeKeys(page, 'n');
  await S.typeKeys(page, 'save\n');
  assert.strictEqual(await lastSpoken(), 'Save in which slot (1-9, Esc cancels)?');
  await S.typeKeys(page, '{Esc}quit\n');
  assert.strictEqual(await lastSpoken(), 'Do you really want to give up (y/n)?');
  await S.typeKeys(page, 'y');
  assert.strictEqual(await lastSpoken(), 'Save before you go (y/n)?');
  await S.typeKeys(page, 'n');
  const spoken = await S.spokenLines(page);
  assert.deepStrictEqual(spoken.slice(-6), ['Do you really want to give up (y/n)?', 'y',
    'Save before you go (y/n)?', 'n', '[The game is over]', 'Play again (y/n)?']);
  await page.browserContext().close();
});

// The transcript link, once a transcript is being written, takes the keyboard's
// focus and Enter, as a link does, and downloads the file.
test('the transcript is offered as a download, from the keyboard too', { timeout: 60000 }, async () => {
  const { page, downloads } = await downloadingPage();
  await S.typeKeys(page, 'n{Transcript}look\n');
  const keys = await page.evaluate(() => kqmPage.keysRead.length);
  await page.focus('#transcript-link');
  assert.strictEqual(await page.evaluate(() => document.activeElement.id), 'transcript-link');
  await page.keyboard.press('Enter');
  assert.match((await downloaded(downloads, 'demo-transcript.txt')).toString('utf8'), /look/);
  assert.strictEqual(await page.evaluate(() => kqmPage.keysRead.length), keys, 'Enter reached the game');
  await page.close();
});

// Where the page's store keeps this adventure's slots: the key of slot 1, once a
// game was saved there, without the slot's name.
function slotPrefix(page) {
  return page.evaluate(() => new Promise((resolve, reject) => {
    const request = indexedDB.open('kqm-saves', 1);
    request.onsuccess = () => {
      const keys = request.result.transaction('files').objectStore('files').getAllKeys();
      keys.onsuccess = () => {
        request.result.close();
        resolve(keys.result.find((k) => k.endsWith('/demo.sv1')).slice(0, -'/demo.sv1'.length));
      };
    };
    request.onerror = () => reject(request.error);
  }));
}

// Writes entries into the page's store as any page of the site could.
function plant(page, entries) {
  return page.evaluate((entries) => new Promise((resolve, reject) => {
    const request = indexedDB.open('kqm-saves', 1);
    request.onsuccess = () => {
      const tx = request.result.transaction('files', 'readwrite');
      for (const [key, value] of entries) {
        tx.objectStore('files').put(value === 'huge' ? new Uint8Array(3 << 20) : value, key);
      }
      tx.oncomplete = () => { request.result.close(); resolve(); };
      tx.onabort = () => reject(tx.error);
    };
    request.onerror = () => reject(request.error);
  }), entries);
}

test('the store yields only this adventure\'s slots; planted entries are skipped with a note', { timeout: 60000 }, async () => {
  const page = await freshPage();
  await S.open(page, served.url);
  await S.typeKeys(page, 'ne\nget shovel\nsave\n1');
  const id = await slotPrefix(page);
  assert.match(id, /^demo@/);
  await plant(page, [
    [id + '/sub/x', 'x'], [id + '/', 'x'], [id + '/demo.kqm', 'not a world'], [id + '/../x', 'x'],
    [id + '/demo.sv2', 2 ** 32], [id + '/demo.sv3', 'huge'], [id + '/demo.sv4', { length: 2 ** 32 }],
  ]);
  // A new game, so that the restore question comes.
  await Promise.all([page.waitForNavigation(), page.click('#afresh')]);
  await page.waitForFunction(() => kqmPage.stats.frames > 0, { timeout: 20000 });
  const notes = await page.evaluate(() => kqmPage.notesShown);
  const files = await page.evaluate(() => [FS.readdir('/play').sort(), FS.readdir('/').includes('x')]);
  assert.deepStrictEqual(files, [['.', '..', 'demo.kqm', 'demo.sv1', 'pics'], false]);
  for (const slot of ['demo.sv2', 'demo.sv3', 'demo.sv4']) {
    assert.ok(notes.some((n) => n.includes(slot) && /skipped/.test(n)), `no note for ${slot}: ${notes}`);
  }
  // The good slot still restores.
  await S.typeKeys(page, 'y1i\n');
  assert.ok((await S.logLines(page)).includes('3|You carry: shovel.'), 'the saved game did not come back');
  await page.browserContext().close();
});

test('two adventures of one name on one site never share saved games; a new build keeps them', { timeout: 60000 }, async () => {
  const both = fs.mkdtempSync(path.join(scratch, 'site-'));
  fs.symlinkSync(S.site, path.join(both, 'a'));
  fs.symlinkSync(path.join(path.dirname(S.site), 'impostor'), path.join(both, 'b'));
  fs.symlinkSync(path.join(path.dirname(S.site), 'rebuilt'), path.join(both, 'c'));
  const site = await S.serve(both);
  const page = await freshPage();
  try {
    await S.open(page, site.url + 'a/');
    await S.typeKeys(page, 'n');
    await S.typeKeys(page, 'ne\nsave\n1');
    await S.open(page, site.url + 'b/');
    await S.typeKeys(page, 'y1');
    assert.ok((await S.logLines(page)).includes('3|That saved game cannot be written or read.'),
              'the other adventure\'s game was restored');
    assert.deepStrictEqual(await page.evaluate(() => FS.readdir('/play').filter((n) => /\.sv/.test(n))), []);
    // The demo built again with a text changed: the game saved in the first build
    // comes back, and the game kept going belongs to the first build alone.
    await S.open(page, site.url + 'c/');
    await S.typeKeys(page, 'y1');
    const log = await S.logLines(page);
    assert.ok(!log.includes('3|That saved game cannot be written or read.'), 'the new build lost the save');
    assert.ok(log.includes('3|Restore which slot (1-9, Esc cancels)? 1'), 'no slot was asked for');
    assert.ok(await page.evaluate(() => FS.readdir('/play').includes('demo.sv1')), 'the slot is missing');
  } finally {
    await page.browserContext().close();
    site.server.close();
  }
});

test('the page runs under its content security policy, which stops inline code', { timeout: 60000 }, async () => {
  const page = await freshPage();
  const violations = [];
  await page.exposeFunction('violation', (v) => violations.push(v));
  await page.evaluateOnNewDocument(() => {
    document.addEventListener('securitypolicyviolation', (e) => window.violation(e.violatedDirective + ' ' + e.blockedURI));
  });
  await S.open(page, served.url);
  await S.typeKeys(page, 'n{PrtSc}');
  assert.deepStrictEqual(violations, [], violations.join('; '));
  const blocked = await page.evaluate(() => new Promise((resolve) => {
    const inline = document.createElement('script');
    inline.textContent = 'window.inlineRan = true';
    document.head.appendChild(inline);
    const fromBlob = document.createElement('script');
    fromBlob.src = URL.createObjectURL(new Blob(['window.blobRan = true'], { type: 'text/javascript' }));
    fromBlob.onerror = () => resolve([window.inlineRan === true, window.blobRan === true]);
    fromBlob.onload = fromBlob.onerror;
    document.head.appendChild(fromBlob);
  }));
  assert.deepStrictEqual(blocked, [false, false]);
  const policy = await page.$eval('meta[http-equiv="Content-Security-Policy"]', (m) => m.content);
  assert.doesNotMatch(policy, /'unsafe-eval'|'unsafe-inline'/);
  assert.ok(violations.length >= 2, 'the blocked code was not reported');
  await page.browserContext().close();
});

// The slots leave the page as the window's slot files and come back from them.
test('saved games download and upload as the same bytes as the window\'s slot files', { timeout: 60000 }, async () => {
  const { page, downloads } = await downloadingPage();
  await Promise.all([page.waitForNavigation(), page.click('#afresh')]);
  await page.waitForFunction(() => kqmPage.stats.frames > 0, { timeout: 20000 });
  const dir = S.demoCopy();
  try {
    await S.typeKeys(page, 'ne\nget shovel\nsave\n3');
    S.replay(dir, 'ne\nget shovel\nsave\n3');
    await page.click('#show-saves');
    await page.click('#slot-list a[download="demo.sv3"]');
    assert.ok((await downloaded(downloads, 'demo.sv3')).equals(fs.readFileSync(path.join(dir, 'demo.sv3'))));

    // A game saved by the program on disk, put into slot 5, restores as it does there.
    S.replay(dir, 'ne\nget shovel\nget coat\nsave\n5');
    const native = path.join(dir, 'demo.sv5');
    const other = path.join(dir, 'notes.txt');
    fs.writeFileSync(other, 'not a game');
    await page.select('#upload-slot', 'demo.sv1');
    await (await page.$('#upload-file')).uploadFile(other);
    await page.waitForFunction(() => kqmPage.notesShown.some((n) => /not a saved game/.test(n)), { timeout: 5000 });
    await page.select('#upload-slot', 'demo.sv5');
    await (await page.$('#upload-file')).uploadFile(native);
    await page.waitForFunction(() => kqmPage.notesShown.some((n) => /Slot 5 holds/.test(n)), { timeout: 5000 });
    const slots = await page.evaluate(() => FS.readdir('/play').filter((n) => /\.sv\d$/.test(n))
      .map((n) => [n, btoa(String.fromCharCode.apply(null, FS.readFile('/play/' + n)))]));
    for (const [name, bytes] of slots) assert.match(Buffer.from(bytes, 'base64').toString('latin1'), /^KQS2/, name);
    assert.ok(Buffer.from(Object.fromEntries(slots)['demo.sv5'], 'base64').equals(fs.readFileSync(native)));
    await Promise.all([page.waitForNavigation(), page.click('#afresh')]);
    await page.waitForFunction(() => kqmPage.stats.frames > 0, { timeout: 20000 });
    await S.typeKeys(page, 'y5i\n');
    const want = S.textLines(S.replay(dir, 'y5i\n'));
    want.pop();
    assert.deepStrictEqual((await S.logLines(page)).slice(-want.length), want);
  } finally {
    fs.rmSync(dir, { recursive: true, force: true });
    await page.close();
  }
});
