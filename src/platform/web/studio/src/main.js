// The studio: the adventure's files kept in the browser, an editor with the
// language services' diagnostics, hovers, completion, definitions and uses, the
// game beside it (restarted on an edit and replayed through the keys typed so far),
// the map, and publishing as a zip that game sites take.
import { EditorState } from '@codemirror/state';
import { EditorView, keymap, lineNumbers, hoverTooltip, highlightActiveLine, drawSelection } from '@codemirror/view';
import { defaultKeymap, history, historyKeymap } from '@codemirror/commands';
import { syntaxHighlighting, defaultHighlightStyle } from '@codemirror/language';
import { setDiagnostics, lintGutter } from '@codemirror/lint';
import { autocompletion } from '@codemirror/autocomplete';
import { searchKeymap } from '@codemirror/search';
import { adventureLanguage } from './language.js';
import { startServices, ROOT } from './services.js';
import { readZip, writeZip } from './zip.js';
import { loadProject, saveProject } from './store.js';
import { drawMap } from './map.js';
import { publish } from './publish.js';
import { runTests } from './tests.js';
import { asset } from './assets.js';

const $ = (id) => document.getElementById(id);
const TEXT = /\.(adv|inc|test|txt|keys|md)$/i;
const RESTART_DELAY = 600;

const project = { files: new Map(), keys: [] };   // path -> { bytes, latin1 }
const diagnostics = new Map();                    // path -> [lsp diagnostic]
let services = null, view = null, current = null;
const timing = { checks: [], restarts: 0 };

function status(text) { $('status').textContent = text; }

function adventureName() {
  const sources = [...project.files.keys()].filter((p) => /^[^/]+\.adv$/i.test(p)).sort();
  return sources.length ? sources[0].replace(/\.adv$/i, '') : null;
}

/* Sources are UTF-8 or, when they are not, one byte a character (CharSet=w and
   plain ASCII sources): kept that way when they are written back. */
function decode(bytes) {
  try { return { text: new TextDecoder('utf-8', { fatal: true }).decode(bytes), latin1: false }; } catch (e) {
    return { text: Array.from(bytes, (b) => String.fromCharCode(b)).join(''), latin1: true };
  }
}

function encode(text, latin1) {
  if (!latin1) return new TextEncoder().encode(text);
  return Uint8Array.from(Array.from(text), (c) => Math.min(c.codePointAt(0), 255));
}

function pathOfUri(uri) {
  const prefix = 'file://' + ROOT + '/';
  return uri.startsWith(prefix) ? decodeURIComponent(uri.slice(prefix.length)) : null;
}

/* -------------------------------------------------------------- storage */

let saveTimer = null;
function saveSoon() {
  clearTimeout(saveTimer);
  saveTimer = setTimeout(() => saveProject(project), 400);
}

function setFile(path, bytes) {
  project.files.set(path, { bytes });
  services.writeFile(path, bytes);
}

function removeFile(path) {
  project.files.delete(path);
  services.removeFile(path);
  diagnostics.delete(path);
  services.notify('textDocument/didClose', { textDocument: { uri: services.uri(path) } });
}

/* ------------------------------------------------------------ the editor */

function toPosition(doc, line, character) {
  const l = doc.line(Math.min(Math.max(line + 1, 1), doc.lines));
  return Math.min(l.from + character, l.to);
}

function showDiagnostics() {
  if (!view || !current) return;
  const doc = view.state.doc;
  const list = (diagnostics.get(current) || []).map((d) => ({
    from: toPosition(doc, d.range.start.line, d.range.start.character),
    to: toPosition(doc, d.range.end.line, d.range.end.character),
    severity: d.severity === 1 ? 'error' : d.severity === 2 ? 'warning' : 'info',
    message: d.message,
    source: 'kqm-check',
  }));
  view.dispatch(setDiagnostics(view.state, list));
  const problems = $('problems');
  problems.textContent = '';
  for (const [path, ds] of diagnostics) {
    for (const d of ds) {
      const row = document.createElement('div');
      row.className = d.severity === 1 ? 'e' : d.severity === 2 ? 'w' : 'n';
      row.textContent = path + ':' + (d.range.start.line + 1) + ':' + (d.range.start.character + 1) + ': ' + d.message;
      row.addEventListener('click', () => openFile(path, d.range.start.line, d.range.start.character));
      problems.appendChild(row);
    }
  }
}

function position(pos) {
  const line = view.state.doc.lineAt(pos);
  return { textDocument: { uri: services.uri(current) }, position: { line: line.number - 1, character: pos - line.from } };
}

const hover = hoverTooltip((v, pos) => {
  if (!current || !TEXT.test(current)) return null;
  const r = services.request('textDocument/hover', position(pos));
  if (!r) return null;
  const doc = v.state.doc;
  return {
    pos: toPosition(doc, r.range.start.line, r.range.start.character),
    end: toPosition(doc, r.range.end.line, r.range.end.character),
    create() {
      const dom = document.createElement('div');
      dom.className = 'kqm-hover';
      dom.textContent = r.contents.value.replace(/\*\*/g, '');
      return { dom };
    },
  };
}, { hoverTime: 250 });

const kinds = { 14: 'keyword', 3: 'function', 12: 'constant', 6: 'variable', 9: 'namespace' };
function complete(context) {
  const word = context.matchBefore(/[^\s|]*/);
  if (!word || (word.from === word.to && !context.explicit)) return null;
  const items = services.request('textDocument/completion', position(context.pos)) || [];
  return { from: word.from, options: items.map((i) => ({ label: i.label, type: kinds[i.kind], detail: i.detail })) };
}

function goToDefinition() {
  const r = services.request('textDocument/definition', position(view.state.selection.main.head));
  if (r) openFile(pathOfUri(r.uri), r.range.start.line, r.range.start.character);
  return true;
}

function findUses() {
  const params = Object.assign(position(view.state.selection.main.head), { context: { includeDeclaration: true } });
  const uses = services.request('textDocument/references', params) || [];
  const box = $('uses');
  box.textContent = uses.length ? '' : 'Nothing is named here.';
  for (const u of uses) {
    const row = document.createElement('div');
    const path = pathOfUri(u.uri);
    row.textContent = path + ':' + (u.range.start.line + 1) + ':' + (u.range.start.character + 1);
    row.addEventListener('click', () => openFile(path, u.range.start.line, u.range.start.character));
    box.appendChild(row);
  }
  showTab('uses');
  return true;
}

let checkTimer = 0;
function edited(update) {
  if (!update.docChanged || !current) return;
  const started = performance.now();
  const text = update.state.doc.toString();
  const file = project.files.get(current);
  file.bytes = encode(text, file.latin1);
  services.writeFile(current, file.bytes);
  cancelAnimationFrame(checkTimer);
  checkTimer = requestAnimationFrame(() => check(text, started));
  saveSoon();
  restartSoon();
}

/* Analyses the edited file: the services publish the diagnostics of every file
   of the adventure, which the editor shows at once. */
function check(text, started) {
  services.notify('textDocument/didChange', { textDocument: { uri: services.uri(current), version: 1 },
                                              contentChanges: [{ text }] });
  showDiagnostics();
  showOutline();
  drawMap($('map'), services.map());
  timing.checks.push(performance.now() - started);
  if (timing.checks.length > 100) timing.checks.shift();
}

function editorState(text) {
  return EditorState.create({
    doc: text,
    extensions: [
      lineNumbers(), history(), drawSelection(), highlightActiveLine(), lintGutter(),
      adventureLanguage, syntaxHighlighting(defaultHighlightStyle), hover,
      autocompletion({ override: [complete] }),
      keymap.of([{ key: 'F12', run: goToDefinition }, { key: 'Shift-F12', run: findUses },
                 ...defaultKeymap, ...historyKeymap, ...searchKeymap]),
      EditorView.updateListener.of(edited),
      EditorView.domEventHandlers({ mousedown: (e, v) => {
        if (!(e.ctrlKey || e.metaKey)) return false;
        const pos = v.posAtCoords({ x: e.clientX, y: e.clientY });
        if (pos === null) return false;
        v.dispatch({ selection: { anchor: pos } });
        goToDefinition();
        return true;
      } }),
    ],
  });
}

function openFile(path, line, character) {
  if (!path || !project.files.has(path)) return;
  const file = project.files.get(path);
  $('file-name').textContent = path;
  const picture = $('picture');
  if (!TEXT.test(path)) {
    current = null;
    view.dom.hidden = true;
    picture.hidden = false;
    if (picture.src) URL.revokeObjectURL(picture.src);
    picture.src = URL.createObjectURL(new Blob([file.bytes], { type: 'image/png' }));
    picture.alt = path;
    listFiles();
    return;
  }
  picture.hidden = true;
  view.dom.hidden = false;
  if (current !== path) {
    current = path;
    const { text, latin1 } = decode(file.bytes);
    file.latin1 = latin1;
    view.setState(editorState(text));
    services.notify('textDocument/didOpen', { textDocument: { uri: services.uri(path), languageId: 'kqm-adv',
                                                              version: 1, text } });
    showDiagnostics();
    showOutline();
  }
  if (line !== undefined) {
    const pos = toPosition(view.state.doc, line, character || 0);
    view.dispatch({ selection: { anchor: pos }, scrollIntoView: true });
  }
  view.focus();
  listFiles();
}

function listFiles() {
  const list = $('file-list');
  list.textContent = '';
  for (const path of [...project.files.keys()].sort()) {
    const li = document.createElement('li');
    li.textContent = path;
    li.title = path;
    if (path === current || path === $('file-name').textContent) li.setAttribute('aria-current', 'true');
    li.addEventListener('click', () => openFile(path));
    const remove = document.createElement('button');
    remove.type = 'button';
    remove.textContent = '×';
    remove.title = 'Remove ' + path;
    remove.addEventListener('click', (e) => {
      e.stopPropagation();
      if (!confirm('Remove ' + path + '?')) return;
      removeFile(path);
      if (current === path) current = null;
      listFiles();
      analyseAll();
      saveSoon();
    });
    li.appendChild(remove);
    list.appendChild(li);
  }
  const tests = testFiles();
  const box = $('test-files');
  box.textContent = tests.length ? '' : 'No .test files yet: add one with New file (for example tests/walk.test).';
  for (const t of tests) {
    const row = document.createElement('div');
    row.textContent = t;
    row.addEventListener('click', () => openFile(t));
    box.appendChild(row);
  }
}

function testFiles() {
  return [...project.files.keys()].filter((p) => /\.test$/i.test(p)).sort();
}

/* Runs every .test file with kqm-test and shows what it printed. */
async function testAll() {
  const name = adventureName(), tests = testFiles();
  if (!name || !tests.length) return;
  $('test-result').textContent = 'Running ' + tests.length + ' test files...';
  const started = performance.now();
  const r = await runTests(name, project.files, tests);
  timing.tests = performance.now() - started;
  const verdict = ['All tests passed', 'A test failed', 'A test could not be run'][r.status] || 'kqm-test ended with ' + r.status;
  $('test-result').textContent = verdict + ' (' + Math.round(timing.tests) + ' ms)\n\n' + r.output;
  $('test-result').dataset.status = String(r.status);
}

function showOutline() {
  const box = $('outline');
  box.textContent = '';
  if (!current) return;
  const symbols = services.request('textDocument/documentSymbol', { textDocument: { uri: services.uri(current) } }) || [];
  for (const s of symbols) {
    const li = document.createElement('li');
    li.textContent = (s.detail === 'location' ? '⌂ ' : s.detail === 'object' ? '◆ ' : '✉ ') + s.name;
    li.addEventListener('click', () => openFile(current, s.range.start.line, 0));
    box.appendChild(li);
  }
}

/* The adventure's main source opened and analysed, as after loading a project. */
function analyseAll() {
  const name = adventureName();
  if (!name) { status('No NAME.adv among the files'); return; }
  const main = name + '.adv';
  const path = current && TEXT.test(current) ? current : main;
  const { text } = decode(project.files.get(path).bytes);
  services.notify('textDocument/didChange', { textDocument: { uri: services.uri(path), version: 1 },
                                              contentChanges: [{ text }] });
  showDiagnostics();
  drawMap($('map'), services.map());
}

function showTab(name) {
  for (const b of document.querySelectorAll('#tabs button')) b.setAttribute('aria-pressed', String(b.dataset.tab === name));
  for (const t of document.querySelectorAll('.tab')) t.hidden = t.id !== name;
}

/* -------------------------------------------------------------- the game */

let restartTimer = null;
function restartSoon() {
  clearTimeout(restartTimer);
  restartTimer = setTimeout(() => restartGame(true), RESTART_DELAY);
}

/* The player's page takes the keyboard when it loads: while the author types in
   the editor, a restart gives it back. */
let typing = false;
function restartGame(replay) {
  if (!replay) project.keys = [];
  timing.restarts++;
  typing = !!(view && view.hasFocus);
  status(replay && project.keys.length ? 'Replaying the game...' : 'Starting the game...');
  $('game').src = asset('player/index.html') + '?run=' + timing.restarts;
}

/* What the game's page asks of the studio (player/studio-play.js). */
window.kqmStudio = {
  session: () => ({
    name: adventureName(),
    files: [...project.files].filter(([p]) => !/\.test$/i.test(p)).map(([path, f]) => ({ path, bytes: f.bytes })),
    keys: project.keys.slice(),
  }),
  recordKey(key) { project.keys.push(key); saveSoon(); },
  replayed() { status('The game is back where it was (' + project.keys.length + ' keys replayed)'); },
  timing,
  ready: false,
  // For the tests: the editor's view, files, publishing without a download.
  view: () => view,
  open: (path) => openFile(path),
  addFile(path, bytes) { setFile(path, Uint8Array.from(bytes)); listFiles(); saveSoon(); },
  publish: () => publish(services, adventureName(), project.files),
  testAll: () => testAll(),
};

/* ----------------------------------------------------- files in and out */

async function importFiles(list) {
  if (!list.length) return;
  const stored = await Promise.all(list.map(async (f) => ({ path: f.path, bytes: new Uint8Array(await f.bytes()) })));
  for (const p of [...project.files.keys()]) removeFile(p);
  project.keys = [];
  for (const f of stored) setFile(f.path, f.bytes);
  current = null;
  const name = adventureName();
  listFiles();
  if (name) openFile(name + '.adv');
  analyseAll();
  saveSoon();
  restartGame(false);
}

function download(name, bytes, type) {
  const a = document.createElement('a');
  a.href = URL.createObjectURL(new Blob([bytes], { type }));
  a.download = name;
  document.body.appendChild(a);
  a.click();
  setTimeout(() => { URL.revokeObjectURL(a.href); a.remove(); }, 1000);
}

function projectFiles() {
  return [...project.files].sort(([a], [b]) => (a < b ? -1 : 1)).map(([path, f]) => ({ path, bytes: f.bytes }));
}

async function saveToFolder() {
  if (!window.showDirectoryPicker) {
    download((adventureName() || 'adventure') + '.zip', writeZip(projectFiles()), 'application/zip');
    return;
  }
  const root = await window.showDirectoryPicker({ mode: 'readwrite' });
  for (const f of projectFiles()) {
    const parts = f.path.split('/');
    let dir = root;
    for (const p of parts.slice(0, -1)) dir = await dir.getDirectoryHandle(p, { create: true });
    const handle = await dir.getFileHandle(parts[parts.length - 1], { create: true });
    const w = await handle.createWritable();
    await w.write(f.bytes);
    await w.close();
  }
  status('Saved to the folder');
}

function wire() {
  $('new-file').addEventListener('click', () => {
    const path = prompt('Name of the new file (for example rooms.inc or walk.test):');
    if (!path || project.files.has(path) || path.startsWith('/') || path.includes('..')) return;
    setFile(path, new Uint8Array(0));
    listFiles();
    openFile(path);
    saveSoon();
  });
  $('open-folder').addEventListener('change', (e) => {
    const files = [...e.target.files];
    // The chosen folder's own name leads every path: it is left off.
    importFiles(files.map((f) => ({ path: f.webkitRelativePath.split('/').slice(1).join('/'), bytes: () => f.arrayBuffer() })));
  });
  $('open-zip').addEventListener('change', async (e) => {
    const file = e.target.files[0];
    if (!file) return;
    try {
      let files = await readZip(new Uint8Array(await file.arrayBuffer()));
      // An archive holding one folder: its files, without the folder's name.
      const tops = new Set(files.map((f) => f.path.split('/')[0]));
      if (tops.size === 1 && files.every((f) => f.path.includes('/')))
        files = files.map((f) => ({ path: f.path.split('/').slice(1).join('/'), bytes: f.bytes }));
      importFiles(files.map((f) => ({ path: f.path, bytes: async () => f.bytes })));
    } catch (err) {
      status('Cannot open ' + file.name + ': ' + err.message);
    }
  });
  $('save-zip').addEventListener('click', () =>
    download((adventureName() || 'adventure') + '.zip', writeZip(projectFiles()), 'application/zip'));
  $('save-folder').addEventListener('click', () => saveToFolder().catch((e) => status(e.message)));
  $('publish').addEventListener('click', async () => {
    const name = adventureName();
    const result = await publish(services, name, project.files);
    if (result.error) status(result.error);
    else {
      download(name + '.zip', result.zip, 'application/zip');
      status('Published ' + name + '.zip (' + Math.round(result.zip.length / 1024) + ' KB)');
    }
  });
  $('restart').addEventListener('click', () => restartGame(false));
  $('run-tests').addEventListener('click', () => testAll().catch((e) => { $('test-result').textContent = e.message; }));
  $('game').addEventListener('load', () => { if (typing) view.focus(); });
  for (const b of document.querySelectorAll('#tabs button')) b.addEventListener('click', () => showTab(b.dataset.tab));
}

async function start() {
  const started = performance.now();
  services = await startServices();
  services.onNotification((m) => {
    if (m.method !== 'textDocument/publishDiagnostics') return;
    const path = pathOfUri(m.params.uri);
    if (!path) return;
    if (m.params.diagnostics.length) diagnostics.set(path, m.params.diagnostics);
    else diagnostics.delete(path);
  });
  const saved = await loadProject();
  if (saved && saved.files.length) {
    for (const f of saved.files) setFile(f.path, f.bytes);
    project.keys = saved.keys || [];
  } else {
    const list = await (await fetch('demo/files.json')).json();
    for (const path of list) setFile(path, new Uint8Array(await (await fetch('demo/' + path)).arrayBuffer()));
  }
  view = new EditorView({ state: editorState(''), parent: $('editor') });
  wire();
  const name = adventureName();
  listFiles();
  if (name) openFile(name + '.adv');
  analyseAll();
  restartGame(true);
  timing.ready = performance.now() - started;
  window.kqmStudio.ready = true;
  status('Ready');
}

if ('serviceWorker' in navigator && location.protocol !== 'file:')
  navigator.serviceWorker.register('offline.js').catch(() => {});
start().catch((e) => status('The studio could not start: ' + e.message));
