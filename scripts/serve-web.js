// Serves a folder on 127.0.0.1 for the page: node scripts/serve-web.js DIR [PORT]
// (PORT 0 picks a free one). Prints the address of torvel.html.
'use strict';
const http = require('http');
const fs = require('fs');
const path = require('path');

const types = { '.html': 'text/html; charset=utf-8', '.js': 'text/javascript', '.wasm': 'application/wasm',
                '.png': 'image/png', '.rvx': 'application/octet-stream', '.pal': 'application/octet-stream' };

function serve(root, port, onReady) {
  root = path.resolve(root);
  const server = http.createServer((req, res) => {
    let name = decodeURIComponent(new URL(req.url, 'http://127.0.0.1').pathname);
    if (name.endsWith('/')) name += 'torvel.html';
    const file = path.join(root, path.normalize(name));
    if (!file.startsWith(root + path.sep)) { res.writeHead(403); res.end(); return; }
    fs.readFile(file, (err, data) => {
      if (err) { res.writeHead(404, { 'Content-Type': 'text/plain' }); res.end('not found\n'); return; }
      res.writeHead(200, { 'Content-Type': types[path.extname(file)] || 'application/octet-stream' });
      res.end(data);
    });
  });
  server.on('error', (e) => { console.error(`serve-web: ${e.message}`); process.exit(1); });
  server.listen(port, '127.0.0.1', () => onReady(server, server.address().port));
  return server;
}

module.exports = { serve };

if (require.main === module) {
  const dir = process.argv[2];
  const port = Number(process.argv[3] || 8080);
  if (!dir || !fs.existsSync(path.join(dir, 'torvel.html'))) {
    console.error(`serve-web: ${dir || 'DIR'}/torvel.html not found (make web writes build-web/torvel.html)`);
    process.exit(1);
  }
  serve(dir, port, (server, p) => {
    console.log(`serve-web: http://127.0.0.1:${p}/torvel.html (Ctrl+C stops)`);
  });
}
