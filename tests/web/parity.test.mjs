// The input script of every platform's test (tests/support/InputParity.h),
// sent to <trelvo-chart> as Chromium's own input events at the same window
// pixels: the control's events to its host must be those the headless host
// gives, in the same order with the same arguments.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { join } from 'node:path';
import { browser, packageDir, root, serve, until } from './harness.mjs';

const parityDir = process.env.TRELVO_WEB_PARITY ?? join(packageDir, '../tests/web/parity');
let server;
let chromium;
let runs;

before(async () => {
  server = await serve({ '/pkg/': packageDir, '/pages/': join(root, 'tests/web/pages'), '/parity/': parityDir });
  chromium = await browser();
  const page = await chromium.context.newPage();
  await page.goto(`${server.url}/pages/chart.html`);
  await until(page, () => window.ready === true);
  runs = await page.evaluate(async () => {
    const { default: createParityModule } = await import('/parity/trelvo-web-parity.js');
    return (await createParityModule()).runs();
  });
  await page.close();
});

after(async () => {
  await chromium?.close();
  await server?.close();
});

// Chromium's modifier bits, and its names of the script's keys.
const cdpModifiers = (m) => (m & 1 ? 8 : 0) | (m & 2 ? 2 : 0) | (m & 4 ? 1 : 0) | (m & 8 ? 4 : 0);
const keys = { 16: ['Shift', 'ShiftLeft'], 17: ['Control', 'ControlLeft'], 33: ['PageUp', 'PageUp'],
  37: ['ArrowLeft', 'ArrowLeft'], 46: ['Delete', 'Delete'], 65: ['a', 'KeyA'] };
const buttonName = { 1: 'left', 2: 'right', 4: 'middle' };

// One action of the script as the browser's input, the buttons held carried along.
async function send(cdp, a, held) {
  const modifiers = cdpModifiers(a.modifiers);
  const mouse = (type, extra = {}) => cdp.send('Input.dispatchMouseEvent', { type, x: a.x, y: a.y, modifiers, buttons: held.bits, ...extra });
  switch (a.kind) {
  case 'move': return mouse('mouseMoved', { button: 'none' });
  case 'press':
    held.bits |= a.button;
    return mouse('mousePressed', { button: buttonName[a.button], clickCount: 1 });
  case 'release':
    held.bits &= ~a.button;
    return mouse('mouseReleased', { button: buttonName[a.button], clickCount: 1 });
  case 'doubleClick':
    for (const clickCount of [1, 2]) {
      held.bits |= a.button;
      await mouse('mousePressed', { button: buttonName[a.button], clickCount });
      held.bits &= ~a.button;
      await mouse('mouseReleased', { button: buttonName[a.button], clickCount });
    }
    return undefined;
  case 'wheel': // 120 a notch is 100 pixels of Chromium's wheel, downwards positive
    return mouse('mouseWheel', { button: 'none', deltaX: 0, deltaY: (-a.delta * 100) / 120 });
  case 'keyDown':
  case 'keyUp': {
    const [key, code] = keys[a.keyCode];
    const typed = a.kind === 'keyDown' && a.text >= 32;
    return cdp.send('Input.dispatchKeyEvent', {
      type: a.kind === 'keyUp' ? 'keyUp' : typed ? 'keyDown' : 'rawKeyDown', modifiers, key, code,
      windowsVirtualKeyCode: a.keyCode, ...(typed ? { text: String.fromCharCode(a.text) } : {}),
    });
  }
  default: throw new Error(`no such action: ${a.kind}`);
  }
}

for (const name of ['defaults', 'comforts']) {
  test(`the script of every platform gives the headless host's events to the page: ${name}`, async () => {
    const run = runs.find((r) => r.name === name);
    const attributes = Object.entries(run.options).filter(([, on]) => on)
      .map(([option]) => option.replace(/[A-Z]/g, (c) => `-${c.toLowerCase()}`)).join(' ');
    const page = await chromium.context.newPage();
    try {
      await page.goto(`${server.url}/pages/chart.html?attributes=${encodeURIComponent(`${attributes} style="width: 300px; height: 200px"`)}`);
      await until(page, () => window.ready === true);
      await page.evaluate(() => {
        const c = window.chart;
        c.AddPoint3D(-5, -5, 0, 3, 0x0000FF);
        c.AddPoint3D(5, 4, 2, 3, 0x00FF00);
        c.AddPoint3D(0, 6, 8, 3, 0xFF0000);
        c.AddLine3DbyPoints(2, 3, 1, 0);
        c.Show3D(true);
        // The lines of the recorder every platform's test keeps: integers, then reals to a thousandth.
        const thousandths = (v) => Math.sign(v) * Math.round(Math.abs(v) * 1000);
        const shapes = {
          PointSelected: (d) => [[d.width, d.color], [d.x, d.y, d.z]],
          LineSelected: (d) => [[d.width, d.color], [d.x1, d.y1, d.z1, d.x2, d.y2, d.z2]],
          MouseDown: (d) => [[d.Button, d.Shift], [d.x, d.y]], MouseMove: (d) => [[d.Button, d.Shift], [d.x, d.y]],
          MouseUp: (d) => [[d.Button, d.Shift], [d.x, d.y]], KeyDown: (d) => [[d.KeyCode, d.Shift], []],
          KeyUp: (d) => [[d.KeyCode, d.Shift], []], KeyPress: (d) => [[d.KeyAscii], []],
          Click: () => [[], []], DblClick: () => [[], []],
        };
        window.lines = [];
        for (const [event, shape] of Object.entries(shapes))
          c.addEventListener(event, (e) => {
            const [ints, reals] = shape(e.detail);
            window.lines.push(['host', event, ...ints, ...reals.map(thousandths)].join(' '));
          });
      });
      const cdp = await page.context().newCDPSession(page);
      const held = { bits: 0 };
      for (const action of run.actions) await send(cdp, action, held);
      const lines = await page.evaluate(() => window.lines);
      assert.deepEqual(lines, run.lines);
    } finally {
      await page.close();
    }
  });
}
