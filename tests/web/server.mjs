// A static server for the built page on 127.0.0.1, as a plain host would serve it: no special
// headers, gzip when the browser asks for it. `stop()` makes the network look cut: every
// request fails as if the host were gone.
import http from 'node:http';
import fs from 'node:fs';
import path from 'node:path';
import zlib from 'node:zlib';

const TYPES = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript', '.wasm': 'application/wasm',
  '.data': 'application/octet-stream', '.webmanifest': 'application/manifest+json', '.png': 'image/png',
  '.json': 'application/json',
};

export async function serve(root, port = 0) {
  let cut = false;
  const served = [];
  const gzipped = new Map();
  const server = http.createServer((req, res) => {
    if (cut) { req.socket.destroy(); return; }
    const url = new URL(req.url, 'http://127.0.0.1');
    let file = path.normalize(path.join(root, decodeURIComponent(url.pathname)));
    if (!file.startsWith(path.resolve(root))) { res.writeHead(403).end(); return; }
    if (fs.existsSync(file) && fs.statSync(file).isDirectory()) file = path.join(file, 'index.html');
    if (!fs.existsSync(file)) { res.writeHead(404).end('not found'); return; }
    served.push(url.pathname);
    let body = fs.readFileSync(file);
    const headers = { 'Content-Type': TYPES[path.extname(file)] || 'application/octet-stream', 'Cache-Control': 'no-cache' };
    if (/\bgzip\b/.test(req.headers['accept-encoding'] || '')) {
      // Compressed once per version of a file, as a host would keep it.
      const key = `${file}:${fs.statSync(file).mtimeMs}:${body.length}`;
      if (!gzipped.has(key)) gzipped.set(key, zlib.gzipSync(body, { level: 9 }));
      body = gzipped.get(key);
      headers['Content-Encoding'] = 'gzip';
    }
    headers['Content-Length'] = body.length;
    res.writeHead(200, headers);
    res.end(body);
  });
  const sockets = new Set();
  server.on('connection', (s) => { sockets.add(s); s.on('close', () => sockets.delete(s)); });
  await new Promise((resolve) => server.listen(port, '127.0.0.1', resolve));
  return {
    url: `http://127.0.0.1:${server.address().port}/`,
    served,
    cutNetwork() { cut = true; for (const s of sockets) s.destroy(); },
    restoreNetwork() { cut = false; },
    close() { for (const s of sockets) s.destroy(); return new Promise((r) => server.close(r)); },
  };
}

// `node server.mjs DIR [PORT]`: serves DIR until stopped, and says where.
if (import.meta.url === `file://${process.argv[1]}`) {
  const root = process.argv[2] || '.';
  const s = await serve(root, Number(process.argv[3] || 8080));
  console.log(`serving ${path.resolve(root)} on ${s.url}`);
}
