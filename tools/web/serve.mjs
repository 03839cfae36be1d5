// A static server for the browser build, as a host should serve it: each file with its
// MIME type (application/wasm, application/manifest+json, ...), the brotli or gzip copy the
// build made beside it when the browser accepts that encoding (with Content-Encoding and
// Vary), and caching that always asks the server whether a file changed (the names stay the
// same from one build to the next; an unchanged file costs a 304). Only files inside the
// folder are served; anything else is a 404.
//
// usage: node tools/web/serve.mjs DIR [PORT]      (listens on 127.0.0.1)
// The tests import serveFolder(dir) for a handler of their own server.
import fs from 'node:fs';
import http from 'node:http';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

export const TYPES = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.mjs': 'text/javascript; charset=utf-8',
  '.wasm': 'application/wasm',
  '.data': 'application/octet-stream',
  '.webmanifest': 'application/manifest+json',
  '.json': 'application/json',
  '.png': 'image/png',
  '.svg': 'image/svg+xml',
  '.ico': 'image/x-icon',
};

// The encodings a request accepts (q=0 refuses one).
function accepted(header) {
  const out = new Set();
  for (const part of String(header || '').split(',')) {
    const [name, ...params] = part.trim().toLowerCase().split(';');
    const q = params.map((p) => p.trim()).find((p) => p.startsWith('q='));
    if (name && !(q && Number(q.slice(2)) === 0)) out.add(name);
  }
  return out;
}

export function serveFolder(dir) {
  const root = path.resolve(dir);
  return (req, res) => {
    if (req.method !== 'GET' && req.method !== 'HEAD') {
      res.writeHead(405, { Allow: 'GET, HEAD' });
      res.end();
      return;
    }
    let name;
    try {
      name = decodeURIComponent(new URL(req.url, 'http://localhost').pathname);
    } catch {
      name = null;
    }
    if (name !== null && name.endsWith('/')) name += 'index.html';
    const file = name === null || name.includes('\0') ? null : path.join(root, path.normalize(name));
    const type = file && TYPES[path.extname(file)];
    // Only the page's own kinds of file; the compressed copies are never asked for by name.
    if (!file || !type || !file.startsWith(root + path.sep) || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
      res.writeHead(404, { 'Content-Type': 'text/plain; charset=utf-8' });
      res.end('not found\n');
      return;
    }
    const headers = { 'Content-Type': type, 'Cache-Control': 'no-cache', Vary: 'Accept-Encoding' };
    let body = file;
    const ok = accepted(req.headers['accept-encoding']);
    for (const [encoding, suffix] of [['br', '.br'], ['gzip', '.gz']]) {
      if (ok.has(encoding) && fs.existsSync(file + suffix) && fs.statSync(file + suffix).mtimeMs >= fs.statSync(file).mtimeMs) {
        headers['Content-Encoding'] = encoding;
        body = file + suffix;
        break;
      }
    }
    const stat = fs.statSync(body);
    headers['Content-Length'] = String(stat.size);
    headers.ETag = `"${stat.size.toString(36)}-${Math.floor(stat.mtimeMs).toString(36)}${headers['Content-Encoding'] ? '-' + headers['Content-Encoding'] : ''}"`;
    headers['Last-Modified'] = new Date(stat.mtimeMs).toUTCString();
    if (req.headers['if-none-match'] === headers.ETag) {
      delete headers['Content-Length'];
      res.writeHead(304, headers);
      res.end();
      return;
    }
    res.writeHead(200, headers);
    if (req.method === 'HEAD') res.end();
    else fs.createReadStream(body).pipe(res);
  };
}

if (process.argv[1] && path.resolve(process.argv[1]) === fileURLToPath(import.meta.url)) {
  const dir = process.argv[2] || 'build/web';
  const port = Number(process.argv[3] || process.env.PORT || 8018);
  const server = http.createServer(serveFolder(dir));
  server.listen(port, '127.0.0.1', () => {
    console.log(`Serving ${dir} at http://127.0.0.1:${port}/ (Ctrl-C stops)`);
  });
}
