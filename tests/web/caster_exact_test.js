// The page's caster, exact to the byte in the browser: in headless Chromium,
// frames drawn by WebAssembly are held against the desktop's reference caster
// (renderFrame, TORVEL_CASTER=reference).
//
//   node caster_exact_test.js CHECK.js PAGE.html RVX SDL_REFERENCE DATA_DIR NODE_MODULES CHROMIUM [SEED]
//
// 1. The caster check module (tests/wasm/caster_check.cpp, built as the page's
//    module is) draws, with the page's default path, the frames that
//    `rvx render WORLD --steps ... --format raw` draws on the desktop: the demo
//    world from its start and from random walks, and random views of generated
//    worlds (convex rooms, openings anywhere, some with hostile numbers),
//    frames in a row at qualities 1, 2 and 3 with the hit record carried over.
//    Every byte of every frame must match, and the frames of the worlds without
//    hostile numbers must be the path's own (none handed to renderFrame).
// 2. The page itself (PAGE.html, from file://) plays the demo world from the
//    quality prompt, turning, walking and changing the quality with the keys,
//    and at every grab its canvas must show what the headless program with the
//    reference caster shows after the same keys: with the page's default
//    path (simd128), and again as a browser without WebAssembly SIMD sees it,
//    which gets the page's module without 128-bit vectors and its plain caster.
'use strict';
const fs = require('fs');
const os = require('os');
const path = require('path');
const { execFileSync } = require('child_process');

const argv = process.argv.slice(2);
const [checkModule, pageFile, rvx, reference, dataDir, nodeModules, chromiumPath] = argv.map((a) => path.resolve(a));
if (argv.length < 7) {
  console.error('caster_exact_test: usage: caster_exact_test.js CHECK.js PAGE.html RVX SDL_REFERENCE DATA_DIR NODE_MODULES CHROMIUM [SEED]');
  process.exit(2);
}
const seed = Number(argv[7] || 20270102);
const { chromium } = require(path.join(nodeModules, 'playwright-core'));

class Failure extends Error {}
function fail(message) { throw new Failure(message); }

// A small seeded generator, so that a failure can be run again (SEED).
function generator(s) {
  let state = s >>> 0;
  const next = () => {
    state = (state + 0x6d2b79f5) >>> 0;
    let t = state;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
  return {
    uniform: (low, high) => low + Math.floor(next() * (high - low + 1)),
    real: (low, high) => low + next() * (high - low),
    chance: (percent) => next() * 100 < percent,
    pick: (list) => list[Math.floor(next() * list.length)],
  };
}
const random = generator(seed);

// ---- Worlds: the binary world file (world/world_format.h) ----
function worldFile(sectors, viewer) {
  const parts = [Buffer.from('RKv10', 'latin1')];
  const i16 = (v) => { const b = Buffer.alloc(2); b.writeInt16LE(v); return b; };
  parts.push(i16(sectors.length));
  for (const s of sectors) {
    parts.push(i16(s.stored), i16(s.count === undefined ? s.walls.length : s.count));
    for (const w of s.walls) {
      const b = Buffer.alloc(60);
      b.writeInt32LE(w.xMin, 0);
      b.writeInt32LE(w.xMax, 4);
      b.writeFloatLE(w.slope, 32);
      b.writeFloatLE(w.intercept, 36);
      b.writeInt16LE(w.neighbour, 58);
      parts.push(b);
    }
  }
  parts.push(i16(0));  // no items
  const v = Buffer.alloc(20);
  v.writeInt16LE(viewer.angle, 0);
  v.writeFloatLE(viewer.x, 2);
  v.writeFloatLE(viewer.x, 6);
  v.writeFloatLE(viewer.y, 10);
  v.writeFloatLE(viewer.y, 14);
  v.writeInt16LE(viewer.sector, 18);
  parts.push(v);
  return Buffer.concat(parts);
}

// Random convex rooms around their own centres, sides open into random
// sectors (the same room too); a hostile world has odd numbers in places.
const oddReals = [NaN, Infinity, -Infinity, 3e38, -3e38, 1e-38, 0, -0, 1e12, 1e-12];
const oddInts = [-2147483648, 2147483647, 16777217, -16777217, 0, 1 << 30];
function generatedWorld(hostile) {
  const count = random.uniform(1, 30);
  const sectors = [];
  for (let s = 1; s <= count; ++s) {
    const sector = { stored: random.uniform(-2, 3), walls: [] };
    if (hostile && random.chance(5)) sector.stored = random.pick([-163, 163, 32767, -32768]);
    const cx = random.real(-300, 300), cy = random.real(-300, 300), radius = random.real(5, 400);
    const sides = random.uniform(3, random.chance(10) ? 50 : 12);
    const turn = random.real(0, 6.28);
    for (let i = 0; i < sides; ++i) {
      const a1 = turn + 6.2831853 * i / sides, a2 = turn + 6.2831853 * (i + 1) / sides;
      const x1 = Math.fround(cx + radius * Math.cos(a1)), y1 = Math.fround(cy + radius * Math.sin(a1));
      const x2 = Math.fround(cx + radius * Math.cos(a2)), y2 = Math.fround(cy + radius * Math.sin(a2));
      const w = { slope: Math.fround((y2 - y1) / (x2 - x1)), neighbour: 0 };
      w.intercept = Math.fround(y1 - w.slope * x1);
      w.xMin = Math.floor(Math.min(x1, x2));
      w.xMax = Math.ceil(Math.max(x1, x2));
      if (random.chance(35)) w.neighbour = random.uniform(1, count);
      if (hostile && random.chance(10)) w.slope = random.pick(oddReals);
      if (hostile && random.chance(10)) w.intercept = random.pick(oddReals);
      if (hostile && random.chance(5)) w.xMin = random.pick(oddInts);
      if (hostile && random.chance(5)) w.xMax = random.pick(oddInts);
      if (hostile && random.chance(3)) w.neighbour = random.uniform(0, 30);
      sector.walls.push(w);
    }
    if (hostile && random.chance(3)) sector.count = random.uniform(-3, sector.walls.length);
    sectors.push(sector);
  }
  const viewer = { x: random.real(-500, 500), y: random.real(-500, 500), angle: random.uniform(0, 1280), sector: random.uniform(1, count) };
  if (hostile && random.chance(10)) viewer.x = random.pick(oddReals);
  if (hostile && random.chance(10)) viewer.y = random.pick(oddReals);
  if (hostile && random.chance(5)) viewer.sector = random.uniform(0, 30);
  return worldFile(sectors, viewer);
}

// Worlds at the edges of the lanes' exactness (as the desktop's wide caster
// tests have them): the viewer all but on steep walls, openings that name
// each other alone, counts outside the tables, NaN lines, lines through the
// viewer and a unit in the last place beside it, at -0, beside a subnormal,
// and far out along an axis. Each at every quality and at headings on and
// beside the axes.
function wall(xMin, xMax, slope, intercept, neighbour = 0) {
  return { xMin, xMax, slope, intercept, neighbour };
}
function edgeWorlds() {
  const one = (walls, viewer = {}, extra = []) =>
    worldFile([{ stored: 0, walls }].concat(extra), { x: 0, y: 0, angle: 0, sector: 1, ...viewer });
  const denorm = 1.401298464324817e-45;
  return [
    worldFile([{ stored: -163, walls: [wall(-1, 1, -1e12, 1), wall(-1, 1, 1e12, 1)] }, { stored: 163, walls: [] }],
              { x: 0, y: 0, angle: 0, sector: 1 }),
    one([wall(0, 1, -1e9, 1e-6)]),
    one([wall(49, 51, -1000, 50000, 2)], {}, [{ stored: 1, walls: [wall(49, 51, -1000, 50000, 1)] }]),
    worldFile([{ stored: 0, walls: [wall(-100, 100, -0.1, -30), wall(-100, 100, 0.1, 30, 30)] }, { stored: 0, count: -7, walls: [] }],
              { x: 0, y: 0, angle: 0, sector: 1 }),
    one([wall(-100, 100, NaN, 5), wall(-100, 100, 1, NaN)], { y: NaN }),
    one([wall(-100, 100, 0.5, 0), wall(-100, 100, -2, 0), wall(-100, 100, 3, 1e-38), wall(-100, 100, -0.25, -1e-38),
         wall(-100, 100, 0, 40), wall(-100, 100, 0, -40)], { x: 0, y: -0 }),
    one([wall(-100, 100, 1, 4), wall(-100, 100, -1, 10), wall(-100, 100, 1, 4.0000005), wall(-100, 100, -1, 9.999999),
         wall(-100, 100, 0, 60), wall(-100, 100, 0, -60)], { x: 3, y: 7 }),
    one([wall(-100, 100, 1, 0), wall(-100, 100, -1, 0), wall(-100, 100, 0, 30), wall(-100, 100, 0, -30)], { x: denorm, y: -denorm }),
    one([wall(-2000000, 2000000, 0, 1), wall(-2000000, 2000000, 0, -1), wall(-2000000, 2000000, 1e-7, 3)], { x: 1e6 }),
    one([wall(-3, 3, 1e3, 999000), wall(-3, 3, -1e3, 999000)], { x: 0, y: 1e6 }),
  ];
}
function edgeSteps() {
  const steps = [];
  for (const quality of [1, 2, 3]) {
    steps.push(`quality:${quality}`);
    let angle = 0;
    for (const to of [0, 1, 160, 320, 700, 1280]) steps.push(`turn:${to - angle}`, 'frame'), angle = to;
    steps.push(`turn:${-angle}`);
  }
  return steps.join(',');
}

// Frames in a row: every quality, turns and walks between them.
function stepList(frames) {
  const steps = [];
  for (let f = 0; f < frames; ++f) {
    steps.push(`quality:${f < 3 ? f + 1 : random.uniform(1, 3)}`, 'frame');
    if (random.chance(70)) steps.push(`turn:${random.uniform(-200, 200)}`);
    if (random.chance(50)) steps.push(`move:${random.uniform(-12, 12)}`);
  }
  return steps.join(',');
}

// The desktop's frames: rvx render with the reference caster; null where the
// loader refuses the world.
function desktopFrames(world, steps, work) {
  const file = path.join(work, 'case.rvx');
  fs.writeFileSync(file, world);
  try {
    return execFileSync(rvx, ['render', file, '--steps', steps, '--format', 'raw', '-o', '-'],
                        { env: { ...process.env, TORVEL_CASTER: 'reference' }, stdio: ['ignore', 'pipe', 'pipe'], maxBuffer: 1 << 28 });
  } catch (e) {
    if (e.status === 1 && /refused by the viewer's loader/.test(String(e.stderr))) return null;
    throw e;
  }
}

// In the page: the module's frames of the same world and steps.
async function moduleFrames(page, world, steps, pathName) {
  const result = await page.evaluate(({ bytes, steps, pathName }) => {
    const M = window.Module;
    const world = Uint8Array.from(atob(bytes), (c) => c.charCodeAt(0));
    const size = world.length + M.lengthBytesUTF8(steps) + M.lengthBytesUTF8(pathName) + 2;
    const input = M._torvel_check_input(window.check, size);
    M.HEAPU8.set(world, input);
    const stepsAt = input + world.length;
    M.stringToUTF8(steps, stepsAt, M.lengthBytesUTF8(steps) + 1);
    const pathAt = stepsAt + M.lengthBytesUTF8(steps) + 1;
    M.stringToUTF8(pathName, pathAt, M.lengthBytesUTF8(pathName) + 1);
    const frames = M._torvel_check_render(window.check, input, world.length, 0, 0, 0, 0, 0, stepsAt, pathAt);
    if (frames < 0) return { frames, error: M.UTF8ToString(M._torvel_check_error(window.check)) };
    const at = M._torvel_check_frames(window.check);
    const data = M.HEAPU8.subarray(at, at + frames * 64000);
    let s = '';
    for (let i = 0; i < data.length; i += 0x8000) s += String.fromCharCode.apply(null, data.subarray(i, i + 0x8000));
    return { frames, drawn: M._torvel_check_drawn(window.check), data: btoa(s) };
  }, { bytes: world.toString('base64'), steps, pathName });
  if (result.data !== undefined) result.data = Buffer.from(result.data, 'base64');
  return result;
}

function compareFrames(expected, got, steps, what) {
  if (got.length !== expected.length) fail(`${what}: ${got.length / 64000} frames, the desktop drew ${expected.length / 64000}`);
  for (let i = 0; i < expected.length; ++i) {
    if (expected[i] !== got[i]) {
      const frame = Math.floor(i / 64000), p = i % 64000;
      fail(`${what}: frame ${frame + 1} of steps ${steps}: pixel ${p % 320},${Math.floor(p / 320)} is ${got[i]}, the reference's ${expected[i]}`);
    }
  }
}

async function checkModule_(browser, work) {
  const page = await browser.newPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push(e.message));
  await page.goto('about:blank');
  await page.evaluate(() => {
    window.Module = { onRuntimeInitialized: () => { window.check = window.Module._torvel_check_new(); } };
  });
  await page.addScriptTag({ content: fs.readFileSync(checkModule, 'utf8') });
  await page.waitForFunction(() => window.check, null, { timeout: 20000 }).catch(() => fail(`the check module did not start: ${errors[0] || ''}`));
  const { paths, defaultPath } = await page.evaluate(() => {
    const M = window.Module;
    const paths = [];
    for (let i = 0; M._torvel_check_path_name(i); ++i) paths.push(M.UTF8ToString(M._torvel_check_path_name(i)));
    return { paths, defaultPath: M.UTF8ToString(M._torvel_check_default_path()) };
  });
  if (!paths.includes('simd128')) fail(`the page's module has no simd128 path (paths: ${paths.join(', ')})`);
  if (defaultPath !== 'simd128') fail(`the page's module draws with ${defaultPath} by default, not simd128`);

  // The projection of rows against the rounded double quotient, on the
  // desktop tests' pairs.
  const projection = await page.evaluate((name) => {
    const M = window.Module;
    const at = M._torvel_check_input(window.check, name.length + 1 + 4);
    M.stringToUTF8(name, at + 4, name.length + 1);
    const wrong = M._torvel_check_projection(at + 4, at);
    return { wrong, cases: M.HEAP32[at >> 2] };
  }, defaultPath);
  if (projection.wrong !== 0) fail(`the ${defaultPath} path projects ${projection.wrong < 0 ? 'no rows of its own' : `${projection.wrong} of ${projection.cases} pairs to other rows than the rounded double quotient`}`);
  console.log(`caster_exact_test: the ${defaultPath} path projects ${projection.cases} pairs of numerator and distance to the rows of the rounded double quotient`);

  const demo = fs.readFileSync(path.join(dataDir, 'tsunami.rvx'));
  const cases = [{ what: 'the demo world from its start', world: demo, steps: 'quality:1,frame,quality:2,frame,quality:3,frame', own: true }];
  for (let n = 0; n < 12; ++n) {
    // A walk from the start to somewhere in the world, then frames from there.
    const walk = [];
    for (let s = 0; s < 12; ++s) walk.push(`turn:${random.uniform(-640, 640)}`, `move:${random.uniform(-60, 20)}`);
    cases.push({ what: `the demo world, walk ${n + 1}`, world: demo, steps: walk.join(',') + ',' + stepList(6), own: true });
  }
  for (let n = 0; n < 60; ++n) {
    const hostile = random.chance(30);
    cases.push({ what: `generated world ${n + 1}${hostile ? ' (hostile)' : ''}`, world: generatedWorld(hostile), steps: stepList(6), own: !hostile });
  }
  edgeWorlds().forEach((world, n) => cases.push({ what: `edge world ${n + 1}`, world, steps: edgeSteps(), own: false }));
  let frames = 0, refused = 0;
  for (const c of cases) {
    const expected = desktopFrames(c.world, c.steps, work);
    const got = await moduleFrames(page, c.world, c.steps, defaultPath);
    if (expected === null) {
      if (got.frames !== -1 || !/^refused/.test(got.error)) fail(`${c.what}: the desktop refuses the world, the module does not`);
      ++refused;
      continue;
    }
    if (got.frames < 0) fail(`${c.what}: the module: ${got.error}`);
    compareFrames(expected, got.data, c.steps, c.what);
    if (c.own && got.drawn !== got.frames) fail(`${c.what}: ${got.frames - got.drawn} of ${got.frames} frames were not the ${defaultPath} path's own`);
    frames += got.frames;
  }
  if (errors.length) fail(`the check module reported: ${errors[0]}`);
  await page.close();
  console.log(`caster_exact_test: ${frames} frames of ${cases.length - refused} worlds and walks drawn by the page's ${defaultPath} path match the desktop's reference to the byte` +
              (refused ? ` (${refused} worlds refused by both loaders)` : ''));
}

// ---- The page itself ----
function readPpm(file) {
  const data = fs.readFileSync(file);
  const header = data.toString('latin1', 0, 64).match(/^P6\s+(\d+)\s+(\d+)\s+255\s/);
  if (!header) fail(`${file} is not a PPM image`);
  return { w: Number(header[1]), h: Number(header[2]), rgb: data.subarray(header[0].length) };
}

async function compareCanvas(page, expectedFile, what) {
  const shot = await page.evaluate(() => window.torvel.picture());
  const rgba = Buffer.from(shot.rgba, 'base64');
  const expected = readPpm(expectedFile);
  if (shot.w !== expected.w || shot.h !== expected.h) fail(`${what}: the canvas is ${shot.w}x${shot.h}, expected ${expected.w}x${expected.h}`);
  for (let i = 0; i < shot.w * shot.h; ++i) {
    const o = i * 4, e = i * 3;
    if (rgba[o] !== expected.rgb[e] || rgba[o + 1] !== expected.rgb[e + 1] || rgba[o + 2] !== expected.rgb[e + 2])
      fail(`${what}: canvas pixel (${i % shot.w}, ${Math.floor(i / shot.w)}) is ${rgba[o]},${rgba[o + 1]},${rgba[o + 2]}, ` +
           `the reference's ${expected.rgb[e]},${expected.rgb[e + 1]},${expected.rgb[e + 2]}`);
  }
}

// The keys of the page's run, as the headless program's input file has them.
function pageActions() {
  const actions = [['type', '1'], ['key', 'Return'], ['key', 'Return'], ['grab', 'start1']];
  const keys = ['Up', 'Up', 'Up', 'Left', 'Right', 'Down'];
  let grabs = 0;
  for (const quality of ['2', '3', '1', '3', '2']) {
    for (let k = 0; k < 4; ++k) actions.push(['key', random.pick(keys)]);
    actions.push(['grab', `walk${++grabs}`]);
    actions.push(['key', quality]);
    actions.push(['grab', `quality${quality}-${grabs}`]);
  }
  return actions;
}

const keyNames = { Return: 'Enter', Up: 'ArrowUp', Down: 'ArrowDown', Left: 'ArrowLeft', Right: 'ArrowRight' };

// The headless program's pictures after the keys of the page's run.
function desktopPictures(actions, work) {
  const input = path.join(work, 'page_input.txt');
  // (The headless run leaves play at the end, to end with status 0.)
  fs.writeFileSync(input, actions.concat([['key', 'Escape']]).map((a) => a.join(' ')).join('\n') + '\n');
  const run = path.join(work, 'desktop');
  fs.mkdirSync(run);
  for (const name of ['tsunami.rvx', 'grad.pal']) fs.copyFileSync(path.join(dataDir, name), path.join(run, name));
  const expected = path.join(work, 'expected');
  fs.mkdirSync(expected);
  execFileSync(reference, [input, '2', expected], { cwd: run, stdio: 'ignore', env: { ...process.env, TORVEL_CASTER: 'reference' } });
  return expected;
}

// The page plays the keys; `simd` false: as a browser without WebAssembly
// SIMD, which answers no when the page asks whether it takes a module with
// 128-bit vectors, and the page starts its module without them.
async function checkPage(browser, actions, expected, simd) {
  const what = simd ? 'the page' : 'the page without WebAssembly SIMD';
  const context = await browser.newContext({ viewport: { width: 800, height: 300 } });
  if (!simd) await context.addInitScript(() => { WebAssembly.validate = () => false; });
  const page = await context.newPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push(e.message));
  try {
    await page.goto('file://' + pageFile);
    await page.waitForFunction(() => window.torvel && window.torvel.page !== 0 && window.torvel.lines.length >= 3, null, { timeout: 20000 })
      .catch(() => fail(`${what}: the program did not start`));
    // The path the program draws with, as its own table names it.
    const caster = await page.evaluate(() => {
      const heap = Module.HEAPU8;
      let name = '';
      for (let at = Module._torvel_page_caster(); heap[at]; ++at) name += String.fromCharCode(heap[at]);
      return name;
    });
    const wanted = simd ? 'simd128' : 'reference';
    if (caster !== wanted) fail(`${what} draws with ${caster}, not ${wanted}`);
    await page.check('#square');
    // The stage 400 pixels high: the picture at twice its size, as the
    // headless program's scale 2 draws it.
    let height = 300;
    for (let i = 0; i < 4; ++i) {
      const stage = await page.evaluate(() => document.getElementById('stage').getBoundingClientRect().height);
      if (Math.abs(stage - 400) < 0.25) break;
      height += Math.round(400 - stage);
      await page.setViewportSize({ width: 800, height });
      await page.waitForTimeout(50);
    }
    await page.focus('#screen');
    for (const [verb, a] of actions) {
      if (verb === 'type') await page.keyboard.type(a, { delay: 40 });
      else if (verb === 'key') await page.keyboard.press(keyNames[a] || a);
      else {
        await page.waitForTimeout(700);
        await compareCanvas(page, path.join(expected, `${a}.expected.ppm`), `${what}, '${a}'`);
      }
      await page.waitForTimeout(200);
    }
    if (errors.length) fail(`${what} reported: ${errors[0]}`);
    console.log(`caster_exact_test: ${what}: ${actions.filter((a) => a[0] === 'grab').length} pictures of the demo world at qualities 1, 2 and 3 ` +
                `drawn with ${caster} match the reference's`);
  } finally {
    await context.close();
  }
}

(async () => {
  const work = fs.mkdtempSync(path.join(os.tmpdir(), 'torvel-exact-'));
  let browser = null, status = 0;
  try {
    const args = process.getuid && process.getuid() === 0 ? ['--no-sandbox'] : [];
    browser = await chromium.launch({ executablePath: chromiumPath, headless: true, args });
    await checkModule_(browser, work);
    const actions = pageActions();
    const expected = desktopPictures(actions, work);
    await checkPage(browser, actions, expected, true);
    await checkPage(browser, actions, expected, false);
  } catch (e) {
    console.error(e instanceof Failure ? `caster_exact_test: ${e.message} (seed ${seed})` : `caster_exact_test: ${e.stack || e}`);
    status = 1;
  } finally {
    if (browser) await browser.close();
    fs.rmSync(work, { recursive: true, force: true });
  }
  process.exit(status);
})();
