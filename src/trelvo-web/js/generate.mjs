// Writes what the element takes from the member table: members.js (the
// members, events and persisted properties as data) and trelvo-chart.d.ts
// (their TypeScript declarations). The table is read from the built module
// itself, so the element cannot drift from the core it runs.
//   node generate.mjs <folder of trelvo-web.js and .wasm> <output folder>
import { readFileSync, writeFileSync, renameSync } from 'node:fs';
import { join, resolve } from 'node:path';
import { pathToFileURL } from 'node:url';

const [moduleDir, outDir] = process.argv.slice(2).map((p) => resolve(p));
const { default: createTrelvoModule } = await import(pathToFileURL(join(moduleDir, 'trelvo-web.js')).href);
const module = await createTrelvoModule({ wasmBinary: readFileSync(join(moduleDir, 'trelvo-web.wasm')) });
const table = module.describe();

const tsType = { void: 'void', int16: 'number', int32: 'number', single: 'number', double: 'number',
  flag16: 'boolean', string: 'string', propertyBag: 'undefined' };

function save(name, text) {
  const path = join(outDir, name);
  writeFileSync(path + '.tmp', text);
  renameSync(path + '.tmp', path);
}

const rows = (list) => `[\n${list.map((r) => '  ' + JSON.stringify(r)).join(',\n')}\n]`;
const header = '// Made from the control\'s member table when the module is built; do not edit.\n';

save('members.js', header +
  `export const slots = ${table.slots};\n` +
  `export const members = ${rows(table.members)};\n` +
  `export const events = ${rows(table.events)};\n`);

const doc = (help, indent) => (help ? `${indent}/** ${help.replace(/\*\//g, '* /')} */\n` : '');
const lines = [header,
  '/** A failed call: the classic error number, its description and its source ("Trelvo.Trelvoctl"). */',
  'export declare class TrelvoError extends Error {',
  '  readonly number: number;',
  '  readonly description: string;',
  '  readonly source: string;',
  '  /** The 32-bit result code of the late-bound call. */',
  '  readonly code: number;',
  '}', ''];
for (const e of table.events) {
  lines.push(`export interface ${e.name}Detail {`);
  for (const p of e.params)
    if (p.type !== 'propertyBag') lines.push(`  ${p.name}: ${tsType[p.type]};`);
  lines.push('}');
}
lines.push('', 'export interface TrelvoChartEventMap extends HTMLElementEventMap {');
for (const e of table.events) lines.push(`  ${e.name}: CustomEvent<${e.name}Detail>;`);
lines.push('  /** An error no call could receive: from input, a timer tick, an attribute or `src`. */');
lines.push('  error: CustomEvent<{ message: string; number?: number; where: string }>;');
lines.push('  /** The figure named by `src` is loaded. */', '  load: CustomEvent<{ src: string }>;', '}', '');
lines.push('/** The Trelvo control as the custom element <trelvo-chart>. */');
lines.push('export declare class TrelvoChart extends HTMLElement {');
for (const m of table.members) {
  if (m.shape === 'method') {
    const params = m.params.map((p) => `${p.name}${p.optional ? '?' : ''}: ${tsType[p.type]}`).join(', ');
    lines.push(doc(m.help, '  ') + `  ${m.name}(${params}): ${tsType[m.type]};`);
  } else {
    lines.push(doc(m.help, '  ') + `  ${m.shape === 'readonly' ? 'readonly ' : ''}${m.name}: ${tsType[m.type]};`);
  }
}
lines.push(
  '  /** Offers a file of the in-memory file system to the user as a download. */',
  '  download(fileName: string, suggestedName?: string): void;',
  '  /** Asks the user for a file and writes it into the in-memory file system; its name there. */',
  '  pickFile(accept?: string): Promise<string | null>;',
  '  /** Writes a file the user gave (picked or dropped) into the in-memory file system; its name there. */',
  '  takeFile(file: Blob & { name?: string }): Promise<string>;',
  '  /** Appends a figure file from the in-memory file system, as LoadFigure does; why it stopped early, or "". */',
  '  loadFigureReport(fileName: string, changeXYZranges?: boolean): string;',
  '  /** The persisted properties as the attributes that hold them. */',
  '  persistedAttributes(): Record<string, string>;',
  '  addEventListener<K extends keyof TrelvoChartEventMap>(type: K, listener: (this: TrelvoChart, ev: TrelvoChartEventMap[K]) => any, options?: boolean | AddEventListenerOptions): void;',
  '  addEventListener(type: string, listener: EventListenerOrEventListenerObject, options?: boolean | AddEventListenerOptions): void;',
  '}', '',
  '/** The module\'s in-memory file system (Emscripten\'s FS). */',
  'export declare const FS: {',
  '  readFile(path: string, opts?: { encoding?: "binary" | "utf8" }): Uint8Array;',
  '  writeFile(path: string, data: string | ArrayBufferView): void;',
  '  unlink(path: string): void;',
  '  mkdir(path: string): void;',
  '};', '',
  'declare global {', '  interface HTMLElementTagNameMap {', '    "trelvo-chart": TrelvoChart;', '  }', '}', '');
save('trelvo-chart.d.ts', lines.join('\n'));
