// <trelvo-chart> beside three.js (npm, pinned in this folder's lock file) in
// one headless Chromium: Show3D against a memset in WebAssembly, the whole
// visible frame, the time from navigation to the first drawn chart, and the
// gzip size of what each page downloads. Run by scripts/bench-web.sh:
//   node bench/web/run.mjs PACKAGE_FOLDER BENCH_MODULE_FOLDER
import { execFileSync } from 'node:child_process';
import { readFileSync } from 'node:fs';
import { basename, join, resolve } from 'node:path';
import { gzipSync } from 'node:zlib';
import { browser, findChromium, serve, until } from '../../tests/web/harness.mjs';

const here = import.meta.dirname;
const [packageDir, benchModuleDir] = process.argv.slice(2).map((p) => resolve(p));
let served = [];
const server = await serve({
  '/pkg/': packageDir, '/bench-module/': benchModuleDir, '/pages/': join(here, 'pages'),
  '/three/': join(here, 'node_modules/three/build'),
}, (file) => served.push(file));
// three.js draws with WebGL; with no GPU, Chromium's software WebGL does it.
const chromium = await browser({ args: ['--enable-unsafe-swiftshader', '--use-angle=swiftshader'] });
const median = (v) => v.slice().sort((a, b) => a - b)[v.length >> 1];
const page = await chromium.context.newPage();

async function open(path) {
  await page.goto(`${server.url}/pages/${path}`);
  await until(page, () => window.ready === true, undefined, 120000);
}

await open('show.html');
await page.evaluate(() => window.run(5)); // warm-up: the module's code compiled and tiered up
const show = await page.evaluate(() => window.run(60));

await open('frame.html');
await page.evaluate(() => window.run(3, 10));
const frame = await page.evaluate(() => window.run(30, 60)); // 60 frames a round: the clock ticks in 0.1 ms

// First frames: navigations in turn, each page fetched whole (no-store).
const first = { trelvo: [], three: [], ratios: [] };
const downloads = {};
for (let i = 0; i < 12; ++i) {
  const t = {};
  for (const side of ['trelvo', 'three']) {
    served = [];
    await page.goto(`${server.url}/pages/first-${side}.html`);
    await until(page, () => window.firstFrame !== undefined, undefined, 120000);
    t[side] = await page.evaluate(() => window.firstFrame);
    downloads[side] = served.slice();
  }
  if (i < 2) continue; // warm-up navigations
  first.trelvo.push(t.trelvo);
  first.three.push(t.three);
  first.ratios.push(t.trelvo / t.three);
}

const size = (files) => files.reduce((s, f) => {
  const bytes = readFileSync(f);
  return { raw: s.raw + bytes.length, gzip: s.gzip + gzipSync(bytes, { level: 9 }).length };
}, { raw: 0, gzip: 0 });
// Of the pages' downloads, the part each library brings (not the shared scene script or the page).
const library = (side) => downloads[side].filter((f) => !/\/pages\//.test(f));
const sizes = { trelvo: size(library('trelvo')), three: size(library('three')) };

const version = execFileSync(findChromium(), ['--version'], { encoding: 'utf8' }).trim();
const kb = (n) => (n / 1024).toFixed(1);
console.log(`Browser: ${version}; three.js ${JSON.parse(readFileSync(join(here, 'node_modules/three/package.json'))).version}`);
console.log(`| measure | trelvo-chart | three.js | ratio |`);
console.log(`|---|---|---|---|`);
console.log(`| Show3D, turning, 640x480 (µs) / memset of the image (µs) | ${show.show_us.toFixed(1)} | memset ${show.memset_us.toFixed(1)} | x_memset ${show.x_memset.toFixed(2)} |`);
console.log(`| visible frame, turning, 640x480 (µs) | ${frame.trelvo_us.toFixed(1)} | ${frame.three_us.toFixed(1)} | ${frame.x_three.toFixed(2)} |`);
console.log(`| navigation to the first drawn chart (ms) | ${median(first.trelvo).toFixed(1)} | ${median(first.three).toFixed(1)} | ${median(first.ratios).toFixed(2)} |`);
console.log(`| download, gzip (KiB) | ${kb(sizes.trelvo.gzip)} | ${kb(sizes.three.gzip)} | ${(sizes.trelvo.gzip / sizes.three.gzip).toFixed(2)} |`);
console.log(`| download, as served (KiB) | ${kb(sizes.trelvo.raw)} | ${kb(sizes.three.raw)} | ${(sizes.trelvo.raw / sizes.three.raw).toFixed(2)} |`);
console.log(`files: trelvo ${library('trelvo').map((f) => basename(f)).join(', ')}; three ${library('three').map((f) => basename(f)).join(', ')}`);
await chromium.close();
await server.close();
