// <trelvo-chart>: the Trelvo control as a custom element. The control runs in
// the WebAssembly module; this file only shows its pixels, forwards raw
// input, runs its timers on the page's and turns its members, events and
// persisted properties into the element's properties, methods, DOM events
// and attributes, all from the member table (members.js).
import createTrelvoModule from './trelvo-web.js';
import { members, events } from './members.js';

// One module for every chart of the page; the element is defined once it is there.
const module = await createTrelvoModule();

/** The module's in-memory file system: figure files and pictures live here. */
export const FS = module.FS;

const SOURCE = 'Trelvo.Trelvoctl';

/** A failed call: the classic error number, its description and its source. */
export class TrelvoError extends Error {
  constructor({ code, number, description }) {
    super(`${description} (${number})`);
    this.name = 'TrelvoError';
    this.number = number;
    this.description = description;
    this.source = SOURCE;
    this.code = code;
  }
}

const METHOD = 0;
const GET = 1;
const PUT = 2;

const persisted = members.filter((m) => m.persistOrder).sort((a, b) => a.persistOrder - b.persistOrder);
const persistedByAttribute = new Map(persisted.map((m) => [m.name.toLowerCase(), m]));
const persistedByName = new Map(persisted.map((m) => [m.name, m]));
const eventsById = new Map(events.map((e) => [e.id, e]));

// The comforts of the core, off unless an attribute asks for them: the
// attribute's name and the core's option (InteractionOptions).
const number = (text) => (text === null ? 0 : Number(text) || 0);
const present = (text) => (text !== null && text.trim().toLowerCase() !== 'false' ? 1 : 0);
const options = {
  'pick-tolerance': (text) => ['pickTolerance', number(text)],
  'turn-degrees-per-pixel': (text) => ['turnDegreesPerPixel', number(text)],
  'live-turning': (text) => ['liveTurning', present(text)],
  'wheel-zoom': (text) => ['wheelZoom', present(text)],
  'zoom-about-pointer': (text) => ['zoomAboutPointer', present(text)],
  'ctrl-drag-pans': (text) => ['ctrlDragPans', present(text)],
  'modified-keys-to-host': (text) => ['modifiedKeysToHost', present(text)],
  'keep-focus': (text) => ['focusFollowsPointer', present(text) ? 0 : 1],
};

// The pointer numbers of the control as CSS cursors.
const cursors = {
  0: '', 1: 'default', 2: 'crosshair', 3: 'text', 4: 'default', 5: 'move', 6: 'nesw-resize', 7: 'ns-resize',
  8: 'nwse-resize', 9: 'ew-resize', 10: 'n-resize', 11: 'wait', 12: 'not-allowed', 13: 'progress', 14: 'help',
  15: 'move',
};

// A switch's attribute: present (empty, "true" or a number but 0) is on,
// "false" or "0" off; the control reads the text as its own Boolean.
function attributeText(member, text) {
  if (member.type !== 'flag16') return text;
  const t = text.trim().toLowerCase();
  return t === '' || t === 'true' ? 'True' : t === 'false' ? 'False' : text;
}

function modifiersOf(e) {
  return (e.shiftKey ? 1 : 0) | (e.ctrlKey ? 2 : 0) | (e.altKey ? 4 : 0) | (e.metaKey ? 8 : 0);
}

const buttonOf = { 0: 1, 1: 4, 2: 2 }; // DOM button: left, middle, right

// The character a key types, as a window system types it (Ctrl with a
// letter types its control character), or undefined for none.
const typedKeys = { Enter: 13, Backspace: 8, Escape: 27 };
function typedCharacter(e) {
  if ([...e.key].length !== 1) return typedKeys[e.key];
  const c = e.key.codePointAt(0);
  if (e.ctrlKey && !e.altKey) {
    const upper = e.key.toUpperCase().charCodeAt(0);
    return upper >= 64 && upper <= 95 ? upper & 0x1F : undefined;
  }
  return c;
}

// A turn of the wheel in the core's units, 120 a notch, positive away from the user.
function wheelDelta(e) {
  const notches = e.deltaMode === 1 ? e.deltaY / 3 : e.deltaMode === 2 ? e.deltaY : e.deltaY / 100;
  return Math.round(-notches * 120);
}

const printStyle = `
@media screen { .trelvo-print { display: none !important; } }
@media print {
  body > *:not(.trelvo-print) { display: none !important; }
  .trelvo-print { position: relative; }
  .trelvo-print img { position: absolute; image-rendering: pixelated; }
}`;

const CALL = Symbol('call');

export class TrelvoChart extends HTMLElement {
  static observedAttributes = ['src', ...persistedByAttribute.keys(), ...Object.keys(options)];

  #chart = null;
  #canvas;
  #context;
  #image = null;
  #mirror = { width: 0, height: 0, address: 0 };
  #timers = new Map();
  #reflecting = false;
  #captured = false;
  #ratio = 1;
  #srcLoad = 0;

  constructor() {
    super();
    const shadow = this.attachShadow({ mode: 'open' });
    shadow.innerHTML = `<style>
:host { display: inline-block; width: 393px; height: 376px; position: relative; outline: none; }
canvas { position: absolute; left: 0; top: 0; outline: none; image-rendering: pixelated; }
</style><canvas tabindex="0"></canvas>`;
    this.#canvas = shadow.querySelector('canvas');
    this.#context = this.#canvas.getContext('2d');
    this.#listen();
  }

  connectedCallback() {
    this.#started();
    this.#fit();
    if (!this.#observer) {
      this.#observer = new ResizeObserver(() => this.#fit());
      this.#observer.observe(this);
    }
  }

  #observer = null;

  attributeChangedCallback(name, old, value) {
    if (this.#reflecting || !this.#chart) return;
    if (name === 'src') return this.#loadSrc();
    if (options[name]) return this.#chart.setOption(...options[name](value));
    const member = persistedByAttribute.get(name);
    const text = value === null ? member.default : attributeText(member, value);
    const r = this.#chart.call(member.name, PUT, [text]);
    if (r.error) {
      this.#failed(`attribute ${name}`, r.error.description, r.error.number);
      this.#reflect(member.name); // the attribute shows the value the property kept
    }
  }

  // The control starts at the first use: a new instance, or one restored from
  // the attributes when the element has any of the persisted ones.
  #started() {
    if (this.#chart) return this.#chart;
    const { width, height } = this.#size();
    this.#ratio = window.devicePixelRatio || 1;
    this.#chart = new module.WebChart(this.#bridge(), width, height, this.#ratio);
    let attributes = null;
    for (const [attribute, member] of persistedByAttribute) {
      const text = this.getAttribute(attribute);
      if (text !== null) (attributes ??= {})[member.name] = attributeText(member, text);
    }
    for (const name of Object.keys(options))
      if (this.hasAttribute(name)) this.#chart.setOption(...options[name](this.getAttribute(name)));
    const r = this.#chart.start(attributes);
    if (r.error) this.#failed('attributes', r.error.description, r.error.number);
    if (this.hasAttribute('src')) this.#loadSrc();
    return this.#chart;
  }

  #size() {
    const r = this.getBoundingClientRect();
    return r.width > 0 && r.height > 0 ? { width: r.width, height: r.height } : { width: 393, height: 376 };
  }

  #fit() {
    if (!this.#chart || !this.isConnected) return;
    const { width, height } = this.#size();
    if (Math.abs(width * this.#ratio - this.#mirror.width) < 0.5 && Math.abs(height * this.#ratio - this.#mirror.height) < 0.5)
      return;
    this.#chart.resize(width, height);
  }

  [CALL](name, kind, args) {
    while (args.length && args[args.length - 1] === undefined) args.pop(); // left out: optional
    const r = this.#started().call(name, kind, args);
    if (r.error) throw new TrelvoError(r.error);
    return r.value;
  }

  // What the module calls on the page.
  #bridge() {
    return {
      resizeCanvas: (width, height, address) => {
        this.#mirror = { width, height, address };
        this.#image = null;
        this.#canvas.width = width;
        this.#canvas.height = height;
        this.#canvas.style.width = `${width / this.#ratio}px`;
        this.#canvas.style.height = `${height / this.#ratio}px`;
      },
      put: (x, y, w, h) => this.#context.putImageData(this.#imageData(), 0, 0, x, y, w, h),
      setTimer: (id, ms) => {
        clearTimeout(this.#timers.get(id));
        this.#timers.set(id, setTimeout(() => {
          this.#timers.delete(id);
          this.#chart.timerDue(id);
        }, ms));
      },
      clearTimer: (id) => {
        clearTimeout(this.#timers.get(id));
        this.#timers.delete(id);
      },
      setCursor: (pointer) => { this.#canvas.style.cursor = cursors[pointer] ?? ''; },
      notify: (name) => {
        if (this.#chart && persistedByName.has(name)) this.#reflect(name);
      },
      print: (pages) => this.#print(pages),
      failed: (where, message, number) => this.#failed(where, message, number),
      event: (id, values, raise) => this.#raise(id, values, raise),
    };
  }

  // The canvas takes the module's RGBA mirror of the chart's pixels as they
  // lie in its memory; a grown memory is a new buffer, so the view is made again.
  #imageData() {
    const { width, height, address } = this.#mirror;
    if (!this.#image || this.#image.data.buffer !== module.HEAPU8.buffer)
      this.#image = new ImageData(new Uint8ClampedArray(module.HEAPU8.buffer, address, width * height * 4), width, height);
    return this.#image;
  }

  // Events go out synchronously; a handler's write to a field of `detail`
  // reaches the control's variable at once.
  #raise(id, values, raise) {
    const desc = eventsById.get(id);
    const chart = this.#chart;
    const detail = {};
    desc.params.forEach((p, i) => {
      if (p.type === 'propertyBag') return;
      Object.defineProperty(detail, p.name, {
        enumerable: true,
        get: () => values[i],
        set: (v) => {
          const error = chart.setEventArgument(raise, i, v);
          if (error) throw new TrelvoError(error);
          values[i] = v;
        },
      });
    });
    this.dispatchEvent(new CustomEvent(desc.name, { detail }));
  }

  #reflect(name) {
    const member = persistedByName.get(name);
    const attribute = name.toLowerCase();
    const value = this.#chart.persistedAttribute(name);
    this.#reflecting = true;
    try {
      if (value === undefined) this.removeAttribute(attribute);
      else if (this.getAttribute(attribute) !== value) this.setAttribute(attribute, value);
    } finally {
      this.#reflecting = false;
    }
    return member;
  }

  #failed(where, message, number) {
    this.dispatchEvent(new CustomEvent('error', { detail: { where, message, number } }));
  }

  // The figure named by `src`, from the page's own origin, in place of the one shown.
  async #loadSrc() {
    const src = this.getAttribute('src');
    const load = ++this.#srcLoad;
    if (!src) return;
    let bytes;
    try {
      const url = new URL(src, document.baseURI);
      if (url.origin !== location.origin) throw new Error(`${src}: not of this page's origin`);
      const response = await fetch(url);
      if (!response.ok) throw new Error(`${src}: ${response.status} ${response.statusText}`.trim());
      bytes = new Uint8Array(await response.arrayBuffer());
    } catch (e) {
      if (load === this.#srcLoad) this.#failed('src', e.message);
      return;
    }
    if (load !== this.#srcLoad) return; // a later src won
    const path = `/src-${load}.txt`;
    FS.writeFile(path, bytes);
    this.#show(path, 'src', src);
  }

  // A figure file of the in-memory file system in place of the one shown,
  // with its ranges; `load` tells it is shown, `error` why it stopped early.
  #show(path, where, name) {
    try {
      this[CALL]('ClearAll3D', METHOD, []);
      const report = this.#started().loadFigureReport(path, true);
      if (report) this.#failed(where, `${name}: ${report}`);
      else this.dispatchEvent(new CustomEvent('load', { detail: { src: name } }));
    } finally {
      FS.unlink(path);
    }
  }

  #print(pages) {
    if (!document.getElementById('trelvo-print-style')) {
      const style = document.createElement('style');
      style.id = 'trelvo-print-style';
      style.textContent = printStyle;
      document.head.append(style);
    }
    document.querySelectorAll('body > .trelvo-print').forEach((e) => e.remove());
    const sheet = document.createElement('div');
    sheet.className = 'trelvo-print';
    const twipsPerCssPixel = 15;
    for (const p of pages) {
      const canvas = document.createElement('canvas');
      canvas.width = p.width;
      canvas.height = p.height;
      canvas.getContext('2d').putImageData(new ImageData(p.rgba, p.width, p.height), 0, 0);
      const img = document.createElement('img');
      img.src = canvas.toDataURL('image/png');
      img.style.left = `${p.x / twipsPerCssPixel}px`;
      img.style.top = `${p.y / twipsPerCssPixel}px`;
      img.style.width = `${p.width / this.#ratio}px`;
      img.style.height = `${p.height / this.#ratio}px`;
      sheet.append(img);
    }
    document.body.append(sheet);
    window.print();
  }

  // Raw input at the pixels of the canvas, straight to the core's input of
  // the chart, which makes the control's events of it (clicks, double
  // clicks, the Shift argument, KeyPress, the comforts).
  #listen() {
    const canvas = this.#canvas;
    const at = (e) => {
      const r = canvas.getBoundingClientRect();
      return [(e.clientX - r.left) * (canvas.width / (r.width || 1)), (e.clientY - r.top) * (canvas.height / (r.height || 1))];
    };
    // The core's focus moves with its input; the canvas takes the page's focus with it.
    const input = (f) => {
      const chart = this.#started();
      const had = chart.hasFocus();
      const taken = f(chart);
      if (!had && chart.hasFocus() && this.shadowRoot.activeElement !== canvas) canvas.focus({ preventScroll: true });
      return taken;
    };
    const pointer = (kind, e) => input((c) => c.pointer(kind, ...at(e), buttonOf[e.button] ?? 0, e.buttons & 7, modifiersOf(e), e.timeStamp));
    const move = (e) => pointer(1, e);
    const up = (e) => {
      pointer(2, e);
      if ((e.buttons & 7) === 0) {
        window.removeEventListener('mousemove', move, true);
        window.removeEventListener('mouseup', up, true);
        this.#captured = false;
      }
    };
    canvas.addEventListener('mousedown', (e) => {
      e.preventDefault(); // no text selection; the focus is the core's to give
      pointer(0, e);
      if (!this.#captured) {
        // A window keeps the mouse while a button is held: so does the chart.
        this.#captured = true;
        window.addEventListener('mousemove', move, true);
        window.addEventListener('mouseup', up, true);
      }
    });
    canvas.addEventListener('mousemove', (e) => {
      if (!this.#captured) move(e);
    });
    canvas.addEventListener('contextmenu', (e) => e.preventDefault());
    canvas.addEventListener('wheel', (e) => {
      if (input((c) => c.wheel(...at(e), wheelDelta(e), modifiersOf(e), e.timeStamp))) e.preventDefault();
    }, { passive: false });
    canvas.addEventListener('keydown', (e) => {
      if (e.key === 'Tab') return; // the page's navigation, as a dialog keeps it
      let taken = input((c) => c.key(true, e.keyCode, modifiersOf(e), e.repeat));
      const typed = typedCharacter(e);
      if (typed) taken = input((c) => c.text(typed, modifiersOf(e))) || taken;
      if (taken) e.preventDefault(); // arrows and pages turn the chart, not the page
    });
    canvas.addEventListener('keyup', (e) => {
      if (e.key !== 'Tab' && input((c) => c.key(false, e.keyCode, modifiersOf(e), false))) e.preventDefault();
    });
    canvas.addEventListener('focus', () => this.#started().focus(true));
    canvas.addEventListener('blur', () => this.#started().focus(false));
    canvas.addEventListener('dragover', (e) => {
      if (this.hasAttribute('accept-drops')) e.preventDefault();
    });
    canvas.addEventListener('drop', async (e) => {
      if (!this.hasAttribute('accept-drops')) return;
      e.preventDefault();
      const file = e.dataTransfer?.files?.[0];
      if (!file) return;
      this.#show(await this.takeFile(file), 'drop', file.name);
    });
  }

  // Files: the in-memory file system and the user's own choices, nothing else.

  download(fileName, suggestedName) {
    const bytes = FS.readFile(fileName);
    const a = document.createElement('a');
    a.href = URL.createObjectURL(new Blob([bytes]));
    a.download = suggestedName ?? fileName.split('/').pop();
    document.body.append(a);
    a.click();
    a.remove();
    setTimeout(() => URL.revokeObjectURL(a.href), 60000);
  }

  pickFile(accept) {
    return new Promise((resolve) => {
      const input = document.createElement('input');
      input.type = 'file';
      if (accept) input.accept = accept;
      input.addEventListener('change', async () => resolve(input.files[0] ? await this.takeFile(input.files[0]) : null));
      input.addEventListener('cancel', () => resolve(null));
      input.click();
    });
  }

  async takeFile(file) {
    const bytes = new Uint8Array(await file.arrayBuffer());
    try {
      FS.mkdir('/user');
    } catch {
      // already there
    }
    // Only the last part of the name, so a name cannot reach another folder.
    const base = (file.name || 'file').split(/[\\/]/).pop().replace(/^\.+/, '') || 'file';
    const path = `/user/${base}`;
    FS.writeFile(path, bytes);
    return path;
  }

  /**
   * Writes a picture the user gave (any the browser decodes: PNG, JPEG, BMP,
   * ...) into the in-memory file system as a bitmap, which PictureFileName
   * takes; its name there. A file that is no picture fails with 481.
   */
  async takePicture(file) {
    let bitmap;
    try {
      bitmap = await createImageBitmap(file);
    } catch {
      throw new TrelvoError({ code: 0x800A01E1 | 0, number: 481, description: `Invalid picture: ${file.name ?? 'the file'} is no picture the browser decodes` });
    }
    const canvas = new OffscreenCanvas(bitmap.width, bitmap.height);
    const context = canvas.getContext('2d');
    context.drawImage(bitmap, 0, 0);
    const { data } = context.getImageData(0, 0, bitmap.width, bitmap.height);
    const path = `${await this.takeFile(file)}.bmp`;
    const problem = module.writeBitmap(path, data, bitmap.width, bitmap.height);
    if (problem) throw new TrelvoError({ code: 0x800A01E1 | 0, number: 481, description: problem });
    return path;
  }

  /** Ends the control behind the element: its timers stop and its memory goes; a later use starts a new one. */
  dispose() {
    for (const timer of this.#timers.values()) clearTimeout(timer);
    this.#timers.clear();
    this.#chart?.delete();
    this.#chart = null;
    this.#image = null;
  }

  loadFigureReport(fileName, changeXYZranges = false) {
    return this.#started().loadFigureReport(fileName, !!changeXYZranges);
  }

  /** Frames the figure: the zoom and the pan that show it whole. */
  fitToFigure() {
    this.#started().fitToFigure();
  }

  /** The view of a new instance again: pan 0, zoom 1, the default angles and distances. */
  resetView() {
    this.#started().resetView();
  }

  /** The chart as SVG vectors: the dots, lines and text the chart draws. */
  svg() {
    return this.#started().svg();
  }

  persistedAttributes() {
    const values = this.#started().persistedAttributes();
    return Object.fromEntries(Object.entries(values).map(([k, v]) => [k.toLowerCase(), v]));
  }
}

// The members, straight from the table: properties with a get and a put
// (a read-only one fails its put as the control's interface does), methods
// with their parameters, trailing optional ones left out.
for (const m of members) {
  if (m.shape === 'method') {
    Object.defineProperty(TrelvoChart.prototype, m.name, {
      value: function (...args) { return this[CALL](m.name, METHOD, args); },
      writable: true, configurable: true,
    });
  } else {
    Object.defineProperty(TrelvoChart.prototype, m.name, {
      get() { return this[CALL](m.name, GET, []); },
      set(v) { this[CALL](m.name, PUT, [v]); },
      configurable: true, enumerable: true,
    });
  }
}

if (!customElements.get('trelvo-chart')) customElements.define('trelvo-chart', TrelvoChart);
