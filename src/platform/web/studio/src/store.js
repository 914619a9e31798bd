// The project kept in the browser's storage (IndexedDB): every file with its bytes
// and the keys typed into the game, under one record, so a reload finds the
// adventure as it was left.
const DB = 'kqm-studio', STORE = 'project', KEY = 'current';

function open() {
  return new Promise((resolve) => {
    const request = indexedDB.open(DB, 1);
    request.onupgradeneeded = () => request.result.createObjectStore(STORE);
    request.onsuccess = () => resolve(request.result);
    request.onerror = () => resolve(null);
  });
}

export async function loadProject() {
  const db = await open();
  if (!db) return null;
  return new Promise((resolve) => {
    const request = db.transaction(STORE).objectStore(STORE).get(KEY);
    request.onsuccess = () => resolve(request.result || null);
    request.onerror = () => resolve(null);
  });
}

export async function saveProject(project) {
  const db = await open();
  if (!db) return;
  const record = { files: [...project.files].map(([path, f]) => ({ path, bytes: f.bytes })), keys: project.keys };
  db.transaction(STORE, 'readwrite').objectStore(STORE).put(record, KEY);
}
