// The K.Q.M. extension: starts kqm-lsp for the adventure sources that are open and
// turns its answers into VS Code's diagnostics, hovers, definitions, references,
// completions and outline, and offers the commands Check, Play and Run tests,
// which run kqm-check, kqm and kqm-test in the adventure's folder.  The client
// is small and ours: full-text sync, one request at a time per feature.
'use strict';

const vscode = require('vscode');
const cp = require('child_process');
const path = require('path');
const fs = require('fs');

const LANGUAGE = 'kqm-adv';

function program(name) {
    const folder = vscode.workspace.getConfiguration('kqm').get('programs') || '';
    return folder ? path.join(folder, name) : name;
}

// The folder and name of the adventure a document belongs to: its own NAME.adv,
// else the folder's first NAME.adv.
function adventureOf(document) {
    const folder = path.dirname(document.uri.fsPath);
    const own = path.basename(document.uri.fsPath);
    if (/\.adv$/i.test(own)) return { folder, name: own.replace(/\.adv$/i, '') };
    let names = [];
    try { names = fs.readdirSync(folder).filter((n) => /\.adv$/i.test(n)).sort(); } catch (e) { /* none */ }
    return names.length ? { folder, name: names[0].replace(/\.adv$/i, '') } : null;
}

class Server {
    constructor(output) {
        this.output = output;
        this.diagnostics = vscode.languages.createDiagnosticCollection('kqm');
        this.pending = new Map();
        this.nextId = 1;
        this.buffer = Buffer.alloc(0);
        this.child = cp.spawn(program('kqm-lsp'), [], { stdio: ['pipe', 'pipe', 'pipe'] });
        this.child.on('error', (e) => output.appendLine('kqm-lsp could not start: ' + e.message));
        this.child.stderr.on('data', (d) => output.append(d.toString()));
        this.child.stdout.on('data', (d) => this.receive(d));
        this.request('initialize', { processId: process.pid, rootUri: null, capabilities: {} })
            .then(() => this.notify('initialized', {}));
    }

    send(message) {
        const body = Buffer.from(JSON.stringify(Object.assign({ jsonrpc: '2.0' }, message)), 'utf8');
        if (this.child.stdin.writable)
            this.child.stdin.write('Content-Length: ' + body.length + '\r\n\r\n'), this.child.stdin.write(body);
    }

    request(method, params) {
        const id = this.nextId++;
        this.send({ id, method, params });
        return new Promise((resolve) => this.pending.set(id, resolve));
    }

    notify(method, params) {
        this.send({ method, params });
    }

    receive(data) {
        this.buffer = Buffer.concat([this.buffer, data]);
        for (;;) {
            const end = this.buffer.indexOf('\r\n\r\n');
            if (end < 0) return;
            const match = /Content-Length: *(\d+)/i.exec(this.buffer.slice(0, end).toString());
            const length = match ? Number(match[1]) : 0;
            if (this.buffer.length < end + 4 + length) return;
            const body = this.buffer.slice(end + 4, end + 4 + length).toString('utf8');
            this.buffer = this.buffer.slice(end + 4 + length);
            let message;
            try { message = JSON.parse(body); } catch (e) { continue; }
            if (message.method === 'textDocument/publishDiagnostics') this.publish(message.params);
            else if (message.id !== undefined && this.pending.has(message.id)) {
                this.pending.get(message.id)(message.result === undefined ? null : message.result);
                this.pending.delete(message.id);
            }
        }
    }

    publish(params) {
        const severities = [null, vscode.DiagnosticSeverity.Error, vscode.DiagnosticSeverity.Warning,
                            vscode.DiagnosticSeverity.Information];
        this.diagnostics.set(vscode.Uri.parse(params.uri), params.diagnostics.map((d) => {
            const item = new vscode.Diagnostic(range(d.range), d.message, severities[d.severity] || 2);
            item.source = d.source;
            return item;
        }));
    }

    opened(document) {
        if (document.languageId !== LANGUAGE) return;
        this.notify('textDocument/didOpen', { textDocument: {
            uri: document.uri.toString(), languageId: LANGUAGE, version: document.version, text: document.getText() } });
    }

    changed(document) {
        if (document.languageId !== LANGUAGE) return;
        this.notify('textDocument/didChange', { textDocument: { uri: document.uri.toString(), version: document.version },
                                                contentChanges: [{ text: document.getText() }] });
    }

    closed(document) {
        if (document.languageId === LANGUAGE) this.notify('textDocument/didClose', { textDocument: { uri: document.uri.toString() } });
    }

    at(document, position, extra) {
        return Object.assign({ textDocument: { uri: document.uri.toString() },
                               position: { line: position.line, character: position.character } }, extra || {});
    }

    stop() {
        this.request('shutdown', null).then(() => { this.notify('exit', null); this.child.stdin.end(); });
        this.diagnostics.dispose();
    }
}

function range(r) {
    return new vscode.Range(r.start.line, r.start.character, r.end.line, r.end.character);
}

function location(l) {
    return new vscode.Location(vscode.Uri.parse(l.uri), range(l.range));
}

function providers(server) {
    const selector = { language: LANGUAGE };
    const kinds = { 14: vscode.CompletionItemKind.Keyword, 3: vscode.CompletionItemKind.Function,
                    12: vscode.CompletionItemKind.Value, 6: vscode.CompletionItemKind.Variable,
                    9: vscode.CompletionItemKind.Module };
    const symbolKinds = { 3: vscode.SymbolKind.Namespace, 19: vscode.SymbolKind.Object, 15: vscode.SymbolKind.String };
    return [
        vscode.languages.registerHoverProvider(selector, { provideHover: (doc, pos) =>
            server.request('textDocument/hover', server.at(doc, pos)).then((h) =>
                h ? new vscode.Hover(new vscode.MarkdownString(h.contents.value), range(h.range)) : null) }),
        vscode.languages.registerDefinitionProvider(selector, { provideDefinition: (doc, pos) =>
            server.request('textDocument/definition', server.at(doc, pos)).then((l) => l ? location(l) : null) }),
        vscode.languages.registerReferenceProvider(selector, { provideReferences: (doc, pos, context) =>
            server.request('textDocument/references', server.at(doc, pos, { context }))
                .then((ls) => (ls || []).map(location)) }),
        vscode.languages.registerCompletionItemProvider(selector, { provideCompletionItems: (doc, pos) =>
            server.request('textDocument/completion', server.at(doc, pos)).then((items) => (items || []).map((i) => {
                const item = new vscode.CompletionItem(i.label, kinds[i.kind]);
                item.detail = i.detail;
                return item;
            })) }, ' ', '['),
        vscode.languages.registerDocumentSymbolProvider(selector, { provideDocumentSymbols: (doc) =>
            server.request('textDocument/documentSymbol', { textDocument: { uri: doc.uri.toString() } })
                .then((symbols) => (symbols || []).map((s) => new vscode.DocumentSymbol(
                    s.name, s.detail, symbolKinds[s.kind] || vscode.SymbolKind.Field, range(s.range), range(s.selectionRange)))) }),
    ];
}

// Runs one of the kit's programs on the adventure of the active editor.
function runOnAdventure(label, name, args, matchers) {
    const editor = vscode.window.activeTextEditor;
    const adventure = editor && adventureOf(editor.document);
    if (!adventure) {
        vscode.window.showErrorMessage('No NAME.adv in the folder of the open file.');
        return;
    }
    const execution = new vscode.ProcessExecution(program(name), args(adventure.name, adventure.folder), { cwd: adventure.folder });
    const task = new vscode.Task({ type: 'kqm', command: name }, vscode.TaskScope.Workspace, label, 'kqm', execution, matchers);
    vscode.tasks.executeTask(task);
}

function activate(context) {
    const output = vscode.window.createOutputChannel('K.Q.M.');
    context.subscriptions.push(output);
    context.subscriptions.push(
        vscode.commands.registerCommand('kqm.check', () =>
            runOnAdventure('Check', 'kqm-check', (n) => [n], ['$kqm-check', '$kqm-check-notes'])),
        vscode.commands.registerCommand('kqm.play', () => runOnAdventure('Play', 'kqm', (n) => [n], [])),
        vscode.commands.registerCommand('kqm.runTests', () => runOnAdventure('Run tests', 'kqm-test', (n, folder) =>
            [n].concat(fs.readdirSync(folder).filter((f) => /\.test$/.test(f)).sort()), [])));
    if (!vscode.workspace.getConfiguration('kqm').get('server.enabled')) return;
    const server = new Server(output);
    context.subscriptions.push({ dispose: () => server.stop() });
    context.subscriptions.push(...providers(server));
    vscode.workspace.textDocuments.forEach((d) => server.opened(d));
    context.subscriptions.push(
        vscode.workspace.onDidOpenTextDocument((d) => server.opened(d)),
        vscode.workspace.onDidChangeTextDocument((e) => server.changed(e.document)),
        vscode.workspace.onDidCloseTextDocument((d) => server.closed(d)));
}

function deactivate() {}

module.exports = { activate, deactivate };
