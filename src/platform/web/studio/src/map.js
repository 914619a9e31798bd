// The map of the adventure's locations: each placed on a grid by the direction of
// the exit that first reaches it from the start (north up, east right, the
// diagonals between; up and down beside), the exits drawn as lines.
const STEP = { 1: [0, -1], 2: [0, 1], 3: [1, 0], 4: [-1, 0], 5: [1, -1], 6: [-1, 1],
               7: [1, -1], 8: [-1, -1], 9: [1, 1], 10: [-1, 1] };
const W = 120, H = 34, GAP_X = 40, GAP_Y = 30;

export function drawMap(box, map) {
  const byNumber = new Map(map.locations.map((l) => [l.n, l]));
  const place = new Map(), taken = new Set();
  const free = (x, y) => !taken.has(x + ',' + y);
  function put(n, x, y) {
    for (let r = 0; !free(x, y); r++) {
      // The nearest free cell, ring by ring.
      const ring = [];
      for (let dx = -r; dx <= r; dx++) for (let dy = -r; dy <= r; dy++) ring.push([x + dx, y + dy]);
      const cell = ring.find(([a, b]) => free(a, b));
      if (cell) { [x, y] = cell; break; }
    }
    place.set(n, [x, y]);
    taken.add(x + ',' + y);
  }
  const queue = [];
  if (byNumber.has(map.start)) { put(map.start, 0, 0); queue.push(map.start); }
  for (;;) {
    while (queue.length) {
      const n = queue.shift();
      const [x, y] = place.get(n);
      for (const [d, to] of byNumber.get(n).exits) {
        if (!byNumber.has(to) || place.has(to)) continue;
        const [dx, dy] = STEP[d] || [1, 0];
        put(to, x + dx, y + dy);
        queue.push(to);
      }
    }
    // Locations no exit from the start reaches: a row of their own below.
    const rest = map.locations.find((l) => !place.has(l.n));
    if (!rest) break;
    put(rest.n, 0, Math.max(...[...place.values()].map((p) => p[1])) + 2);
    queue.push(rest.n);
  }
  const xs = [...place.values()].map((p) => p[0]), ys = [...place.values()].map((p) => p[1]);
  const minX = Math.min(0, ...xs), minY = Math.min(0, ...ys);
  const at = (n) => { const [x, y] = place.get(n); return [(x - minX) * (W + GAP_X) + 10, (y - minY) * (H + GAP_Y) + 10]; };
  const width = (Math.max(0, ...xs) - minX + 1) * (W + GAP_X) + 20, height = (Math.max(0, ...ys) - minY + 1) * (H + GAP_Y) + 20;
  const ns = 'http://www.w3.org/2000/svg';
  const svg = document.createElementNS(ns, 'svg');
  svg.setAttribute('width', width);
  svg.setAttribute('height', height);
  svg.setAttribute('role', 'img');
  svg.setAttribute('aria-label', 'Map of the locations and exits');
  const el = (name, attrs, parent) => {
    const e = document.createElementNS(ns, name);
    for (const k in attrs) e.setAttribute(k, attrs[k]);
    (parent || svg).appendChild(e);
    return e;
  };
  for (const l of map.locations) {
    for (const [, to] of l.exits) {
      if (!place.has(to)) continue;
      const [x1, y1] = at(l.n), [x2, y2] = at(to);
      el('line', { x1: x1 + W / 2, y1: y1 + H / 2, x2: x2 + W / 2, y2: y2 + H / 2, stroke: '#889', 'stroke-width': 1.5 });
    }
  }
  for (const l of map.locations) {
    const [x, y] = at(l.n);
    el('rect', { x, y, width: W, height: H, rx: 4, fill: l.dark ? '#333' : '#446',
                 stroke: l.n === map.start ? '#fc6' : '#99a', 'stroke-width': l.n === map.start ? 2 : 1 });
    const t = el('text', { x: x + 6, y: y + 21 });
    t.textContent = (l.n + ' ' + l.name).slice(0, 20);
    el('title', {}, t).textContent = l.n + ' ' + l.name;
  }
  box.textContent = '';
  box.appendChild(svg);
}
