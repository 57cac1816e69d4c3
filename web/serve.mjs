// Serves the viewer on the web on 127.0.0.1: this folder, the element's
// package under /pkg/ and the sample figures under /samples/.
//   node web/serve.mjs PACKAGE_FOLDER [PORT]
import { createServer } from 'node:http';
import { createReadStream, existsSync, statSync } from 'node:fs';
import { extname, join, normalize, resolve, sep } from 'node:path';

const here = import.meta.dirname;
const [packageDir, port = '8123'] = process.argv.slice(2);
if (!packageDir) {
  console.error('usage: node web/serve.mjs PACKAGE_FOLDER [PORT]');
  process.exit(2);
}
const mounts = [['/pkg/', resolve(packageDir)], ['/samples/', resolve(here, '../samples')], ['/', here]];
const types = { '.html': 'text/html; charset=utf-8', '.js': 'text/javascript', '.mjs': 'text/javascript',
  '.wasm': 'application/wasm', '.css': 'text/css', '.txt': 'text/plain; charset=us-ascii', '.json': 'application/json' };

const server = createServer((req, res) => {
  let path = decodeURIComponent(new URL(req.url, 'http://127.0.0.1').pathname);
  if (path === '/') path = '/index.html';
  const [prefix, base] = mounts.find(([p]) => path.startsWith(p));
  const file = normalize(join(base, path.slice(prefix.length)));
  // Only files inside the mounted folders; this page's own server script is no page.
  if (!file.startsWith(base + sep) || file === join(here, 'serve.mjs') || !existsSync(file) || !statSync(file).isFile()) {
    res.writeHead(404, { 'content-type': 'text/plain' }).end('not found');
    return;
  }
  res.writeHead(200, { 'content-type': types[extname(file)] ?? 'application/octet-stream' });
  createReadStream(file).pipe(res);
});
server.listen(Number(port), '127.0.0.1', () => {
  console.log(`The Trelvo viewer on the web: http://127.0.0.1:${server.address().port}/`);
});
