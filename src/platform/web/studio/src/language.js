// Highlighting of adventure sources for the editor: section headers, record
// headers, comments, include lines, the script words of [Events] and [Actions],
// %var% expansions and backslash line breaks, by a line tokenizer.
import { StreamLanguage } from '@codemirror/language';

const conditions = 'begin verb noun noun2 noun3 anynoun move at exist isin carried worn owned here present dark eq gt lt free random continued'.split(' ');
const actions = 'create destroy get wear put moveall swap go at exit subst light message sysmsg show pause quit set reset add sub mchoiche bchoiche redesc cls halt continue break'.split(' ');
const openers = 'if or and while then do not begin end fbegin sbegin'.split(' ');
const words = new Set([...conditions, ...actions]);

export const adventureLanguage = StreamLanguage.define({
  name: 'kqm-adv',
  startState: () => ({ script: false }),
  token(stream, state) {
    if (stream.sol()) {
      if (stream.match(/^\[[A-Za-z]+\]/)) {
        state.script = /^\[(events|actions)\]$/i.test(stream.current());
        return 'heading';
      }
      if (stream.match(/^@[^|]*/)) return 'meta';
      if (stream.match(/^#-?\d+/)) return 'labelName';
    }
    if (stream.match(/^\|.*/)) return 'comment';
    if (stream.match(/^%[A-Za-z0-9_]+%/)) return 'variableName';
    if (stream.match(/^\\/)) return 'escape';
    if (state.script) {
      if (stream.match(/^[{}][/+]?/)) return 'brace';
      if (stream.match(/^-?\d+/)) return 'number';
      const m = stream.match(/^[^\s|]+/);
      if (m) {
        const w = m[0].toLowerCase();
        if (openers.includes(w)) return 'controlKeyword';
        if (words.has(w)) return 'keyword';
        return 'variableName';
      }
    }
    stream.next();
    return null;
  },
});
