/* The game inside the studio: stands where the player page's adventure.js stands.
   It names the adventure, writes the studio's files (sources, includes, pictures)
   into the program's folder before it starts, which then compiles and plays the
   source, records every key the author presses for the studio, and after a
   restart presses the recorded keys again, so the game comes back to where the
   author was. */
(function () {
  var studio = window.parent && window.parent.kqmStudio;
  if (!studio) return;
  var session = studio.session();
  /* Saved games of the studio's plays are kept apart from the published game's. */
  kqmPage.adventure(session.name, 'studio');

  Module.preRun.push(function () {
    /* The program's own start-up makes the folder too, but may come after this. */
    try { FS.mkdir('/play'); } catch (e) { /* there already */ }
    session.files.forEach(function (f) {
      var parts = f.path.split('/'), at = '/play';
      for (var i = 0; i < parts.length - 1; i++) {
        at += '/' + parts[i];
        try { FS.mkdir(at); } catch (e) { /* made for an earlier file */ }
      }
      FS.writeFile('/play/' + f.path, f.bytes);
    });
  });

  var replaying = true;
  document.addEventListener('keydown', function (e) {
    if (!e.isTrusted || replaying || /^(Shift|Control|Alt|Meta|CapsLock)$/.test(e.key)) return;
    studio.recordKey({ key: e.key, ctrl: e.ctrlKey, shift: e.shiftKey, alt: e.altKey });
  }, true);

  function press(k) {
    document.dispatchEvent(new KeyboardEvent('keydown', {
      key: k.key, ctrlKey: k.ctrl, shiftKey: k.shift, altKey: k.alt, bubbles: true, cancelable: true }));
  }

  /* The keys go in as the program takes them: a line at a time, and never more
     than the page's queue holds before the program waits again. */
  function replay() {
    var keys = session.keys, i = 0;
    function next() {
      if (i >= keys.length || kqmPage.ended()) {
        replaying = false;
        studio.replayed();
        return;
      }
      for (var n = 0; i < keys.length && n < 32; n++) {
        var k = keys[i++];
        press(k);
        if (k.key === 'Enter') break;
      }
      kqmPage.idle().then(next);
    }
    kqmPage.idle().then(next);
  }
  window.addEventListener('load', replay);
})();
