// <trelvo-chart> in Chromium: members, errors, files, pixels against
// `trelvo render`, attributes, printing and real input.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { copyFileSync, existsSync, mkdirSync, mkdtempSync, readdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { browser, packageDir, root, serve, until } from './harness.mjs';

const renderer = process.env.TRELVO_RENDER ?? join(root, 'build/app/trelvo');
const outputDir = join(root, 'build-web/test-output');
const scratch = mkdtempSync(join(tmpdir(), 'trelvo-web-test-'));

let server;
let chromium;
let page;

before(async () => {
  server = await serve({ '/pkg/': packageDir, '/pages/': join(root, 'tests/web/pages'), '/samples/': join(root, 'samples'),
    '/data/': join(root, 'tests/data'), '/scratch/': scratch });
  chromium = await browser();
});

after(async () => {
  await chromium?.close();
  await server?.close();
  rmSync(scratch, { recursive: true, force: true });
});

// A fresh page with one chart of 400 x 300 CSS pixels, `attributes` on it.
async function freshPage(attributes = '') {
  page?.close();
  page = await chromium.context.newPage();
  page.on('pageerror', (e) => console.error('page error:', e.message));
  await page.goto(`${server.url}/pages/chart.html${attributes ? '?attributes=' + encodeURIComponent(attributes) : ''}`);
  await until(page, () => window.ready === true);
  return page;
}

// What a call throws, as plain data (null when it throws nothing).
const failureOf = (script) =>
  page.evaluate((s) => {
    try {
      new Function('c', s)(window.chart);
      return null;
    } catch (e) {
      return { name: e.name, number: e.number, description: e.description, source: e.source };
    }
  }, script);

// The canvas's pixels as RGBA bytes.
const canvasPixels = () =>
  page.evaluate(() => {
    const canvas = window.chart.shadowRoot.querySelector('canvas');
    const data = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
    return { width: canvas.width, height: canvas.height, rgba: Array.from(data) };
  });

// A picture at `url`, decoded by the browser of page `p`: RGBA bytes.
const decoded = (url, p = page) =>
  p.evaluate(async (url) => {
    const img = new Image();
    img.src = url;
    await img.decode();
    const c = new OffscreenCanvas(img.width, img.height);
    const ctx = c.getContext('2d');
    ctx.drawImage(img, 0, 0);
    return { width: img.width, height: img.height, rgba: Array.from(ctx.getImageData(0, 0, img.width, img.height).data) };
  }, url);

// `trelvo render` of a figure, decoded by the browser: RGBA bytes.
async function rendered(figure, args) {
  assert.ok(existsSync(renderer), `the native build's renderer is needed: ${renderer}`);
  const name = `render-${Math.random().toString(36).slice(2)}.png`;
  execFileSync(renderer, ['render', figure, '-o', join(scratch, name), ...args]);
  return decoded(`${server.url}/scratch/${name}`);
}

// Equal pixels, or a failure that leaves both pictures beside the test output.
async function assertSamePixels(actual, expected, what) {
  assert.equal(`${actual.width}x${actual.height}`, `${expected.width}x${expected.height}`, `${what}: size`);
  let differing = 0;
  let first = -1;
  for (let i = 0; i < actual.rgba.length; i += 4)
    if (actual.rgba[i] !== expected.rgba[i] || actual.rgba[i + 1] !== expected.rgba[i + 1] || actual.rgba[i + 2] !== expected.rgba[i + 2]) {
      if (first < 0) first = i / 4;
      ++differing;
    }
  if (differing === 0) return;
  mkdirSync(outputDir, { recursive: true });
  for (const [suffix, picture] of [['actual', actual], ['expected', expected]]) {
    const url = await page.evaluate(({ width, height, rgba }) => {
      const c = document.createElement('canvas');
      c.width = width;
      c.height = height;
      c.getContext('2d').putImageData(new ImageData(new Uint8ClampedArray(rgba), width, height), 0, 0);
      return c.toDataURL('image/png');
    }, picture);
    writeFileSync(join(outputDir, `${what}-${suffix}.png`), Buffer.from(url.split(',')[1], 'base64'));
  }
  assert.fail(`${what}: ${differing} pixels differ, the first at (${first % actual.width}, ${Math.floor(first / actual.width)}); see ${outputDir}`);
}

// Where the canvas shows a colour (0xRRGGBB), in page pixels.
const where = (rgb) => page.evaluate((rgb) => window.find(rgb), rgb);

const savedFigure = () =>
  page.evaluate(() => {
    window.chart.SaveFigure('/saved.txt');
    return new TextDecoder().decode(window.FS.readFile('/saved.txt'));
  });

describe('members', () => {
  test('the 65 slots are properties and methods of the element, with the control\'s names', async () => {
    await freshPage();
    const names = await page.evaluate(async () => {
      const { members, slots } = await import('/pkg/members.js');
      const proto = Object.getPrototypeOf(window.chart);
      return { slots, missing: members.filter((m) => !Object.getOwnPropertyDescriptor(proto, m.name)).map((m) => m.name) };
    });
    assert.equal(names.slots, 65);
    assert.deepEqual(names.missing, []);
    const values = await page.evaluate(() => {
      const c = window.chart;
      c.Xmin = '-20'; // a string converts as the control's interface converts it
      c.isPerspective = -1;
      return [c.Xmin, c.isPerspective, c.angle1, c.BorderStyle, typeof c.hwnd, c.AddPoint3D(1, 2, 3, 4, 255),
        c.AddLine3DbyPoints(1, 7, 1, 0)];
    });
    assert.deepEqual(values, [-20, true, -35, 1, 'number', true, false]);
  });

  test('a failing call throws the classic number, the description and the source', async () => {
    await freshPage();
    const cases = [
      ['c.SaveFigure("/no/such/folder/f.txt")', 76, /Path not found|No such file/],
      ['c.angle1 = "abc"', 13, /abc/],
      ['c.hwnd = 5', 438, /./],
      ['c.NoSuchMember()', null, null], // not a member: JavaScript's own TypeError
      ['c.AddPoint3D(1, 2)', 449, /./],
      ['c.Zoom(1, 2)', 450, /./],
      ['c.BorderStyle = 7', 380, /./],
      ['c.Zoom(1e308); c.Zoom(1e308)', 6, /overflow/],
    ];
    for (const [script, number, description] of cases) {
      const failure = await failureOf(script);
      if (number === null) {
        assert.ok(failure === null || failure.name === 'TypeError', `${script}: ${JSON.stringify(failure)}`);
        continue;
      }
      assert.ok(failure, `${script} threw nothing`);
      assert.equal(failure.name, 'TrelvoError', script);
      assert.equal(failure.number, number, `${script}: ${failure.description}`);
      assert.match(failure.description, description, script);
      assert.equal(failure.source, 'Trelvo.Trelvoctl', script);
    }
    // The element keeps working.
    assert.equal(await page.evaluate(() => window.chart.AddPoint3D(0, 0, 0, 3, 0)), true);
  });

  test('the figure saved after the scripts\' calls is the Linux build\'s, byte for byte', async () => {
    await freshPage();
    const calls = readFileSync(join(root, 'tests/data/script-calls/figure-calls.txt'), 'latin1')
      .split('\n').map((l) => l.trim()).filter((l) => l && !l.startsWith("'"));
    const bytes = await page.evaluate((calls) => {
      const c = window.chart;
      for (const line of calls) {
        const m = /^c\.(\w+)\s*(=)?\s*(.*)$/.exec(line);
        const args = m[3] ? m[3].split(',').map((a) => (a.trim() === 'True' ? true : a.trim() === 'False' ? false : Number(a))) : [];
        if (m[2]) c[m[1]] = args[0];
        else c[m[1]](...args);
      }
      c.SaveFigure('/calls.txt');
      return Array.from(window.FS.readFile('/calls.txt'));
    }, calls);
    const expected = readFileSync(join(root, 'tests/data/script-calls/figure-calls.expected.txt'));
    assert.deepEqual(Buffer.from(bytes), expected);
  });
});

describe('pixels', () => {
  for (const [what, setup, args] of [
    ['house', '', []],
    ['house-axis-names', 'c.show3DaxesNames = true;', ['--axis-names']],
    ['cube-turned', 'c.angle1 = -50; c.isPerspective = true;', ['--angle1', '-50', '--perspective']],
  ]) {
    test(`the canvas shows what trelvo render draws: ${what}`, async () => {
      await freshPage();
      const figure = what.startsWith('cube') ? 'cube' : 'house';
      await page.evaluate(async ([figure, setup]) => {
        const c = window.chart;
        await window.loadSample(figure);
        new Function('c', setup)(c);
        c.Show3D(true);
      }, [figure, setup]);
      await assertSamePixels(await canvasPixels(),
        await rendered(join(root, `samples/${figure}.txt`), ['--size', '400x300', '--border', ...args]), what);
    });
  }

  test('on a high-density display the canvas has a pixel for each device pixel, shown as it is', async () => {
    const sharp = await browser({ deviceScaleFactor: 2 });
    try {
      const p = await sharp.context.newPage();
      await p.goto(`${server.url}/pages/chart.html`);
      await until(p, () => window.ready === true);
      const shown = await p.evaluate(async () => {
        const c = window.chart;
        await window.loadSample('house');
        const canvas = c.shadowRoot.querySelector('canvas');
        const r = canvas.getBoundingClientRect();
        return { size: [canvas.width, canvas.height, r.width, r.height],
          rgba: Array.from(canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data) };
      });
      assert.deepEqual(shown.size, [800, 600, 400, 300]);
      // What the screen shows, device pixel for device pixel, is the chart's own pixels.
      const png = await p.locator('trelvo-chart').screenshot({ scale: 'device' });
      const screen = await decoded(`data:image/png;base64,${png.toString('base64')}`, p);
      const previous = page;
      page = p;
      try {
        await assertSamePixels(screen, { width: 800, height: 600, rgba: shown.rgba }, 'high-density');
      } finally {
        page = previous;
      }
    } finally {
      await sharp.close();
    }
  });
});

describe('input', () => {
  // Two points on an empty frame, in colours nothing else has; their page pixels.
  const P1 = 0x204080; // 0x00BBGGRR 0x804020
  const P2 = 0x208040; // 0x00BBGGRR 0x408020
  async function twoPoints(attributes = '') {
    await freshPage(attributes);
    await page.evaluate(() => {
      const c = window.chart;
      c.AddPoint3D(-5, 0, 0, 7, 0x804020);
      c.AddPoint3D(5, 5, 0, 7, 0x408020);
      window.seen = [];
      for (const name of ['PointSelected', 'LineSelected', 'MouseDown', 'MouseUp', 'Click', 'KeyDown', 'KeyPress'])
        c.addEventListener(name, (e) => window.seen.push([name, { ...e.detail }]));
    });
    return { p1: await where(P1), p2: await where(P2) };
  }

  test('hovering a point reports it and marks it; a handler\'s write to z moves it at once', async () => {
    const { p1 } = await twoPoints();
    assert.ok(p1.count > 0);
    const before = await canvasPixels();
    await page.evaluate(() => {
      window.chart.addEventListener('PointSelected', (e) => {
        e.detail.z = 7;
        window.chart.SaveFigure('/inside.txt'); // the move is there while the handler still runs
        window.inside = new TextDecoder().decode(window.FS.readFile('/inside.txt'));
      }, { once: true });
    });
    await page.mouse.move(p1.x + 1, p1.y);
    await until(page, () => window.seen.some(([n]) => n === 'PointSelected'));
    const selected = await page.evaluate(() => window.seen.find(([n]) => n === 'PointSelected')[1]);
    assert.deepEqual(selected, { x: -5, y: 0, z: 0, width: 7, color: 0x804020 });
    assert.match(await page.evaluate(() => window.inside), /\r\n-5,0,7,7,8405024\r\n/);
    assert.match(await savedFigure(), /\r\n-5,0,7,7,8405024\r\n/);
    // The mark: the pixels round the point changed.
    const after = await canvasPixels();
    let changed = 0;
    for (let i = 0; i < after.rgba.length; i += 4) if (after.rgba[i] !== before.rgba[i]) ++changed;
    assert.ok(changed > 0, 'no mark on the canvas');
  });

  test('a value of no form of the control\'s is refused in the handler, and a kept detail writes nothing later', async () => {
    const { p1 } = await twoPoints();
    await page.evaluate(() => {
      window.late = new Promise((resolve) => {
        window.chart.addEventListener('PointSelected', (e) => {
          let refused = null;
          try {
            e.detail.y = { not: 'a number' };
          } catch (error) {
            refused = error.number;
          }
          setTimeout(() => {
            e.detail.z = 99; // the event is over
            resolve(refused);
          });
        }, { once: true });
      });
    });
    await page.mouse.move(p1.x + 1, p1.y);
    assert.equal(await page.evaluate(() => window.late), 13);
    assert.match(await savedFigure(), /\r\n-5,0,0,7,8405024\r\n/);
  });

  test('press, wait past the gate, drag: the view turns 3 degrees a move, and the release draws it whole', async () => {
    await freshPage();
    await page.evaluate(() => window.loadSample('house'));
    const box = await page.locator('trelvo-chart').boundingBox();
    const x = box.x + 30, y = box.y + box.height - 20; // an empty corner
    await page.mouse.move(x, y);
    await page.mouse.down();
    // Past the 300 ms gate, the next motion starts the turn (the size pointer shows it).
    const cursor = () => page.evaluate(() => window.chart.shadowRoot.querySelector('canvas').style.cursor);
    for (const end = Date.now() + 30000; (await cursor()) !== 'move' && Date.now() < end;) await page.mouse.move(x, y);
    assert.equal(await cursor(), 'move');
    await page.mouse.move(x - 5, y, { steps: 5 }); // five motion events to the left
    assert.equal(await page.evaluate(() => window.chart.angle1), -35 + 5 * 3);
    await page.mouse.move(x - 5, y - 2, { steps: 2 }); // two up
    assert.equal(await page.evaluate(() => window.chart.angle2), 65 + 2 * 3);
    await page.mouse.up();
    await until(page, () => window.chart.shadowRoot.querySelector('canvas').style.cursor !== 'move');
    await page.mouse.move(box.x + box.width + 50, y); // the pointer off the chart: no hover mark
    await assertSamePixels(await canvasPixels(), await rendered(join(root, 'samples/house.txt'),
      ['--size', '400x300', '--border', '--angle1', '-20', '--angle2', '71']), 'after-drag');
  });

  test('a drag from a point to another adds a segment; Delete removes the marked point', async () => {
    const { p1, p2 } = await twoPoints();
    await page.mouse.move(p1.x + 1, p1.y);
    await until(page, () => window.seen.some(([n]) => n === 'PointSelected'));
    await page.mouse.down();
    await page.mouse.move(p2.x, p2.y, { steps: 8 });
    await page.mouse.up();
    assert.match(await savedFigure(), /\r\n1\r\n1,2,\d+,0\r\n$/);
    await page.mouse.move(p2.x + 1, p2.y + 1);
    await until(page, () => window.seen.filter(([n]) => n === 'PointSelected').length >= 2);
    await page.keyboard.press('Delete');
    // The table shrinks at the removal's timer tick, on the page's own timers.
    await until(page, () => {
      window.chart.SaveFigure('/t.txt');
      return new TextDecoder().decode(window.FS.readFile('/t.txt')).split('\r\n')[1] === '1';
    });
    assert.match(await savedFigure(), /\r\n1\r\n-5,0,0,7,8405024\r\n0\r\n$/);
  });

  test('the arrows, the page keys and the letter commands act as on the other platforms', async () => {
    const { p1 } = await twoPoints();
    await page.mouse.move(p1.x + 40, p1.y + 40); // over the chart: it takes the focus
    await until(page, () => window.chart.shadowRoot.activeElement !== null);
    const keys = [
      ['ArrowLeft', 'c.angle1', -30], ['ArrowRight', 'c.angle1', -35], ['ArrowUp', 'c.angle2', 70],
      ['ArrowDown', 'c.angle2', 65],
    ];
    for (const [key, expression, value] of keys) {
      await page.keyboard.press(key);
      assert.equal(await page.evaluate((e) => new Function('c', `return ${e}`)(window.chart), expression), value, key);
    }
    await page.keyboard.press('a'); // x - 1
    await page.keyboard.press('Shift+B'); // y + 1
    assert.match(await savedFigure(), /\r\n-6,1,0,7,8405024\r\n4,6,0,7,4227104\r\n/);
    const down = await page.evaluate(() => window.seen.filter(([n]) => n === 'KeyDown').map(([, d]) => d.KeyCode));
    assert.deepEqual(down.slice(0, 4), [37, 39, 38, 40]);
    assert.ok(await page.evaluate(() => window.seen.some(([n, d]) => n === 'KeyPress' && d.KeyAscii === 97)));
  });

  test('the focus the page took comes back: with the pointer over the chart, and with keep-focus by a click', async () => {
    for (const attributes of ['', 'keep-focus']) {
      const { p1 } = await twoPoints(attributes);
      await page.evaluate(() => {
        const field = document.createElement('input');
        field.id = 'field';
        document.body.append(field);
      });
      const chartHasFocus = () => page.evaluate(() => document.activeElement === window.chart
        && window.chart.shadowRoot.activeElement !== null);
      const angle1 = () => page.evaluate(() => window.chart.angle1);
      const x = p1.x + 40, y = p1.y + 40; // over the chart, on nothing
      for (let round = 0; round < 2; ++round) {
        await page.focus('#field'); // the page's focus goes elsewhere
        assert.equal(await chartHasFocus(), false);
        await page.mouse.move(x + round, y);
        if (attributes) {
          assert.equal(await chartHasFocus(), false, 'keep-focus: the pointer leaves the focus where it is');
          await page.mouse.down();
          await page.mouse.up();
        }
        await until(page, () => document.activeElement === window.chart && window.chart.shadowRoot.activeElement !== null);
        const before = await angle1();
        await page.keyboard.press('ArrowLeft');
        assert.equal(await angle1(), before + 5, `${attributes || 'default'}, round ${round}: the key reaches the chart`);
        assert.equal(await page.evaluate(() => document.getElementById('field').value), '');
      }
    }
  });
});

describe('comforts', () => {
  const loadHouse = () => page.evaluate(() => window.loadSample('house'));

  test('the wheel zooms only with wheel-zoom: a notch away from the user as Page Up, and the page keeps its scroll', async () => {
    for (const attributes of ['', 'wheel-zoom']) {
      await freshPage(attributes);
      await loadHouse();
      const before = await canvasPixels();
      const box = await page.locator('trelvo-chart').boundingBox();
      await page.mouse.move(box.x + box.width - 10, box.y + 10); // a corner with nothing to hover
      await page.mouse.wheel(0, -100);
      const after = await canvasPixels();
      if (!attributes) {
        await assertSamePixels(after, before, 'wheel-without-comfort');
        continue;
      }
      assert.notDeepEqual(after.rgba, before.rgba);
      await page.evaluate(() => {
        window.chart.Zoom(1.2); // and back: the notch was one Page Up
        window.chart.Show3D(true);
      });
      await assertSamePixels(await canvasPixels(), before, 'wheel-zoom-undone');
    }
  });

  test('live-turning turns from the first motion, with no gate', async () => {
    await freshPage('live-turning');
    const box = await page.locator('trelvo-chart').boundingBox();
    await page.mouse.move(box.x + 30, box.y + box.height - 20);
    await page.mouse.down();
    await page.mouse.move(box.x + 20, box.y + box.height - 20, { steps: 4 });
    await page.mouse.up();
    assert.ok((await page.evaluate(() => window.chart.angle1)) > -35);
  });

  test('a double click is Click, then DblClick in place of its second press, as a window reports it', async () => {
    await freshPage();
    await page.evaluate(() => {
      window.seen = [];
      for (const name of ['MouseDown', 'MouseUp', 'Click', 'DblClick'])
        window.chart.addEventListener(name, () => window.seen.push(name));
    });
    const box = await page.locator('trelvo-chart').boundingBox();
    await page.mouse.dblclick(box.x + 30, box.y + 30);
    // The control raises MouseUp only at the end of a connect drag.
    assert.deepEqual(await page.evaluate(() => window.seen), ['MouseDown', 'Click', 'DblClick']);
  });
});

describe('attributes and files', () => {
  test('the persisted properties are the attributes, both ways, and a new element from them shows the same chart', async () => {
    await freshPage('angle1="-50" show3daxesnames isperspective="false" backcolor="12632256"');
    const read = await page.evaluate(() => {
      const c = window.chart;
      return [c.angle1, c.show3DaxesNames, c.isPerspective, c.BackColor, c.show3Daxes];
    });
    assert.deepEqual(read, [-50, true, false, 12632256, true]);
    const attributes = await page.evaluate(() => {
      const c = window.chart;
      c.angle2 = 40;
      c.show3Daxes = false;
      c.Xmax = 12.5;
      c.AddLine3D(0, 0, 0, 5, 5, 5, 2, 255);
      return Object.fromEntries(Array.from(c.attributes, (a) => [a.name, a.value]));
    });
    // The page's own attributes stay; the ones of the properties set follow them.
    assert.deepEqual(attributes, { id: 'chart', angle1: '-50', show3daxesnames: '', isperspective: 'false',
      backcolor: '12632256', angle2: '40', show3daxes: 'false', xmax: '12.5' });
    const first = await canvasPixels();
    const html = Object.entries(attributes).filter(([k]) => k !== 'id').map(([k, v]) => `${k}="${v}"`).join(' ');
    await freshPage(html);
    await page.evaluate(() => window.chart.AddLine3D(0, 0, 0, 5, 5, 5, 2, 255));
    await assertSamePixels(await canvasPixels(), first, 'from-attributes');
    // An attribute set by the page is a property set.
    await page.evaluate(() => window.chart.setAttribute('angle1', '-20'));
    assert.equal(await page.evaluate(() => window.chart.angle1), -20);
  });

  test('src loads a figure of the page\'s origin; a malformed or missing one is an error event that says why', async () => {
    await freshPage();
    const outcome = (src) =>
      page.evaluate((src) => new Promise((resolve) => {
        const c = window.chart;
        const done = (e) => {
          c.removeEventListener('load', done);
          c.removeEventListener('error', done);
          resolve({ type: e.type, ...e.detail });
        };
        c.addEventListener('load', done);
        c.addEventListener('error', done);
        c.setAttribute('src', src);
      }), src);
    assert.deepEqual(await outcome('/samples/house.txt'), { type: 'load', src: '/samples/house.txt' });
    const points = await page.evaluate(() => {
      window.chart.SaveFigure('/h.txt');
      return new TextDecoder().decode(window.FS.readFile('/h.txt')).split('\r\n')[1];
    });
    assert.equal(points, readFileSync(join(root, 'samples/house.txt'), 'latin1').split(/\r?\n/)[1]);
    const malformed = await outcome('/data/figures/malformed/blank-inside-a-number.txt');
    assert.equal(malformed.type, 'error');
    assert.match(malformed.message, /line 3, field 2/);
    const missing = await outcome('/samples/no-such-figure.txt');
    assert.equal(missing.type, 'error');
    assert.match(missing.message, /no-such-figure\.txt: 404/);
    const elsewhere = await outcome('http://127.0.0.2:9/figure.txt');
    assert.match(elsewhere.message, /origin/);
    // LoadFigure itself keeps the control's way: it stops quietly.
    assert.equal(await failureOf(`window.FS.writeFile('/bad.txt', '1,2,x'); c.LoadFigure('/bad.txt')`), null);
    // A file dropped on the chart (with accept-drops) is shown as src shows one.
    const dropped = await page.evaluate(async () => {
      const c = window.chart;
      c.setAttribute('accept-drops', '');
      const loaded = new Promise((resolve) => c.addEventListener('load', (e) => resolve(e.detail.src), { once: true }));
      const data = new DataTransfer();
      data.items.add(new File(['-10,10,-10,10,-10,10\r\n1\r\n1,2,3,4,5\r\n0\r\n'], 'one.txt'));
      c.shadowRoot.querySelector('canvas').dispatchEvent(new DragEvent('drop', { dataTransfer: data, cancelable: true }));
      const name = await loaded;
      c.SaveFigure('/d.txt');
      return [name, new TextDecoder().decode(window.FS.readFile('/d.txt')).split('\r\n')[2]];
    });
    assert.deepEqual(dropped, ['one.txt', '1,2,3,4,5']);
    assert.equal(await page.evaluate(() => window.chart.AddPoint3D(1, 1, 1, 3, 0)), true);
  });

  test('bad attribute values and a picture that is not one give a clear error, and the chart goes on', async () => {
    await freshPage();
    const errors = await page.evaluate(() => {
      const c = window.chart;
      const seen = [];
      c.addEventListener('error', (e) => seen.push(e.detail));
      c.setAttribute('borderstyle', '7');
      c.setAttribute('angle1', 'sideways');
      return { seen, border: c.BorderStyle, attribute: c.getAttribute('borderstyle'), angle1: c.angle1 };
    });
    assert.equal(errors.seen.length, 2);
    assert.equal(errors.seen[0].where, 'attribute borderstyle');
    assert.equal(errors.seen[0].number, 380);
    assert.equal(errors.seen[1].number, 13);
    // The control stores a border style before the surface refuses it; the attribute follows the property.
    assert.equal(errors.border, 7);
    assert.equal(errors.attribute, '7');
    assert.equal(errors.angle1, -35);
    const picture = await failureOf('window.FS.writeFile("/not-a-picture.bmp", "this is text"); c.PictureFileName = "/not-a-picture.bmp"');
    assert.equal(picture.number, 481);
    // A device file where a file was expected is no picture either, and nothing hangs.
    assert.ok(await failureOf('c.PictureFileName = "/dev/tty"'));
    assert.equal(await page.evaluate(() => window.chart.AddPoint3D(1, 1, 1, 3, 0)), true);
  });

  test('the files of the page go to the user as downloads and come from the user\'s choice', async () => {
    await freshPage();
    const [download] = await Promise.all([
      page.waitForEvent('download'),
      page.evaluate(() => {
        window.chart.AddPoint3D(1, 2, 3, 4, 5);
        window.chart.SaveFigure('/mine.txt');
        window.chart.download('/mine.txt', 'figure.txt');
      }),
    ]);
    assert.equal(download.suggestedFilename(), 'figure.txt');
    const saved = readFileSync(await download.path(), 'latin1');
    assert.match(saved, /\r\n1\r\n1,2,3,4,5\r\n0\r\n$/);
    // The user picks a file: it lands in the in-memory file system under its own name alone.
    const chooser = page.waitForEvent('filechooser');
    const picked = page.evaluate(() => window.chart.pickFile('.txt'));
    await (await chooser).setFiles({ name: '../../etc/figure.txt', mimeType: 'text/plain', buffer: Buffer.from(saved, 'latin1') });
    const path = await picked;
    assert.match(path, /^\/user\/[^/]+$/);
    assert.equal(await page.evaluate((p) => window.chart.loadFigureReport(p, true), path), '');
  });

  test('a picture the user gives becomes the background; one that is no picture fails with 481', async () => {
    await freshPage();
    const outcome = await page.evaluate(async () => {
      const c = window.chart;
      const art = new OffscreenCanvas(40, 30);
      const g = art.getContext('2d');
      g.fillStyle = '#3366cc';
      g.fillRect(0, 0, 40, 30);
      const png = await art.convertToBlob({ type: 'image/png' });
      c.PictureFileName = await c.takePicture(new File([png], 'back.png'));
      let failure = null;
      try {
        await c.takePicture(new File(['not a picture'], 'notes.png'));
      } catch (e) {
        failure = { number: e.number, source: e.source };
      }
      return { shown: window.find(0x3366cc).count, failure };
    });
    assert.ok(outcome.shown >= 30 * 30, `${outcome.shown} pixels of the picture`); // under the frame's lines
    assert.deepEqual(outcome.failure, { number: 481, source: 'Trelvo.Trelvoctl' });
  });

  test('a size no memory can hold is an error event (7), and the chart comes back at a size that fits', async () => {
    await freshPage();
    await page.evaluate(() => {
      window.errors = [];
      window.chart.addEventListener('error', (e) => window.errors.push(e.detail));
      window.chart.style.width = window.chart.style.height = '20000px';
    });
    await until(page, () => window.errors.length > 0);
    const error = await page.evaluate(() => window.errors[0]);
    assert.equal(error.number, 7);
    assert.match(error.message, /20000 x 20000/);
    await page.evaluate(() => {
      window.chart.style.width = '300px';
      window.chart.style.height = '200px';
    });
    await until(page, () => window.chart.shadowRoot.querySelector('canvas').width === 300);
    assert.equal(await page.evaluate(() => window.chart.AddPoint3D(0, 0, 0, 5, 0)), true);
  });

  test('the canvas follows the element\'s size, and a disposed element starts a new control at its next use', async () => {
    await freshPage();
    await page.evaluate(() => { window.chart.style.width = '250px'; });
    await until(page, () => window.chart.shadowRoot.querySelector('canvas').width === 250);
    const after = await page.evaluate(() => {
      const c = window.chart;
      c.angle1 = 10;
      c.AddPoint3D(5, 5, 5, 3, 0);
      c.dispose();
      // The new control starts from the attributes, the figure empty.
      c.AddPoint3D(1, 1, 1, 3, 0);
      c.SaveFigure('/after.txt');
      return [c.angle1, new TextDecoder().decode(window.FS.readFile('/after.txt')).split('\r\n')[1]];
    });
    assert.deepEqual(after, [10, '1']);
  });

  test('PrintImage prints one page with the chart through the browser\'s print', async () => {
    await freshPage();
    await page.evaluate(async () => {
      await window.loadSample('house');
      // The print dialog is the user's; here the browser's own PDF output prints the page instead.
      window.print = () => { window.printRequests = (window.printRequests ?? 0) + 1; };
      window.chart.PrintImage();
    });
    assert.equal(await page.evaluate(() => window.printRequests), 1);
    assert.equal(await page.locator('body > .trelvo-print img').count(), 1);
    const pdf = await page.pdf({ format: 'A4', printBackground: true });
    const file = join(scratch, 'printed.pdf');
    writeFileSync(file, pdf);
    assert.match(execFileSync('pdfinfo', [file], { encoding: 'latin1' }), /Pages:\s+1\n/);
    // The printed page shows the chart's frame colours.
    execFileSync('pdftoppm', ['-png', '-r', '96', '-f', '1', '-l', '1', file, join(scratch, 'printed')]);
    const printed = readdirSync(scratch).find((f) => f.startsWith('printed') && f.endsWith('.png'));
    mkdirSync(outputDir, { recursive: true });
    copyFileSync(join(scratch, printed), join(outputDir, 'printed-page.png'));
    const { rgba } = await decoded(`${server.url}/scratch/${printed}`);
    const seen = new Set();
    for (let i = 0; i < rgba.length; i += 4) seen.add((rgba[i] << 16) | (rgba[i + 1] << 8) | rgba[i + 2]);
    assert.deepEqual([0x800080, 0xFF0000, 0x0000FF].map((c) => seen.has(c)), [true, true, true]);
  });
});
