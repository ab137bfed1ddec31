#!/usr/bin/env node
// Serves the built interface (dist/) for a browser, with /kovanta-connection.json answered from
// the environment: KOVANTA_SERVER_URL (default http://127.0.0.1:8765) and KOVANTA_LOCAL_TOKEN.
//   node scripts/serve.mjs [--port 5173] [--host localhost] [--root dist]
import { createReadStream } from 'node:fs';
import { stat } from 'node:fs/promises';
import { createServer } from 'node:http';
import { extname, join, normalize, resolve, sep } from 'node:path';
import { fileURLToPath } from 'node:url';

const kTypes = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.svg': 'image/svg+xml',
  '.png': 'image/png',
  '.json': 'application/json',
  '.woff2': 'font/woff2',
};

function option(name, fallback) {
  const at = process.argv.indexOf(`--${name}`);
  return at > 0 && process.argv[at + 1] ? process.argv[at + 1] : fallback;
}

/** Starts the file server; resolves with the node server once it listens. */
export function serve({ root, port, host, serverUrl, token }) {
  const base = resolve(root);
  const connection = JSON.stringify({ url: serverUrl, token });
  const server = createServer(async (req, res) => {
    const path = decodeURIComponent(new URL(req.url ?? '/', 'http://x').pathname);
    if (path === '/kovanta-connection.json') {
      res.writeHead(200, { 'Content-Type': 'application/json', 'Cache-Control': 'no-store' });
      res.end(connection);
      return;
    }
    const file = normalize(join(base, path === '/' ? 'index.html' : path));
    if (file !== base && !file.startsWith(base + sep)) {
      res.writeHead(403).end();
      return;
    }
    try {
      const info = await stat(file);
      if (!info.isFile()) throw new Error('not a file');
      res.writeHead(200, {
        'Content-Type': kTypes[extname(file)] ?? 'application/octet-stream',
        'Content-Length': info.size,
        'Cache-Control': 'no-cache',
      });
      createReadStream(file).pipe(res);
    } catch {
      res.writeHead(404, { 'Content-Type': 'text/plain' }).end('not found');
    }
  });
  return new Promise((done, fail) => {
    server.once('error', fail);
    server.listen(port, host, () => done(server));
  });
}

if (process.argv[1] === fileURLToPath(import.meta.url)) {
  const here = fileURLToPath(new URL('..', import.meta.url));
  const port = Number(option('port', '5173'));
  const host = option('host', 'localhost');
  await serve({
    root: option('root', join(here, 'dist')),
    port,
    host,
    serverUrl: process.env.KOVANTA_SERVER_URL ?? 'http://127.0.0.1:8765',
    token: process.env.KOVANTA_LOCAL_TOKEN ?? '',
  });
  console.log(`interface: http://${host}:${port}/`);
}
