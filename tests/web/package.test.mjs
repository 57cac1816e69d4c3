// The packed npm package as a user takes it: installed from its tarball into
// a scratch page's folder, the element imported from node_modules and used.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { copyFileSync, existsSync, mkdirSync, mkdtempSync, readdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { browser, root, serve, until } from './harness.mjs';

const tarball = process.env.TRELVO_WEB_TARBALL ??
  join(root, 'build-web', readdirSync(join(root, 'build-web')).find((f) => /^trelvo-chart-.*\.tgz$/.test(f)) ?? 'missing.tgz');
const scratch = mkdtempSync(join(tmpdir(), 'trelvo-package-'));
let server;
let chromium;

before(async () => {
  writeFileSync(join(scratch, 'package.json'), JSON.stringify({ name: 'scratch-page', private: true, type: 'module' }));
  execFileSync('npm', ['install', '--no-audit', '--no-fund', '--offline', tarball], { cwd: scratch, stdio: 'pipe' });
  writeFileSync(join(scratch, 'index.html'), `<!doctype html>
<meta charset="utf-8">
<script type="module" src="./node_modules/trelvo-chart/trelvo-chart.js"></script>
<trelvo-chart id="chart" angle1="-50" style="width: 320px; height: 240px"></trelvo-chart>
<script type="module">
  await customElements.whenDefined('trelvo-chart');
  const chart = document.getElementById('chart');
  chart.AddLine3D(0, 0, 0, 5, 5, 5, 3, 0x00AA00);
  window.ready = true;
</script>`);
  server = await serve({ '/': scratch });
  chromium = await browser();
});

after(async () => {
  await chromium?.close();
  await server?.close();
  rmSync(scratch, { recursive: true, force: true });
});

test('the tarball installs with its module, its .wasm beside it and its type declarations', () => {
  const installed = join(scratch, 'node_modules/trelvo-chart');
  const manifest = JSON.parse(readFileSync(join(installed, 'package.json'), 'utf8'));
  assert.equal(manifest.type, 'module');
  for (const file of [manifest.exports['.'].default, manifest.exports['.'].types, manifest.exports['./trelvo-web.wasm']])
    assert.ok(existsSync(join(installed, file)), file);
  const types = readFileSync(join(installed, manifest.types), 'utf8');
  assert.match(types, /AddPoint3D\(x1: number, y1: number, z1: number, width: number, color: number\): boolean;/);
  assert.match(types, /"trelvo-chart": TrelvoChart;/);
  assert.equal((types.match(/Detail \{/g) ?? []).length, 16);
});

test('a TypeScript page type-checks against the package\'s declarations, and they catch misuse', () => {
  writeFileSync(join(scratch, 'tsconfig.json'), JSON.stringify({
    compilerOptions: { target: 'es2022', module: 'esnext', moduleResolution: 'bundler', lib: ['es2022', 'dom'],
      strict: true, noEmit: true },
    files: ['page.ts'],
  }));
  writeFileSync(join(scratch, 'page.ts'), `import { FS, TrelvoError } from 'trelvo-chart';
const chart = document.querySelector('trelvo-chart')!; // the tag names the element's class
const added: boolean = chart.AddPoint3D(1, 2, 3, 4, 5);
chart.angle1 = -50;
chart.LoadFigure('/figure.txt');
chart.addEventListener('PointSelected', (e) => { e.detail.z = e.detail.x + 1; });
chart.addEventListener('KeyPress', (e) => { e.detail.KeyAscii = 0; });
try { chart.SaveFigure('/f.txt'); } catch (e) { if (e instanceof TrelvoError) console.log(e.number, e.source); }
FS.writeFile('/f.txt', 'x');
// @ts-expect-error hwnd is read-only
chart.hwnd = 5;
// @ts-expect-error a coordinate is a number
chart.AddPoint3D('1', 2, 3, 4, 5);
// @ts-expect-error AddPoint3D has no optional parameters
chart.AddPoint3D(1, 2, 3);
console.log(added);
`);
  const tsc = join(import.meta.dirname, 'node_modules/typescript/bin/tsc');
  try {
    execFileSync(process.execPath, [tsc, '-p', scratch], { encoding: 'utf8' });
  } catch (e) {
    assert.fail(`tsc: ${e.stdout}${e.stderr}`);
  }
});

test('a page that installed the package shows the chart and runs its members', async () => {
  const page = await chromium.context.newPage();
  await page.goto(`${server.url}/index.html`);
  await until(page, () => window.ready === true);
  const state = await page.evaluate(() => {
    const c = document.getElementById('chart');
    const canvas = c.shadowRoot.querySelector('canvas');
    const d = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
    let green = 0;
    for (let i = 0; i < d.length; i += 4) if (d[i] === 0 && d[i + 1] === 0xAA && d[i + 2] === 0) ++green;
    return { angle1: c.angle1, green, size: [canvas.width, canvas.height] };
  });
  assert.equal(state.angle1, -50);
  assert.ok(state.green > 10, 'the segment is not on the canvas');
  assert.deepEqual(state.size, [320, 240]);
});

test('the README\'s page runs as it stands: the figure of src, the segment added once it is shown, the error caught', async () => {
  const readme = readFileSync(join(root, 'README.md'), 'utf8');
  const example = readme.match(/\n```html\n([\s\S]*?)```\n/);
  assert.ok(example, 'no HTML example in the README');
  writeFileSync(join(scratch, 'readme.html'), `<!doctype html>\n<meta charset="utf-8">\n<link rel="icon" href="data:,">\n${example[1]}`);
  const src = example[1].match(/src="(figures\/[^"]+)"/);
  assert.ok(src, 'the example shows no figure file of its own folder');
  mkdirSync(join(scratch, 'figures'), { recursive: true });
  copyFileSync(join(root, 'samples/house.txt'), join(scratch, src[1]));

  const page = await chromium.context.newPage();
  const logged = [];
  const failures = [];
  page.on('console', (m) => (m.type() === 'log' ? logged : failures).push(m.text()));
  page.on('pageerror', (e) => failures.push(e.message));
  await page.goto(`${server.url}/readme.html`);
  await page.evaluate(async () => {
    window.FS = (await import('./node_modules/trelvo-chart/trelvo-chart.js')).FS;
  });
  const figure = () => {
    document.getElementById('chart').SaveFigure('/readme.txt');
    return new TextDecoder().decode(window.FS.readFile('/readme.txt')).split('\r\n');
  };
  // The house's 10 points and 15 segments, then the segment's two ends and the segment.
  await until(page, `(${figure})()[1] === '12'`).catch((e) => assert.fail(`${e.message}; the page: ${failures.join('; ')}`));
  const lines = await page.evaluate(figure);
  assert.deepEqual([lines[1], lines[12], lines[13], lines[14], lines[30]], ['12', '0,0,0,1,255', '5,5,5,1,255', '16', '11,12,2,255']);
  assert.equal(failures.join('\n'), '');
  assert.equal(logged.length, 1);
  assert.match(logged[0], /^76 SaveFigure: .*\/no\/such\/folder\/f\.txt.* Trelvo\.Trelvoctl$/);
});
