// The viewer on the web: a page around one <trelvo-chart>. The figure is
// shown as two tables to edit; the chart follows each edit and the tables
// follow the chart (drags, Delete, keys, files).
import { FS } from './pkg/trelvo-chart.js';

const chart = document.getElementById('chart');
const status = document.getElementById('status');
const problem = document.getElementById('problem');
const pointRows = document.querySelector('#points tbody');
const segmentRows = document.querySelector('#segments tbody');
const WORK = '/viewer-figure.txt';

let figure = { ranges: [-10, 10, -10, 10, -10, 10], points: [], segments: [] };

// The control's colours are 0x00BBGGRR; an <input type=color> is #RRGGBB.
const toHex = (c) => '#' + [c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF].map((v) => v.toString(16).padStart(2, '0')).join('');
const fromHex = (h) => {
  const v = parseInt(h.slice(1), 16);
  return ((v & 0xFF) << 16) | (v & 0xFF00) | ((v >> 16) & 0xFF);
};

// The figure as the chart holds it, read through its own figure file.
function readFigure() {
  chart.SaveFigure(WORK);
  const fields = new TextDecoder().decode(FS.readFile(WORK)).split(/[\s,]+/).filter(Boolean).map(Number);
  FS.unlink(WORK);
  let i = 0;
  const next = (n) => fields.slice(i, (i += n));
  const ranges = next(6);
  const points = Array.from({ length: next(1)[0] }, () => next(5)).map(([x, y, z, width, color]) => ({ x, y, z, width, color }));
  const segments = Array.from({ length: next(1)[0] }, () => next(4)).map(([p1, p2, width, color]) => ({ p1, p2, width, color }));
  return { ranges, points, segments };
}

function say(text) {
  problem.textContent = text ?? '';
}

// The chart shows the tables' figure: cleared and built again, then drawn.
function showTables() {
  chart.ClearAll3D();
  const refused = [];
  for (const p of figure.points) if (!chart.AddPoint3D(p.x, p.y, p.z, p.width, p.color)) refused.push('a point');
  for (const s of figure.segments)
    if (!chart.AddLine3DbyPoints(s.p1, s.p2, s.width, s.color)) refused.push(`the segment ${s.p1}–${s.p2}`);
  chart.Show3D(true);
  say(refused.length ? `The chart refused ${refused.join(', ')} (16 points and 16 segments at most, ends among the points).` : '');
}

function cell(value, onChange, { type = 'number', step = 'any', cls = '' } = {}) {
  const td = document.createElement('td');
  const input = document.createElement('input');
  input.type = type;
  if (type === 'number') input.step = step;
  if (cls) input.className = cls;
  input.value = value;
  input.addEventListener('change', () => onChange(input.value));
  td.append(input);
  return td;
}

function removeButton(onClick) {
  const td = document.createElement('td');
  const b = document.createElement('button');
  b.textContent = '×';
  b.title = 'Remove';
  b.addEventListener('click', onClick);
  td.append(b);
  return td;
}

function showFigure() {
  pointRows.replaceChildren(...figure.points.map((p, i) => {
    const tr = document.createElement('tr');
    const set = (key, convert) => (v) => {
      p[key] = convert(v);
      showTables();
    };
    tr.append(Object.assign(document.createElement('td'), { textContent: i + 1 }),
      cell(p.x, set('x', Number)), cell(p.y, set('y', Number)), cell(p.z, set('z', Number)),
      cell(p.width, set('width', (v) => Math.round(Number(v))), { step: 1, cls: 'small' }),
      cell(toHex(p.color), set('color', fromHex), { type: 'color' }),
      removeButton(() => {
        // A point goes with its segments; the later points move up one.
        const n = i + 1;
        figure.points.splice(i, 1);
        figure.segments = figure.segments.filter((s) => s.p1 !== n && s.p2 !== n)
          .map((s) => ({ ...s, p1: s.p1 > n ? s.p1 - 1 : s.p1, p2: s.p2 > n ? s.p2 - 1 : s.p2 }));
        showTables();
        showFigure();
      }));
    return tr;
  }));
  segmentRows.replaceChildren(...figure.segments.map((s, i) => {
    const tr = document.createElement('tr');
    const set = (key, convert) => (v) => {
      s[key] = convert(v);
      showTables();
    };
    const whole = (v) => Math.round(Number(v));
    tr.append(Object.assign(document.createElement('td'), { textContent: i + 1 }),
      cell(s.p1, set('p1', whole), { step: 1, cls: 'small' }), cell(s.p2, set('p2', whole), { step: 1, cls: 'small' }),
      cell(s.width, set('width', whole), { step: 1, cls: 'small' }),
      cell(toHex(s.color), set('color', fromHex), { type: 'color' }),
      removeButton(() => {
        figure.segments.splice(i, 1);
        showTables();
        showFigure();
      }));
    return tr;
  }));
}

// The tables follow the chart after what the user did on it; a removal's
// table shrinks at the control's next timer tick, so they look again then.
let pending = false;
function follow() {
  if (pending) return;
  pending = true;
  setTimeout(() => {
    pending = false;
    figure = readFigure();
    showFigure();
    syncSwitches();
  }, 5);
}
for (const name of ['MouseUp', 'KeyUp', 'DblClick']) chart.addEventListener(name, follow);
chart.addEventListener('load', follow);

chart.addEventListener('PointSelected', (e) => {
  const { x, y, z } = e.detail;
  status.textContent = `point (${x}, ${y}, ${z})`;
});
chart.addEventListener('LineSelected', (e) => {
  const d = e.detail;
  status.textContent = `segment (${d.x1}, ${d.y1}, ${d.z1}) – (${d.x2}, ${d.y2}, ${d.z2})`;
});
chart.addEventListener('error', (e) => say(e.detail.message));

const switches = document.querySelectorAll('.switches input[data-property]');
function syncSwitches() {
  for (const box of switches) box.checked = chart[box.dataset.property];
}
for (const box of switches) box.addEventListener('change', () => (chart[box.dataset.property] = box.checked));

async function openFile(append) {
  const path = await chart.pickFile('.txt,text/plain');
  if (!path) return;
  if (!append) chart.ClearAll3D();
  const report = chart.loadFigureReport(path, !append);
  FS.unlink(path);
  say(report ? `${path.split('/').pop()}: ${report}` : '');
  follow();
}

function downloadBytes(bytes, name, type) {
  const a = document.createElement('a');
  a.href = URL.createObjectURL(new Blob([bytes], { type }));
  a.download = name;
  a.click();
  setTimeout(() => URL.revokeObjectURL(a.href), 60000);
}

document.getElementById('new').addEventListener('click', () => {
  figure = { ...figure, points: [], segments: [] };
  showTables();
  showFigure();
});
document.getElementById('open').addEventListener('click', () => openFile(false));
document.getElementById('append').addEventListener('click', () => openFile(true));
document.getElementById('save').addEventListener('click', () => {
  chart.SaveFigure(WORK);
  chart.download(WORK, 'figure.txt');
});
document.getElementById('png').addEventListener('click', () => {
  chart.shadowRoot.querySelector('canvas').toBlob((blob) => downloadBytes(blob, 'chart.png', 'image/png'), 'image/png');
});
document.getElementById('svg').addEventListener('click', () => downloadBytes(chart.svg(), 'chart.svg', 'image/svg+xml'));
document.getElementById('print').addEventListener('click', () => chart.PrintImage());
document.getElementById('reset').addEventListener('click', () => {
  chart.resetView();
});
document.getElementById('sample').addEventListener('change', (e) => {
  if (e.target.value) chart.setAttribute('src', `samples/${e.target.value}.txt`);
});
document.getElementById('add-point').addEventListener('click', () => {
  figure.points.push({ x: 0, y: 0, z: 0, width: 5, color: 0x0000FF });
  showTables();
  showFigure();
});
document.getElementById('add-segment').addEventListener('click', () => {
  figure.segments.push({ p1: 1, p2: Math.min(2, figure.points.length), width: 1, color: 0 });
  showTables();
  showFigure();
});

chart.setAttribute('src', 'samples/house.txt');
syncSwitches();
