// make serve-web's server (scripts/serve-web.js) as a person and a stranger
// on the machine meet it: it serves the page alone, as / and /torvel.html,
// and nothing else of the folder it is given, whatever the path; a busy port
// is named, with how to choose another. Needs only node.
//
//   node serve_test.js SOURCE_DIR
'use strict';
const fs = require('fs');
const net = require('net');
const os = require('os');
const path = require('path');
const { spawn, spawnSync } = require('child_process');

const sourceDir = process.argv[2] && path.resolve(process.argv[2]);
if (!sourceDir) {
  console.error('serve_test: usage: serve_test.js SOURCE_DIR');
  process.exit(2);
}
const script = path.join(sourceDir, 'scripts', 'serve-web.js');

class Failure extends Error {}
function fail(message) { throw new Failure(message); }

// One request exactly as written (no client tidies the path), over a socket.
function request(port, method, target) {
  return new Promise((resolve, reject) => {
    const socket = net.connect(port, '127.0.0.1');
    const chunks = [];
    socket.on('connect', () => socket.write(`${method} ${target} HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n`));
    socket.on('data', (d) => chunks.push(d));
    socket.on('error', reject);
    socket.on('end', () => {
      const text = Buffer.concat(chunks).toString('latin1');
      const status = Number((text.match(/^HTTP\/1\.1 (\d{3})/) || [])[1]);
      const split = text.indexOf('\r\n\r\n');
      resolve({ status, body: split < 0 ? '' : text.slice(split + 4), head: split < 0 ? text : text.slice(0, split) });
    });
  });
}

// Starts the server as make serve-web does; resolves with its port.
function start(dir, port) {
  const child = spawn(process.execPath, [script, dir, String(port)], { stdio: ['ignore', 'pipe', 'pipe'] });
  const out = [];
  const ready = new Promise((resolve, reject) => {
    child.stdout.on('data', (d) => {
      out.push(d);
      const m = Buffer.concat(out).toString().match(/http:\/\/127\.0\.0\.1:(\d+)\//);
      if (m) resolve(Number(m[1]));
    });
    child.on('exit', (code) => reject(new Failure(`serve-web ended with ${code} before it listened`)));
  });
  return { child, ready };
}

function freePort() {
  return new Promise((resolve) => {
    const s = net.createServer();
    s.listen(0, '127.0.0.1', () => { const p = s.address().port; s.close(() => resolve(p)); });
  });
}

async function servesThePageAlone(dir) {
  const page = '<!doctype html><title>the page</title>';
  fs.writeFileSync(path.join(dir, 'torvel.html'), page);
  fs.writeFileSync(path.join(dir, 'CMakeCache.txt'), 'CMAKE_HOME_DIRECTORY:INTERNAL=secret\n');
  fs.writeFileSync(path.join(dir, 'compile_commands.json'), '[{"secret": 1}]\n');
  fs.mkdirSync(path.join(dir, 'app'));
  fs.writeFileSync(path.join(dir, 'app', 'torvel.html'), 'an older page');
  fs.writeFileSync(path.join(path.dirname(dir), 'outside.txt'), 'secret outside');

  const server = start(dir, 0);
  try {
    const port = await server.ready;
    // [method, target, status]: the page's two names, with any query, and
    // everything else refused.
    const cases = [
      ['GET', '/', 200], ['GET', '/torvel.html', 200], ['GET', '/torvel.html?world=http://x/a.rvx&palette=b.pal', 200],
      ['GET', '/?caster=baseline', 200], ['HEAD', '/', 200],
      ['GET', '/CMakeCache.txt', 404], ['GET', '/compile_commands.json', 404], ['GET', '/app/', 404],
      ['GET', '/app/torvel.html', 404], ['GET', '/app', 404], ['GET', '/favicon.ico', 404],
      ['GET', '/../outside.txt', 404], ['GET', '/..%2foutside.txt', 404], ['GET', '/%2e%2e/outside.txt', 404],
      ['GET', '/%2E%2E%2Foutside.txt', 404], ['GET', '/./torvel.html', 404], ['GET', '//torvel.html', 404],
      ['GET', '/torvel.html/', 404], ['GET', '/TORVEL.HTML', 404], ['GET', '/torvel%2ehtml', 404],
      ['GET', '/torvel.html%00', 404], ['GET', '/..\\CMakeCache.txt', 404], ['GET', '*', 404],
      ['GET', 'http://127.0.0.1/CMakeCache.txt', 404],
      ['POST', '/', 405], ['DELETE', '/torvel.html', 405],
    ];
    for (const [method, target, status] of cases) {
      const r = await request(port, method, target);
      if (r.status !== status) fail(`${method} ${target} answered ${r.status}, expected ${status}`);
      if (/secret|older page/.test(r.body)) fail(`${method} ${target} gave away another file: ${r.body.slice(0, 80)}`);
      if (status === 200 && method === 'GET' && r.body !== page) fail(`${method} ${target} did not give the page: ${r.body.slice(0, 80)}`);
      if (status === 200 && !/content-type: text\/html/i.test(r.head)) fail(`${method} ${target} is not served as HTML`);
      if (method === 'HEAD' && r.body !== '') fail(`HEAD ${target} sent a body`);
    }
    console.log(`serve_test: ${cases.length} requests: the page alone is served`);
  } finally {
    server.child.kill();
  }
}

async function namesABusyPort(dir) {
  const port = await freePort();
  const other = net.createServer();
  await new Promise((resolve) => other.listen(port, '127.0.0.1', resolve));
  try {
    const r = spawnSync(process.execPath, [script, dir, String(port)], { encoding: 'utf8', timeout: 10000 });
    if (r.status !== 1) fail(`on a busy port serve-web exited with ${r.status}, expected 1`);
    const line = r.stderr.trim();
    if (line.split('\n').length !== 1) fail(`a busy port gave more than one line: ${line}`);
    if (!line.includes(`port ${port} is busy`) || !/make serve-web PORT=\d+/.test(line))
      fail(`a busy port is not named with a way out: '${line}'`);
    console.log(`serve_test: a busy port: ${line}`);
  } finally {
    other.close();
  }
}

function refusesBadArguments(dir) {
  const run = (args) => spawnSync(process.execPath, [script, ...args], { encoding: 'utf8', timeout: 10000 });
  const help = run(['--help']);
  if (help.status !== 0 || !/usage: node scripts\/serve-web\.js DIR \[PORT\]/.test(help.stdout)) fail('--help does not print the usage');
  // [arguments, exit status, the start of the first line]
  const cases = [
    [[], 2, 'serve-web: no DIR given'],
    [[dir, 'eighty'], 2, "serve-web: PORT 'eighty' is not a port number"],
    [[dir, '70000'], 2, "serve-web: PORT '70000' is not a port number"],
    [[dir, '8080', 'more'], 2, "serve-web: one DIR and one PORT, not 'more'"],
    [[path.join(dir, 'app', 'none'), '0'], 1, `serve-web: ${path.join(dir, 'app', 'none', 'torvel.html')} not found`],
  ];
  for (const [args, status, first] of cases) {
    const r = run(args);
    if (r.status !== status || !r.stderr.startsWith(first))
      fail(`serve-web ${args.join(' ')}: status ${r.status}, '${r.stderr.split('\n')[0]}'; expected ${status}, '${first}...'`);
  }
  console.log(`serve_test: --help and ${cases.length} wrong command lines`);
}

(async () => {
  const work = fs.mkdtempSync(path.join(os.tmpdir(), 'torvel-serve-'));
  const dir = path.join(work, 'build-web');
  fs.mkdirSync(dir);
  let status = 0;
  try {
    await servesThePageAlone(dir);
    await namesABusyPort(dir);
    refusesBadArguments(dir);
    console.log('serve_test: passed');
  } catch (e) {
    console.error(e instanceof Failure ? `serve_test: ${e.message}` : `serve_test: ${e.stack || e}`);
    status = 1;
  } finally {
    fs.rmSync(work, { recursive: true, force: true });
  }
  process.exit(status);
})();
