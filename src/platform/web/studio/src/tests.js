// The adventure's kqm-test files run in the page: kqm-test compiled to WebAssembly
// (kqm-test.js, loaded the first time tests run), a fresh instance for each run,
// on the studio's files written into its own file system.
import { asset } from './assets.js';

const ROOT = '/adv';
let loading = null;

function load() {
  if (!loading) {
    loading = new Promise((resolve, reject) => {
      const script = document.createElement('script');
      script.src = asset('kqm-test.js');
      script.onload = () => resolve(window.kqmTests);
      script.onerror = () => reject(new Error('kqm-test.js could not be loaded'));
      document.head.appendChild(script);
    });
  }
  return loading;
}

// Runs the test files against the adventure: { status, output }, the status as
// kqm-test's (0 all passed, 1 a test failed, 2 a test could not be run).
export async function runTests(name, files, tests) {
  const factory = await load();
  const output = [];
  const mod = await factory({ locateFile: (p) => asset(p), print: (t) => output.push(t), printErr: (t) => output.push(t) });
  mod.FS.mkdir(ROOT);
  for (const [path, f] of files) {
    const parts = path.split('/');
    let at = ROOT;
    for (const p of parts.slice(0, -1)) {
      at += '/' + p;
      try { mod.FS.mkdir(at); } catch (e) { /* made for an earlier file */ }
    }
    mod.FS.writeFile(ROOT + '/' + path, f.bytes);
  }
  mod.FS.chdir(ROOT);
  let status;
  try {
    status = mod.callMain([name, ...tests]);
  } catch (e) {
    status = typeof e.status === 'number' ? e.status : 2;
    if (typeof e.status !== 'number') output.push(String(e));
  }
  return { status, output: output.join('\n') };
}
