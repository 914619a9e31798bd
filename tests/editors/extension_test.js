// The VS Code extension's client against the real kqm-lsp, under node with a
// stand-in for the editor's API: opening a source with a mistake shows its
// diagnostic at its line, a hover on a message number shows the message, and
// going to the definition lands on the message's header.
'use strict';

const Module = require('module');
const path = require('path');
const fs = require('fs');
const os = require('os');
const assert = require('assert');

const server = process.env.KQM_LSP;
if (!server || !fs.existsSync(server)) {
  console.log('KQM_LSP names no kqm-lsp: skipped');
  process.exit(77);
}

class Range { constructor(a, b, c, d) { this.start = { line: a, character: b }; this.end = { line: c, character: d }; } }
const registered = {};
let diagnostics = new Map();
const vscode = {
  Range,
  Diagnostic: class { constructor(range, message, severity) { Object.assign(this, { range, message, severity }); } },
  DiagnosticSeverity: { Error: 0, Warning: 1, Information: 2 },
  Hover: class { constructor(contents, range) { Object.assign(this, { contents, range }); } },
  MarkdownString: class { constructor(value) { this.value = value; } },
  Location: class { constructor(uri, range) { Object.assign(this, { uri, range }); } },
  CompletionItem: class { constructor(label, kind) { Object.assign(this, { label, kind }); } },
  CompletionItemKind: {}, SymbolKind: {},
  DocumentSymbol: class { constructor(name) { this.name = name; } },
  Uri: { parse: (s) => ({ toString: () => s }) },
  window: { createOutputChannel: () => ({ append() {}, appendLine(t) { console.log(t); }, dispose() {} }),
            showErrorMessage() {} },
  commands: { registerCommand: (name) => { registered[name] = true; return { dispose() {} }; } },
  tasks: {},
  workspace: {
    getConfiguration: () => ({ get: (k) => (k === 'programs' ? path.dirname(server) : k === 'server.enabled' ? true : undefined) }),
    textDocuments: [],
    onDidOpenTextDocument: () => ({ dispose() {} }),
    onDidChangeTextDocument: () => ({ dispose() {} }),
    onDidCloseTextDocument: () => ({ dispose() {} }),
  },
  languages: {
    createDiagnosticCollection: () => ({ set: (uri, list) => diagnostics.set(uri.toString(), list), dispose() {} }),
  },
};
for (const kind of ['Hover', 'Definition', 'Reference', 'CompletionItem', 'DocumentSymbol'])
  vscode.languages['register' + kind + 'Provider'] = (selector, provider) => { registered[kind] = provider; return { dispose() {} }; };
const load = Module._load;
Module._load = function (request, ...rest) { return request === 'vscode' ? vscode : load.call(this, request, ...rest); };

const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'kqm-extension-'));
const source = '[System]\nStartLocation=1\n[Locations]\n#0,Dark,,0\n#1,Hall,,0\n[Messages]\n#1,Hello there.\n' +
               '[Verbs]\n#30,wave\n[Actions]\nif verb wvae\nthen message 1\n';
fs.writeFileSync(path.join(dir, 'x.adv'), source);
const uri = 'file://' + path.join(dir, 'x.adv');
const document = {
  uri: { fsPath: path.join(dir, 'x.adv'), toString: () => uri },
  languageId: 'kqm-adv', version: 1, getText: () => source,
};
vscode.workspace.textDocuments.push(document);

const extension = require(path.join(__dirname, '..', '..', 'editors', 'vscode', 'extension.js'));
const subscriptions = [];
extension.activate({ subscriptions });

const wait = (ms) => new Promise((r) => setTimeout(r, ms));
(async () => {
  try {
    for (let i = 0; i < 100 && !diagnostics.has(uri); i++) await wait(50);
    const list = diagnostics.get(uri) || [];
    const mistake = list.find((d) => d.message.includes('wvae'));
    assert.ok(mistake, 'a diagnostic for the misspelled verb: ' + JSON.stringify(list));
    assert.strictEqual(mistake.range.start.line, 10);
    for (const name of ['kqm.check', 'kqm.play', 'kqm.runTests']) assert.ok(registered[name], name);
    const hover = await registered.Hover.provideHover(document, { line: 11, character: 13 });
    assert.ok(hover && hover.contents.value.includes('Hello there.'), JSON.stringify(hover));
    const where = await registered.Definition.provideDefinition(document, { line: 11, character: 13 });
    assert.strictEqual(where.range.start.line, 6);
    console.log('the extension shows kqm-lsp\'s diagnostics, hovers and definitions');
  } finally {
    subscriptions.forEach((s) => s.dispose());
    await wait(200);
    fs.rmSync(dir, { recursive: true, force: true });
  }
  process.exit(0);
})().catch((e) => { console.error(e); process.exit(1); });
