// What the browser tests share: a small HTTP server on 127.0.0.1 for the
// package, the pages and the samples, and Debian's Chromium (or the one
// named by TRELVO_CHROMIUM, else the one on PATH) through playwright-core.
import { createServer } from 'node:http';
import { createReadStream, existsSync, mkdtempSync, rmSync, statSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { delimiter, extname, join, normalize, resolve, sep } from 'node:path';
import { chromium } from 'playwright-core';

export const root = resolve(import.meta.dirname, '../..');
export const packageDir = resolve(process.env.TRELVO_WEB_PACKAGE ?? join(root, 'build-web/package'));

const types = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript', '.mjs': 'text/javascript', '.wasm': 'application/wasm',
  '.css': 'text/css', '.json': 'application/json', '.txt': 'text/plain', '.png': 'image/png', '.bmp': 'image/bmp',
  '.svg': 'image/svg+xml',
};

/** Serves `mounts` ({ '/pkg/': folder, ... }) on 127.0.0.1; its base URL and close(). `served` hears each file sent. */
export async function serve(mounts, served = () => {}) {
  const server = createServer((req, res) => {
    const url = new URL(req.url, 'http://127.0.0.1');
    const path = decodeURIComponent(url.pathname);
    const prefix = Object.keys(mounts).filter((p) => path.startsWith(p)).sort((a, b) => b.length - a.length)[0];
    const base = prefix && resolve(mounts[prefix]);
    const file = base && normalize(join(base, path.slice(prefix.length)));
    if (!file || (file !== base && !file.startsWith(base + sep)) || !existsSync(file) || !statSync(file).isFile()) {
      res.writeHead(404, { 'content-type': 'text/plain' }).end('not found');
      return;
    }
    served(file);
    res.writeHead(200, { 'content-type': types[extname(file)] ?? 'application/octet-stream', 'cache-control': 'no-store' });
    createReadStream(file).pipe(res);
  });
  await new Promise((ok) => server.listen(0, '127.0.0.1', ok));
  return { url: `http://127.0.0.1:${server.address().port}`, close: () => new Promise((ok) => server.close(ok)) };
}

export function findChromium() {
  const named = process.env.TRELVO_CHROMIUM;
  if (named) return named;
  for (const dir of (process.env.PATH ?? '').split(delimiter)) {
    for (const name of ['chromium', 'chromium-browser']) {
      const p = join(dir, name);
      if (existsSync(p)) return p;
    }
  }
  throw new Error('no Chromium: install it (Debian: chromium) or name it in TRELVO_CHROMIUM');
}

// The flags keep a headless browser off the network, which this machine does not have.
const flags = ['--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
  '--disable-component-update', '--disable-sync'];

/** A fresh browser profile (`args`: flags beside the harness's); close() ends the browser and removes it. */
export async function browser({ args = [], ...options } = {}) {
  const profile = mkdtempSync(join(tmpdir(), 'trelvo-chromium-'));
  const context = await chromium.launchPersistentContext(profile, {
    executablePath: findChromium(), headless: true, args: [...flags, ...args], viewport: { width: 900, height: 700 },
    ...options,
  });
  return {
    context,
    async close() {
      await context.close();
      rmSync(profile, { recursive: true, force: true });
    },
  };
}

/** Waits for `predicate` (run in the page) to hold, with a generous bound. */
export async function until(page, predicate, arg, timeout = 30000) {
  await page.waitForFunction(predicate, arg, { timeout, polling: 20 });
}
