// The VS Code grammar of editors/vscode, run by the TextMate engine VS Code uses:
// each case names a line of a small source, a piece of it and the scope that
// piece must get; the demo adventure must tokenize with no illegal section and
// with its script keywords, headers and comments in their scopes; the problem
// matchers of the extension must read every line of kqm-check's fixtures.
'use strict';
const fs = require('fs');
const path = require('path');

// The engine comes from npm (the test command runs npm ci here); without it the
// test is skipped, as ctest reads exit status 77.
let vsctm, oniguruma;
try {
  vsctm = require('vscode-textmate');
  oniguruma = require('vscode-oniguruma');
} catch (e) {
  console.log('vscode-textmate is not installed: run npm ci in tests/editors');
  process.exit(77);
}

const root = path.resolve(__dirname, '..', '..');
const grammarPath = path.join(root, 'editors', 'vscode', 'syntaxes', 'adv.tmLanguage.json');

const wasm = fs.readFileSync(require.resolve('vscode-oniguruma/release/onig.wasm')).buffer;
const onigLib = oniguruma.loadWASM(wasm).then(() => ({
  createOnigScanner: (patterns) => new oniguruma.OnigScanner(patterns),
  createOnigString: (s) => new oniguruma.OnigString(s),
}));
const registry = new vsctm.Registry({
  onigLib,
  loadGrammar: async () => vsctm.parseRawGrammar(fs.readFileSync(grammarPath, 'utf8'), grammarPath),
});

// Every line with its tokens: [{text, scopes}].
function tokenize(grammar, lines) {
  let state = vsctm.INITIAL;
  return lines.map((line) => {
    const r = grammar.tokenizeLine(line, state);
    state = r.ruleStack;
    return r.tokens.map((t) => ({ text: line.slice(t.startIndex, t.endIndex), scopes: t.scopes }));
  });
}

// The scopes of the token holding the piece's first character.
function scopesAt(tokens, line, piece) {
  const at = line.indexOf(piece);
  if (at < 0) return null;
  let pos = 0;
  for (const t of tokens) {
    if (at < pos + t.text.length) return t.scopes;
    pos += t.text.length;
  }
  return null;
}

const source = [
  '| A comment line',                              // 0
  '[System]',                                      // 1
  'StatusLine=Score: %score% | trailing comment',  // 2
  '[Locations]',                                   // 3
  '#1,Hall,hall.png,0,2',                          // 4
  'A hall.\\',                                     // 5
  '@more.inc',                                     // 6
  '[Events]',                                      // 7
  'if verb take not carried 3',                    // 8
  'then message 4 set score 10',                   // 9
  'then {',                                        // 10
  'end',                                           // 11
  '[Location]',                                    // 12
  'take the begin of a text 100%%',                // 13
  '[Actions]',                                     // 14
  'if begin',                                      // 15
  'sbegin',                                        // 16
  '[Sysmsg]',                                      // 17
  '#21,Which slot (1-9, Esc cancels)?',            // 18
];

const cases = [
  [0, '| A comment', 'comment.line.bar'],
  [1, '[System]', 'entity.name.section'],
  [2, 'StatusLine', 'variable.other.key'],
  [2, 'score%', 'variable.other.expansion'],
  [2, '| trailing', 'comment.line.bar'],
  [3, '[Locations]', 'entity.name.section'],
  [4, '#', 'punctuation.definition.record'],
  [4, '1', 'constant.numeric.record'],
  [4, ',Hall', 'punctuation.separator.field'],
  [4, '2', 'constant.numeric'],
  [5, '\\', 'constant.character.escape.line-break'],
  [6, '@', 'keyword.control.import'],
  [6, 'more.inc', 'string.unquoted.filename'],
  [7, '[Events]', 'entity.name.section'],
  [8, 'if', 'keyword.control'],
  [8, 'verb', 'keyword.other.condition'],
  [8, 'not', 'keyword.control'],
  [8, 'carried', 'keyword.other.condition'],
  [8, '3', 'constant.numeric'],
  [9, 'then', 'keyword.control'],
  [9, 'message', 'support.function.action'],
  [9, 'set', 'support.function.action'],
  [10, '{', 'punctuation.section.block'],
  [11, 'end', 'punctuation.section.block'],
  [12, '[Location]', 'invalid.illegal.section'],
  [13, 'take', null],                               // outside scripts a word is text
  [13, '%%', 'constant.character.escape.percent'],
  [15, 'begin', 'keyword.other.condition'],         // the start test, not a block
  [16, 'sbegin', 'punctuation.section.block'],
  [18, '21', 'constant.numeric.record'],
  [18, ',Which', 'punctuation.separator.field'],
  [18, ', Esc', null],                              // a comma of the text is text
];

(async () => {
  const grammar = await registry.loadGrammar('source.kqm-adv');
  let failures = 0;
  const tokens = tokenize(grammar, source);
  for (const [n, piece, scope] of cases) {
    const scopes = scopesAt(tokens[n], source[n], piece);
    const ok = scopes && (scope ? scopes.some((s) => s.startsWith(scope))
                                : scopes.length === 1);
    if (!ok) {
      failures++;
      console.log(`FAIL line ${n} '${piece}': wanted ${scope || 'no scope'}, got ${JSON.stringify(scopes)}`);
    }
  }

  const demo = fs.readFileSync(path.join(root, 'examples', 'demo', 'demo.adv'), 'latin1').split(/\r?\n/);
  const demoTokens = tokenize(grammar, demo);
  const seen = new Set();
  demoTokens.forEach((line, n) => line.forEach((t) => {
    for (const s of t.scopes) {
      if (s.startsWith('invalid')) {
        failures++;
        console.log(`FAIL demo.adv:${n + 1}: '${t.text}' is ${s}`);
      }
      seen.add(s.split('.').slice(0, -1).join('.'));
    }
  }));
  for (const want of ['entity.name.section', 'comment.line.bar', 'keyword.control',
                      'keyword.other.condition', 'support.function.action',
                      'constant.numeric.record', 'keyword.control.import', 'variable.other.key']) {
    if (!seen.has(want)) {
      failures++;
      console.log(`FAIL demo.adv has no ${want}`);
    }
  }
  // The problem matchers take every line kqm-check prints, each by one of them,
  // with its place and severity; the one line of a clean run is no problem, and
  // none of them takes it.
  const matchers = JSON.parse(fs.readFileSync(path.join(root, 'editors', 'vscode', 'package.json'),
                                              'utf8')).contributes.problemMatchers;
  const data = path.join(root, 'tests', 'check', 'data');
  for (const name of fs.readdirSync(data).filter((f) => f.endsWith('.expected'))) {
    for (const line of fs.readFileSync(path.join(data, name), 'utf8').split('\n')) {
      if (!line || line.startsWith('exit ')) continue;
      const hits = matchers.map((m) => [m, new RegExp(m.pattern.regexp).exec(line)]).filter(([, r]) => r);
      if (/^[^:]+: clean: /.test(line)) {
        if (hits.length) {
          failures++;
          console.log(`FAIL problem matchers take the clean line of ${name}: ${line}`);
        }
        continue;
      }
      const want = /^(.+?):(\d+):(\d+): (error|warning|note): /.exec(line);
      const ok = hits.length === 1 && want && hits[0][1][hits[0][0].pattern.file] === want[1]
        && hits[0][1][hits[0][0].pattern.line] === want[2]
        && (hits[0][0].pattern.severity ? hits[0][1][hits[0][0].pattern.severity] === want[4]
                                        : want[4] === 'note');
      if (!ok) {
        failures++;
        console.log(`FAIL problem matchers on ${name}: ${line}`);
      }
    }
  }
  console.log(`${cases.length} cases, the demo and the problem matchers: ${failures} failed`);
  process.exit(failures ? 1 : 0);
})();
