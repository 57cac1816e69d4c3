// The viewer on the web (web/): the figure as tables that the chart
// follows and that follow the chart, and the SVG export.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { browser, packageDir, root, serve, until } from './harness.mjs';

let server;
let chromium;
let page;

before(async () => {
  server = await serve({ '/pkg/': packageDir, '/samples/': join(root, 'samples'), '/': join(root, 'web') });
  chromium = await browser({ viewport: { width: 1200, height: 900 } });
  page = await chromium.context.newPage();
  page.on('pageerror', (e) => console.error('page error:', e.message));
  await page.goto(`${server.url}/index.html`);
  await until(page, () => document.querySelectorAll('#points tbody tr').length > 0);
});

after(async () => {
  await chromium?.close();
  await server?.close();
});

const rows = () => page.evaluate(() => [document.querySelectorAll('#points tbody tr').length,
  document.querySelectorAll('#segments tbody tr').length]);

test('the page shows the sample\'s points and segments as tables, and the keys', async () => {
  const house = readFileSync(join(root, 'samples/house.txt'), 'latin1').split(/\r?\n/);
  const points = Number(house[1]);
  assert.deepEqual(await rows(), [points, Number(house[2 + points])]);
  assert.ok((await page.locator('.keys dt').count()) >= 10);
});

test('an edit in a table moves the point on the chart, and a Delete on the chart shortens the table', async () => {
  const first = page.locator('#points tbody tr').first();
  await first.locator('input').first().fill('-9');
  await first.locator('input').first().press('Tab');
  // A colour of its own, so that the test finds the point on the canvas.
  await first.locator('input[type=color]').evaluate((input) => {
    input.value = '#123456';
    input.dispatchEvent(new Event('change'));
  });
  const saved = await page.evaluate(async () => {
    const { FS } = await import('/pkg/trelvo-chart.js');
    document.getElementById('chart').SaveFigure('/check.txt');
    return new TextDecoder().decode(FS.readFile('/check.txt')).split('\r\n')[2];
  });
  assert.equal(saved, '-9,-4,0,3,5649426'); // 0x00BBGGRR of #123456
  const [points] = await rows();
  const at = await page.evaluate(() => {
    const canvas = document.getElementById('chart').shadowRoot.querySelector('canvas');
    const { data, width } = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height);
    const r = canvas.getBoundingClientRect();
    for (let i = 0; i < data.length; i += 4)
      if (data[i] === 0x12 && data[i + 1] === 0x34 && data[i + 2] === 0x56)
        return { x: r.left + (i / 4) % width + 1.5, y: r.top + Math.floor(i / 4 / width) + 1.5 };
    return null;
  });
  assert.ok(at, 'the point is not on the canvas');
  await page.mouse.move(at.x, at.y);
  await until(page, () => document.getElementById('status').textContent.startsWith('point (-9, -4, 0)'));
  await page.keyboard.press('Delete');
  await until(page, (n) => document.querySelectorAll('#points tbody tr').length === n - 1, points);
});

test('the SVG export is a document of the chart\'s own lines and text', async () => {
  const svg = await page.evaluate(() => document.getElementById('chart').svg());
  const shape = await page.evaluate((text) => {
    const doc = new DOMParser().parseFromString(text, 'image/svg+xml');
    return { error: doc.querySelector('parsererror') !== null, lines: doc.querySelectorAll('line').length,
      texts: Array.from(doc.querySelectorAll('text'), (t) => t.textContent) };
  }, svg);
  assert.equal(shape.error, false);
  assert.ok(shape.lines > 12, `${shape.lines} lines`);
  assert.deepEqual(shape.texts.sort(), [' x', ' y', ' z']); // as the control prints them
});
