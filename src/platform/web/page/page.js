/*
 * The page around the program (kqm.js and kqm.wasm, built from the same sources
 * as the window): it shows the screen in the canvas, scaled by whole multiples,
 * queues the keys the program reads, keeps saved games in the browser's storage,
 * offers screenshots as downloads and writes the panes' text into a log that
 * screen readers announce.  The program calls in through kqmPage (see
 * src/platform/web/web.cpp); adventure.js, written by scripts/web.sh, names the
 * adventure and packs its files.
 */
'use strict';

var kqmPage = (function () {
  var WIDTH = 800, HEIGHT = 600, QUEUE_LIMIT = 64, LOG_LIMIT = 5000;
  /* The program's key codes (src/platform/platform.h), as the window gives them. */
  var KEY_BACKSPACE = 8, KEY_ENTER = 13, KEY_DEL = 127, KEY_F1 = 315,
      KEY_PAGE_UP = 329, KEY_PAGE_DOWN = 337, KEY_SCREENSHOT = 370, KEY_UNDO = 400,
      KEY_TRANSCRIPT = 401;
  var canvas = document.getElementById('canvas');
  var context = canvas.getContext('2d', { alpha: false });
  var image = context.createImageData(WIDTH, HEIGHT);
  var rgba = new Uint32Array(image.data.buffer);
  var screenBox = document.getElementById('screen');
  var side = document.getElementById('side');
  var log = document.getElementById('log');
  var line = document.getElementById('line');
  var typeBox = document.getElementById('type');
  var adventure = 'adventure';

  var queue = [];          /* keys received and not yet read */
  var waiter = null;       /* the program's wait, while it waits */
  var running = false;
  var finished = false;    /* the program has ended */
  var stats = { firstFrame: 0, frames: 0, lastDraw: 0 };   /* times from the page's start */
  var keysRead = [];       /* the keys the program read lately, oldest first */

  /* ------------------------------------------------------------ the screen */

  function show(pixels) {
    /* 0x00RRGGBB in, R G B A bytes out (a little-endian word 0xAABBGGRR). */
    for (var i = 0; i < WIDTH * HEIGHT; i++) {
      var p = pixels[i];
      rgba[i] = 0xff000000 | ((p & 0xff) << 16) | (p & 0xff00) | ((p >>> 16) & 0xff);
    }
    context.putImageData(image, 0, 0);
    stats.lastDraw = performance.now();
    if (!stats.frames++) {
      stats.firstFrame = stats.lastDraw;
      document.getElementById('loading').hidden = true;
    }
  }

  /* The largest whole multiple of device pixels that fits.  A window too small
     for even one gets the screen shrunk to fit, still without smoothing, rather
     than cut off. */
  function fit() {
    var ratio = window.devicePixelRatio || 1;
    var box = screenBox.getBoundingClientRect();
    var room = Math.min(box.width * ratio / WIDTH, box.height * ratio / HEIGHT);
    var k = room >= 1 ? Math.floor(room) : Math.max(room, 0.1);
    canvas.style.width = (WIDTH * k / ratio) + 'px';
    canvas.style.height = (HEIGHT * k / ratio) + 'px';
  }

  function toggleFullScreen() {
    if (document.fullscreenElement) document.exitFullscreen();
    else if (document.documentElement.requestFullscreen) document.documentElement.requestFullscreen();
  }

  function title(text) { document.title = text; }

  /* A note such as "Undone": brief for ms, or standing (ms 0) until replaced. */
  var standingNote = '', noteTimer = 0;
  function note(text, ms) {
    var box = document.getElementById('note');
    clearTimeout(noteTimer);
    if (ms > 0 && text !== null) {
      box.textContent = text;
      noteTimer = setTimeout(function () { box.textContent = standingNote; }, ms);
      return;
    }
    if (ms === 0) standingNote = text || '';
    box.textContent = standingNote;
    /* The standing note tells when a transcript starts or stops: the link follows. */
    showTranscriptLink();
  }

  /* The transcript file (Ctrl+T) lives in the page's memory: a link offers it,
     pointed at the file as it stands when the link is followed.  Until then the
     link keeps the href the page gave it, without which it could not take the
     keyboard's focus. */
  function transcriptName() {
    try {
      return FS.readdir('/play').filter(function (n) { return /-transcript\.txt$/.test(n); })[0] || null;
    } catch (e) { return null; }
  }
  function showTranscriptLink() {
    var link = document.getElementById('transcript-link'), name = transcriptName();
    link.hidden = !name;
    if (name) link.download = name;
  }
  function offerTranscript(e) {
    var name = transcriptName();
    if (!name) return;
    var link = e.currentTarget;
    if (link.href) URL.revokeObjectURL(link.href);
    link.href = URL.createObjectURL(new Blob([FS.readFile('/play/' + name)], { type: 'text/plain' }));
  }

  /* -------------------------------------------------------------- the keys */

  var WAIT_TIME = 0, WAIT_TAKE = 1;

  function push(key) {
    if (key < 0 || queue.length >= QUEUE_LIMIT) return;
    queue.push(key);
    if (waiter && waiter.mode !== WAIT_TIME) {
      var w = waiter;
      waiter = null;
      clearTimeout(w.timer);
      w.wake(w.mode === WAIT_TAKE ? queue.shift() : 0);
    }
  }

  /* A typed character's code page 437 byte, or -1 when the font has no glyph. */
  function keyOfChar(character) {
    return Module._web_key_of_char(character.codePointAt(0));
  }

  /* A typed character: its byte, or nothing without a glyph. */
  function pushChar(character) {
    if (running) push(keyOfChar(character));
  }

  function takeKey() { offerScreenshot(); return queue.length ? queue.shift() : -1; }
  function keysWaiting() { return queue.length ? 1 : 0; }

  /* Called by the program: wait ms (forever when negative), ended by the time
     alone (WAIT_TIME), by a key that is read (WAIT_TAKE) or by a key that stays
     queued (WAIT_PEEK). */
  function waitKey(ms, mode, wake) {
    offerScreenshot();
    if (queue.length && mode !== WAIT_TIME) { wake(mode === WAIT_TAKE ? queue.shift() : 0); return; }
    waiter = { wake: wake, mode: mode, timer: 0 };
    if (mode === WAIT_TAKE) settle();
    if (ms >= 0) {
      waiter.timer = setTimeout(function () {
        var w = waiter;
        waiter = null;
        w.wake(mode === WAIT_TAKE ? -1 : 0);
      }, ms);
    }
  }

  /* idle() is a promise kept once the program waits for a key with none queued
     (or has ended): the moment a test or a benchmark may send the next key. */
  var idleWaiters = [];
  function settle() {
    var list = idleWaiters;
    idleWaiters = [];
    list.forEach(function (resolve) { resolve(); });
  }
  function idle() {
    return new Promise(function (resolve) {
      idleWaiters.push(resolve);
      if (finished || (waiter && waiter.mode === WAIT_TAKE)) settle();
    });
  }

  var NAMED = {
    Backspace: KEY_BACKSPACE, Enter: KEY_ENTER, Escape: 27, ArrowUp: 328, ArrowDown: 336,
    ArrowLeft: 331, ArrowRight: 333, Home: 327, End: 335, PageUp: KEY_PAGE_UP,
    PageDown: KEY_PAGE_DOWN, Insert: 338, Delete: 339, F12: 390
  };

  /* The key a press stands for: a code, a string (a typed character), or null
     when the press is left to the browser. */
  function keyOfPress(e) {
    if (e.metaKey) return null;
    if (e.ctrlKey && !(e.getModifierState && e.getModifierState('AltGraph'))) {
      var letter = e.key.length === 1 ? e.key.toLowerCase() : '';
      if (letter === 'z' && !e.shiftKey) return KEY_UNDO;
      if (letter === 't') return KEY_TRANSCRIPT;
      if (letter === 's' && e.shiftKey) return KEY_SCREENSHOT;
      if (e.key === 'PrintScreen') return KEY_SCREENSHOT;
      if (e.key === 'Backspace') return KEY_DEL;
      return null;
    }
    if (e.key in NAMED) return NAMED[e.key];
    var m = /^F([1-9]|10)$/.exec(e.key);
    if (m) return KEY_F1 + Number(m[1]) - 1;
    if (Array.from(e.key).length === 1) return e.key;
    return null;
  }

  function onKeyDown(e) {
    if (e.isComposing || e.key === 'Unidentified' || e.key === 'Process') return;
    /* Enter and Space on a button or link of the bar are the browser's: they press it. */
    var control = e.target.tagName === 'BUTTON' || e.target.tagName === 'A';
    if (control && (e.key === 'Enter' || e.key === ' ')) return;
    if (e.key === 'Enter' && e.altKey) {
      e.preventDefault();
      if (!e.repeat) toggleFullScreen();
      return;
    }
    var key = keyOfPress(e);
    if (key === null) return;
    /* In the text box, characters and Backspace change its text, which a screen
       reader follows; its input event sends them to the game. */
    var boxEdits = typeof key === 'string' || (key === KEY_BACKSPACE && typeBox.value);
    if (e.target === typeBox && boxEdits) return;
    e.preventDefault();
    if (typeof key === 'string') pushChar(key);
    else if (running) push(key);
    if (key === KEY_ENTER && e.target === typeBox) clearTypeBox();
  }

  /* Phone and tablet keyboards report no keys, only what their text became: the
     difference from the text before is sent as Backspaces and characters.  A
     character without a glyph never reached the game, so taking it out of the box
     sends no Backspace. */
  var typed = '';
  function clearTypeBox() { typed = ''; typeBox.value = ''; }
  function onInput() {
    var before = Array.from(typed), now = Array.from(typeBox.value), same = 0;
    while (same < before.length && same < now.length && before[same] === now[same]) same++;
    for (var i = same; i < before.length; i++) {
      if (running && keyOfChar(before[i]) >= 0) push(KEY_BACKSPACE);
    }
    for (i = same; i < now.length; i++) pushChar(now[i]);
    typed = typeBox.value;
  }

  function onPaste(e) {
    if (e.target === typeBox) return;
    var text = (e.clipboardData || window.clipboardData).getData('text');
    e.preventDefault();
    Array.from(text.replace(/\r\n?/g, '\n')).forEach(function (c) {
      if (c === '\n') { if (running) push(KEY_ENTER); } else pushChar(c);
    });
  }

  /* The record of keys read keeps the last 5,000 or more, in the same array, which
     the tests hold on to. */
  function keyRead(key) {
    keysRead.push(key);
    if (keysRead.length > 10000) keysRead.splice(0, 5000);
    if (key === KEY_SCREENSHOT) shotAsked = shotStamp();
  }

  /* ------------------------------------------------------- the screenshot */

  var shotAsked = -1;      /* the file's time before the key, while one is due */
  var shotUrl = null;

  function shotStamp() {
    try { return FS.stat('scrshot.bmp').mtime.getTime(); } catch (e) { return 0; }
  }

  /* After the screenshot key the program has written scrshot.bmp by its next wait. */
  function offerScreenshot() {
    if (shotAsked < 0) return;
    var before = shotAsked;
    shotAsked = -1;
    var bytes;
    try {
      if (shotStamp() === before && before !== 0) return;
      bytes = FS.readFile('scrshot.bmp');
    } catch (e) { return; }
    if (shotUrl) URL.revokeObjectURL(shotUrl);
    shotUrl = URL.createObjectURL(new Blob([bytes], { type: 'image/bmp' }));
    var link = document.getElementById('shot-link');
    link.href = shotUrl;
    link.hidden = false;
    link.click();
  }

  /* ------------------------------------------------------- saved games */

  var db = null;
  var kept = {};           /* each file's contents as the storage holds them */

  function storeKey(name) { return adventure + '/' + name; }

  function openStorage(done) {
    var request;
    try { request = indexedDB.open('kqm-saves', 1); } catch (e) { done(); return; }
    request.onupgradeneeded = function () { request.result.createObjectStore('files'); };
    request.onsuccess = function () { db = request.result; done(); };
    request.onerror = function () { done(); };
  }

  /* The adventure's saved games, into its folder, before the program starts. */
  function loadSaves(done) {
    if (!db) { done(); return; }
    try {
      var prefix = storeKey('');
      var range = IDBKeyRange.bound(prefix, prefix + '\uffff');
      var cursor = db.transaction('files', 'readonly').objectStore('files').openCursor(range);
      cursor.onsuccess = function () {
        var c = cursor.result;
        if (!c) { done(); return; }
        var name = String(c.key).slice(prefix.length);
        var data = new Uint8Array(c.value);
        FS.writeFile('/play/' + name, data);
        kept[name] = data;
        c.continue();
      };
      cursor.onerror = function () { done(); };
    } catch (e) { done(); }
  }

  /* Called by the program after writing a saved game: 0 once the storage holds it,
     -1 when it refused, the file then going back to what the storage holds. */
  function keepFile(name, wake) {
    var data;
    try { data = FS.readFile(name); } catch (e) { wake(-1); return; }
    function failed() {
      try {
        if (kept[name]) FS.writeFile(name, kept[name]);
        else FS.unlink(name);
      } catch (e) { /* nothing there to restore */ }
      wake(-1);
    }
    if (!db) { failed(); return; }
    try {
      var tx = db.transaction('files', 'readwrite');
      tx.objectStore('files').put(data, storeKey(name));
      tx.oncomplete = function () { kept[name] = data; wake(0); };
      tx.onabort = failed;
    } catch (e) { failed(); }
  }

  /* --------------------------------------------------------------- text */

  var TEXT_LINE = 0, TEXT_CLEARED = 1, TEXT_PENDING = 2, TEXT_PICTURE = 3, TEXT_EDITING = 4;

  /* The log shows every line as drawn; screen readers skip them (aria-hidden) and
     speak the reader's view instead, prose that stands beside them unseen. */
  function addLog(text, className, pane, silent) {
    var p = document.createElement('p');
    p.className = className;
    if (pane) p.dataset.pane = pane;
    if (silent) p.setAttribute('aria-hidden', 'true');
    p.textContent = text;
    log.appendChild(p);
    while (log.childNodes.length > LOG_LIMIT) log.removeChild(log.firstChild);
    if (!side.classList.contains('hidden-log')) side.scrollTop = side.scrollHeight;
  }

  var nameCleared = false;    /* the next name box line starts a place */
  function text(what, pane, value) {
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

  function speak(lines) {
    lines.replace(/\n$/, '').split('\n').forEach(function (t) { addLog(t, 'spoken offscreen', 0, false); });
  }

  function toggleLog() {
    var hidden = side.classList.toggle('hidden-log');
    document.getElementById('show-log').setAttribute('aria-pressed', hidden ? 'false' : 'true');
    fit();
    if (!hidden) side.scrollTop = side.scrollHeight;
  }

  /* ------------------------------------------------------- start and end */

  var output = [];

  function ended(message) {
    running = false;
    finished = true;
    if (waiter) { clearTimeout(waiter.timer); waiter = null; }
    document.getElementById('notice-text').textContent = message;
    document.getElementById('notice-output').textContent = output.join('\n');
    document.getElementById('notice').hidden = false;
    document.getElementById('loading').hidden = true;
    document.getElementById('again').focus();
    settle();
  }

  window.Module = {
    canvas: canvas,
    arguments: [],
    preRun: [function () {
      try { FS.mkdir('/play'); } catch (e) { /* made by the packed files */ }
      FS.chdir('/play');
      addRunDependency('kqm-saves');
      openStorage(function () { loadSaves(function () { removeRunDependency('kqm-saves'); }); });
    }],
    onRuntimeInitialized: function () { running = true; },
    print: function (t) { output.push(t); },
    printErr: function (t) { output.push(t); },
    onExit: function () { ended('The adventure has ended.'); },
    onAbort: function (what) { ended('The program stopped: ' + what); }
  };

  /* The wheel over the screen pages through the dialogue, as Page Up and Page Down
     do, one page per notch. */
  var wheelTravel = 0;
  function onWheel(e) {
    e.preventDefault();
    if (!running) return;
    wheelTravel += e.deltaMode === 0 ? e.deltaY : e.deltaY * 40;
    while (Math.abs(wheelTravel) >= 100) {
      push(wheelTravel < 0 ? KEY_PAGE_UP : KEY_PAGE_DOWN);
      wheelTravel -= wheelTravel < 0 ? -100 : 100;
    }
  }

  /* A touch on the screen brings up the on-screen keyboard through the text box. */
  function onPointerDown(e) {
    if (e.pointerType === 'touch') typeBox.focus();
  }

  /* A page opened from the disk may not load its files; it says so instead of
     loading for ever. */
  window.addEventListener('error', function (e) {
    if (stats.frames || finished) return;
    var hint = location.protocol === 'file:'
      ? ' This browser loads no adventure from files on the disk: serve the folder with a' +
        ' web server, for example python3 -m http.server in it, and open http://localhost:8000/.'
      : '';
    ended('The adventure could not be loaded (' + e.message + ').' + hint);
  });

  document.addEventListener('keydown', onKeyDown, true);
  document.addEventListener('paste', onPaste);
  typeBox.addEventListener('input', onInput);
  canvas.addEventListener('wheel', onWheel, { passive: false });
  canvas.addEventListener('pointerdown', onPointerDown);
  window.addEventListener('resize', fit);
  document.addEventListener('fullscreenchange', fit);
  function button(id, action) {
    document.getElementById(id).addEventListener('click', function () { action(); canvas.focus(); });
  }
  button('full', toggleFullScreen);
  button('shot', function () { if (running) push(KEY_SCREENSHOT); });
  button('show-log', toggleLog);
  document.getElementById('again').addEventListener('click', function () { location.reload(); });
  document.getElementById('transcript-link').addEventListener('click', offerTranscript);
  fit();
  canvas.focus();

  return {
    /* adventure.js names the adventure before the program loads */
    adventure: function (name) { adventure = name; Module.arguments = [name]; },
    show: show, title: title, note: note, text: text, speak: speak, waitKey: waitKey, takeKey: takeKey,
    keysWaiting: keysWaiting, keyRead: keyRead, keepFile: keepFile, fit: fit,
    /* what the browser tests and the benchmark watch */
    stats: stats, keysRead: keysRead, idle: idle,
    ended: function () { return finished; }
  };
})();
