// The language services compiled to WebAssembly (kqm-studio.js): the language
// server's handler called with one message at a time, over a file system in the
// module's memory that holds the adventure's files under /adv.
import { asset } from './assets.js';

export const ROOT = '/adv';

export async function startServices() {
  // kqm-studio.js is loaded by the page before this bundle and defines kqmServices.
  const mod = await window.kqmServices({ locateFile: (p) => asset(p) });
  mod.FS.mkdir(ROOT);
  let id = 1;
  const listeners = [];

  function send(message) {
    const text = JSON.stringify(Object.assign({ jsonrpc: '2.0' }, message));
    const length = mod.lengthBytesUTF8(text);
    const ptr = mod._malloc(length + 1);
    mod.stringToUTF8(text, ptr, length + 1);
    const out = mod.UTF8ToString(mod._studio_handle(ptr, length));
    mod._free(ptr);
    const replies = out.split('\n').filter((l) => l).map((l) => JSON.parse(l));
    for (const r of replies) if (r.method) listeners.forEach((f) => f(r));
    return replies;
  }

  function request(method, params) {
    const n = id++;
    const replies = send({ id: n, method, params });
    const reply = replies.find((r) => r.id === n);
    return reply ? reply.result : null;
  }

  function mkdirs(path) {
    const parts = path.split('/');
    let at = ROOT;
    for (let i = 0; i < parts.length - 1; i++) {
      at += '/' + parts[i];
      try { mod.FS.mkdir(at); } catch (e) { /* there already */ }
    }
  }

  request('initialize', { processId: null, rootUri: null, capabilities: {} });
  send({ method: 'initialized', params: {} });

  return {
    uri: (path) => 'file://' + ROOT + '/' + path,
    onNotification: (f) => listeners.push(f),
    request,
    notify: (method, params) => send({ method, params }),
    writeFile(path, bytes) { mkdirs(path); mod.FS.writeFile(ROOT + '/' + path, bytes); },
    removeFile(path) { try { mod.FS.unlink(ROOT + '/' + path); } catch (e) { /* gone */ } },
    // The compiled file of the last analysis, null when it has errors.
    compile(name) {
      const path = ROOT + '/' + name + '.kqm';
      const ptr = mod._malloc(path.length * 4 + 1);
      mod.stringToUTF8(path, ptr, path.length * 4 + 1);
      const status = mod._studio_compile(ptr);
      mod._free(ptr);
      if (status !== 0) return null;
      const bytes = mod.FS.readFile(path);
      mod.FS.unlink(path);
      return bytes;
    },
    pictures: () => mod.UTF8ToString(mod._studio_pictures()).split('\n').filter((l) => l),
    map: () => JSON.parse(mod.UTF8ToString(mod._studio_map())),
  };
}
