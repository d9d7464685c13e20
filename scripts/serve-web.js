// Serves the page alone on 127.0.0.1: node scripts/serve-web.js DIR [PORT]
// (make serve-web). DIR/torvel.html answers as / and as /torvel.html, with
// any query (?world=URL, ?palette=URL, ?caster=NAME); every other path is
// 404: nothing else of DIR is served and no folder is listed. PORT 0 picks a
// free one. Prints the page's address.
'use strict';
const http = require('http');
const fs = require('fs');
const path = require('path');

const kPage = 'torvel.html';
const kPaths = new Set(['/', '/' + kPage]);

const usage = `usage: node scripts/serve-web.js DIR [PORT]
Serves DIR/${kPage} alone on http://127.0.0.1:PORT/ (default port 8080; 0 picks a free one),
as / and /${kPage}; every other path answers 404. make serve-web runs it on build-web
(make serve-web PORT=8081 for another port).`;

// The path of a request's target, as sent: only the two names of the page
// are served, so nothing needs decoding or joining to a folder.
function requestPath(url) {
  const q = url.indexOf('?');
  return q < 0 ? url : url.slice(0, q);
}

function answer(res, status, type, body, head) {
  res.writeHead(status, { 'Content-Type': type, 'Content-Length': body.length, 'Cache-Control': 'no-store' });
  res.end(head ? undefined : body);
}

// What a port that cannot be listened on means, and what to do.
function listenError(e, port) {
  if (e.code === 'EADDRINUSE')
    return `port ${port} is busy (another program listens on it): choose another, e.g. make serve-web PORT=${port === 8081 ? 8082 : 8081}`;
  if (e.code === 'EACCES')
    return `port ${port} needs rights this user lacks: choose one above 1023, e.g. make serve-web PORT=8081`;
  return `cannot listen on port ${port}: ${e.code || e.message}`;
}

// Serves DIR/torvel.html; onReady(server, port) once listening, onError(message)
// when the port cannot be had (the default prints it and exits with 1).
function serve(root, port, onReady, onError) {
  const page = path.join(path.resolve(root), kPage);
  const server = http.createServer((req, res) => {
    if (!kPaths.has(requestPath(req.url || ''))) {
      answer(res, 404, 'text/plain; charset=utf-8', Buffer.from('not found\n'), req.method === 'HEAD');
      return;
    }
    if (req.method !== 'GET' && req.method !== 'HEAD') {
      res.setHeader('Allow', 'GET, HEAD');
      answer(res, 405, 'text/plain; charset=utf-8', Buffer.from('only GET and HEAD\n'), false);
      return;
    }
    fs.readFile(page, (err, data) => {  // read at each request: a new build shows at once
      if (err) answer(res, 404, 'text/plain; charset=utf-8', Buffer.from(`${kPage} not found\n`), req.method === 'HEAD');
      else answer(res, 200, 'text/html; charset=utf-8', data, req.method === 'HEAD');
    });
  });
  server.on('error', (e) => {
    const message = listenError(e, port);
    if (onError) onError(message);
    else { console.error(`serve-web: ${message}`); process.exit(1); }
  });
  server.listen(port, '127.0.0.1', () => onReady(server, server.address().port));
  return server;
}

module.exports = { serve };

if (require.main === module) {
  const args = process.argv.slice(2);
  if (args.includes('--help') || args.includes('-h')) {
    console.log(usage);
    process.exit(0);
  }
  const [dir, portText = '8080'] = args;
  if (!dir || args.length > 2 || !/^\d+$/.test(portText) || Number(portText) > 65535) {
    console.error(!dir ? 'serve-web: no DIR given' : args.length > 2 ? `serve-web: one DIR and one PORT, not '${args[2]}'`
                                                   : `serve-web: PORT '${portText}' is not a port number (0 to 65535)`);
    console.error(usage);
    process.exit(2);
  }
  const port = Number(portText);
  if (!fs.existsSync(path.join(dir, kPage))) {
    console.error(`serve-web: ${path.join(dir, kPage)} not found (make web writes build-web/${kPage})`);
    process.exit(1);
  }
  serve(dir, port, (server, p) => {
    console.log(`serve-web: http://127.0.0.1:${p}/ (${path.join(dir, kPage)} alone; Ctrl+C stops)`);
  });
}
