// End-to-end test of the page in headless Chromium, driven by playwright-core
// as a person would drive it: the input of the window's end-to-end test
// (tests/sdl/window_input.txt), with the world and palette of that test given
// to the page as "your own world". At every grab the canvas must show, pixel
// for pixel, what the headless run of the same input shows.
//
//   node page_test.js PAGE.html SDL_REFERENCE RVX SOURCE_DIR NODE_MODULES CHROMIUM
//
// Three runs: served over HTTP at a letterboxed page size, served at a device
// pixel ratio of 2, and opened from file://. The second draws the picture on
// the page's own thread (?present=page), the others in the page's worker.
'use strict';
const fs = require('fs');
const os = require('os');
const path = require('path');
const { execFileSync } = require('child_process');

const [pageFile, reference, rvx, sourceDir, nodeModules, chromiumPath] = process.argv.slice(2).map((a) => a && a.includes('/') ? path.resolve(a) : a);
if (!chromiumPath) {
  console.error('page_test: usage: page_test.js PAGE.html SDL_REFERENCE RVX SOURCE_DIR NODE_MODULES CHROMIUM');
  process.exit(2);
}
const { chromium } = require(path.join(nodeModules, 'playwright-core'));
const { serve } = require(path.join(sourceDir, 'scripts', 'serve-web.js'));

const settle = 250;  // ms for the program to take each action, as in the window's test

class Failure extends Error {}
function fail(message) { throw new Failure(message); }

function readPpm(file) {
  const data = fs.readFileSync(file);
  const header = data.toString('latin1', 0, 64).match(/^P6\s+(\d+)\s+(\d+)\s+255\s/);
  if (!header) fail(`${file} is not a PPM image`);
  return { w: Number(header[1]), h: Number(header[2]), rgb: data.subarray(header[0].length) };
}

// The largest 8:5 rectangle that fits, centred (square pixels), as the backend computes it.
function letterbox(w, h) {
  const rw = Math.min(w, Math.floor(h * 8 / 5));
  const rh = Math.min(h, Math.floor(w * 5 / 8));
  return { x: Math.floor((w - rw) / 2), y: Math.floor((h - rh) / 2), w: rw, h: rh };
}

function readScript() {
  const actions = [];
  const text = fs.readFileSync(path.join(sourceDir, 'tests', 'sdl', 'window_input.txt'), 'utf8');
  for (const line of text.split('\n')) {
    const words = line.trim().split(/\s+/);
    if (!words[0] || words[0].startsWith('#')) continue;
    actions.push(words);
  }
  return actions;
}

const keyNames = { Return: 'Enter', Escape: 'Escape', Up: 'ArrowUp', Down: 'ArrowDown', Left: 'ArrowLeft', Right: 'ArrowRight' };

async function canvasPixels(page) {
  return page.evaluate(async () => {
    const c = document.getElementById('screen');
    const picture = await window.torvel.picture();
    const dpr = window.devicePixelRatio;
    const stage = document.getElementById('stage').getBoundingClientRect();
    const r = c.getBoundingClientRect();
    return {
      w: picture.w, h: picture.h, rgba: picture.rgba,
      stage: { w: Math.round(stage.width * dpr), h: Math.round(stage.height * dpr) },
      shown: { x: (r.x - stage.x) * dpr, y: (r.y - stage.y) * dpr, w: r.width * dpr, h: r.height * dpr },
    };
  });
}

// The canvas holds the picture enlarged by whole pixels and is shown in the
// letterbox rectangle of the stage: at the sizes tested, one canvas pixel to
// one pixel of the screen.
async function compareCanvas(page, expectedFile, what) {
  const shot = await canvasPixels(page);
  const rgba = Buffer.from(shot.rgba, 'base64');
  const expected = readPpm(expectedFile);
  const r = letterbox(shot.stage.w, shot.stage.h);
  const s = shot.shown;
  if (Math.abs(s.x - r.x) > 0.01 || Math.abs(s.y - r.y) > 0.01 || Math.abs(s.w - r.w) > 0.01 || Math.abs(s.h - r.h) > 0.01)
    fail(`${what}: the picture is shown at ${s.w}x${s.h}+${s.x}+${s.y} on a ${shot.stage.w}x${shot.stage.h} stage, expected ${r.w}x${r.h}+${r.x}+${r.y}`);
  if (shot.w !== expected.w || shot.h !== expected.h)
    fail(`${what}: the canvas is ${shot.w}x${shot.h}, expected ${expected.w}x${expected.h}`);
  let differing = 0, first = null;
  for (let i = 0; i < shot.w * shot.h; ++i) {
    const o = i * 4, e = i * 3;
    if (rgba[o] !== expected.rgb[e] || rgba[o + 1] !== expected.rgb[e + 1] || rgba[o + 2] !== expected.rgb[e + 2]) {
      if (differing++ === 0)
        first = `(${i % shot.w}, ${Math.floor(i / shot.w)}): ${rgba[o]},${rgba[o + 1]},${rgba[o + 2]} instead of ` +
                `${expected.rgb[e]},${expected.rgb[e + 1]},${expected.rgb[e + 2]}`;
    }
  }
  if (differing) fail(`${what}: ${differing} pixels differ from the headless run's, first at ${first}`);
}

async function waitFor(page, predicate, arg, ms, what) {
  try {
    await page.waitForFunction(predicate, arg, { timeout: ms, polling: 50 });
  } catch (e) {
    fail(`${what} (within ${ms} ms)`);
  }
}

// The recording of the session, downloaded from the page, must replay
// headless to the same end: rvx play checks the recorded passes, last
// picture and closing screen.
async function checkRecording(page, files, what) {
  const download = page.waitForEvent('download', { timeout: 5000 });
  await page.evaluate(() => document.getElementById('recording').click());
  const file = await download.catch(() => fail(`${what}: the recording button gave no download`));
  if (file.suggestedFilename() !== 'torvel-session.script') fail(`${what}: the recording is named ${file.suggestedFilename()}`);
  const script = path.join(path.dirname(files.world), 'session.script');
  fs.copyFileSync(await file.path(), script);
  const text = fs.readFileSync(script, 'utf8');
  if (!text.startsWith('# TORVEL session recording') || !/\n# end: /.test(text))
    fail(`${what}: the recording is not a whole session: ${text.slice(0, 200)}`);
  try {
    execFileSync(rvx, ['play', script], { cwd: path.dirname(script), stdio: 'pipe' });
  } catch (e) {
    fail(`${what}: the recording does not replay to the same end: ${String(e.stderr || e.message).trim()}`);
  }
}

async function run(browser, config, files) {
  const what = config.name;
  const context = await browser.newContext({
    viewport: { width: config.width, height: 300 },
    deviceScaleFactor: config.dpr,
    acceptDownloads: true,
  });
  const page = await context.newPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push(e.message));
  try {
    await page.goto(config.url);
    await waitFor(page, () => window.torvel && window.torvel.page !== 0, null, 10000, `${what}: the program did not start`);
    const presenter = await page.evaluate(() => window.torvel.presenter);
    if (presenter !== (config.presenter || 'worker')) fail(`${what}: the picture is drawn by the ${presenter}`);
    if (config.record) {  // the setting takes effect when the page is loaded again
      await page.check('#record');
      await page.reload();
      await waitFor(page, () => window.torvel && window.torvel.page !== 0, null, 10000, `${what}: the program did not start again`);
    }
    await waitFor(page, () => window.torvel.lines.length >= 3, null, 10000, `${what}: no quality prompt`);

    // The page's settings: square pixels, one mickey per pixel of motion.
    await page.check('#square');
    await page.fill('#sensitivity', '1');
    await page.dispatchEvent('#sensitivity', 'change');
    // Your own world: the window test's world and palette replace the demo's.
    await page.setInputFiles('#pick', [files.world, files.palette]);
    await waitFor(page, () => /world: .*palette: /.test(document.getElementById('files').textContent), null, 5000,
                  `${what}: the page did not take the world and the palette`);

    // The stage below the page's header gets exactly the size wanted.
    let height = 300;
    for (let i = 0; i < 4; ++i) {
      const stage = await page.evaluate(() => document.getElementById('stage').getBoundingClientRect().height);
      if (Math.abs(stage - config.stageHeight) < 0.25) break;
      height += Math.round(config.stageHeight - stage);
      await page.setViewportSize({ width: config.width, height });
      await page.waitForTimeout(50);
    }
    const want = { w: config.width * config.dpr, h: config.stageHeight * config.dpr };
    const stage = await page.evaluate(() => {
      const r = document.getElementById('stage').getBoundingClientRect();
      return { w: Math.round(r.width * window.devicePixelRatio), h: Math.round(r.height * window.devicePixelRatio) };
    });
    if (stage.w !== want.w || stage.h !== want.h)
      fail(`${what}: the stage is ${stage.w}x${stage.h} device pixels, not ${want.w}x${want.h}`);
    await page.focus('#screen');

    const box = await page.evaluate(() => { const r = document.getElementById('screen').getBoundingClientRect(); return { x: r.x + r.width / 2, y: r.y + r.height / 2 }; });
    let mouse = { x: box.x, y: box.y };
    await page.mouse.move(mouse.x, mouse.y);

    for (const [verb, a, b] of readScript()) {
      if (verb === 'key' && a === 'Escape') continue;  // after the screenshot check
      switch (verb) {
        case 'type': await page.keyboard.type(a, { delay: 40 }); break;
        case 'key': await page.keyboard.press(keyNames[a] || a); break;
        case 'mouse':
        case 'free-mouse':
          mouse = { x: mouse.x + Number(a), y: mouse.y + Number(b) };
          await page.mouse.move(mouse.x, mouse.y);
          break;
        case 'release':  // the browser lets the mouse go
          await page.evaluate(() => document.exitPointerLock());
          await waitFor(page, () => document.pointerLockElement === null, null, 2000, `${what}: the mouse was not let go`);
          break;
        case 'click':
          mouse = { x: box.x, y: box.y };
          await page.mouse.click(mouse.x, mouse.y);
          await waitFor(page, () => document.pointerLockElement !== null, null, 2000, `${what}: a click did not take the mouse`);
          break;
        case 'grab':
          await page.waitForTimeout(1000);
          if (a === 'play' && !(await page.evaluate(() => document.pointerLockElement !== null)))
            fail(`${what}: the mouse is not taken during play`);
          await compareCanvas(page, path.join(files.expected[config.scale], `${a}.expected.ppm`), `${what}: '${a}' screen`);
          break;
        default: fail(`unknown action ${verb}`);
      }
      await page.waitForTimeout(settle);
    }

    // The screenshot button: the picture as a PNG download.
    const download = page.waitForEvent('download', { timeout: 5000 });
    await page.evaluate(() => document.getElementById('screenshot').click());
    const file = await download.catch(() => fail(`${what}: the screenshot button gave no download`));
    if (file.suggestedFilename() !== 'torvel-0001.png') fail(`${what}: the screenshot is named ${file.suggestedFilename()}`);
    const png = fs.readFileSync(await file.path());
    if (png.length < 100 || png.toString('latin1', 1, 4) !== 'PNG' || png.readUInt32BE(16) !== 320 || png.readUInt32BE(20) !== 200)
      fail(`${what}: the screenshot is not a 320x200 PNG`);

    await page.keyboard.press('Escape');
    await waitFor(page, () => window.torvel.lines.some((l) => l.startsWith('Average FPS:')), null, 5000,
                  `${what}: no closing screen after Escape`);
    await page.waitForTimeout(1000);
    if (await page.evaluate(() => window.torvel.exitStatus !== null)) fail(`${what}: the final screen did not stay until a key was pressed`);
    await page.keyboard.press('Space');
    await waitFor(page, () => window.torvel.exitStatus !== null, null, 5000, `${what}: the program did not end after a key`);
    const status = await page.evaluate(() => window.torvel.exitStatus);
    if (status !== 0) fail(`${what}: exit status ${status}, expected 0`);

    if (config.record) await checkRecording(page, files, what);

    const lines = await page.evaluate(() => window.torvel.lines);
    for (const line of ['TORVEL v0.9', 'March, 2003 - Created by Ilse Varno', 'Select Quality (1 = best, 3 = worst) : 2',
                        'press enter to begin, escape to exit', 'Info and updates on TORVEL can be found at...',
                        'Please send any questions or comments to...'])
      if (!lines.includes(line)) fail(`${what}: the console lacks the line '${line}'`);
    if (!lines.some((l) => /^Average FPS: \d+$/.test(l))) fail(`${what}: the console lacks the average`);
    if (!lines.some((l) => /^Maximum FPS: \d+$/.test(l))) fail(`${what}: the console lacks the maximum`);
    if (!lines[lines.length - 12].startsWith('Average FPS:')) fail(`${what}: the closing screen is not the last twelve lines`);
    if (errors.length) fail(`${what}: the page reported: ${errors[0]}`);
    console.log(`page_test: ${what}: passed`);
  } finally {
    await context.close();
  }
}

(async () => {
  const work = fs.mkdtempSync(path.join(os.tmpdir(), 'torvel-page-'));
  let server = null, browser = null, status = 0;
  try {
    execFileSync(rvx, ['build', path.join(sourceDir, 'tests', 'sdl', 'window_world.src'), '-o', 'tsunami.rvx'], { cwd: work, stdio: 'ignore' });
    execFileSync(rvx, ['palette', '-o', 'grad.pal'], { cwd: work, stdio: 'ignore' });
    const expected = {};
    for (const scale of [2, 4]) {
      expected[scale] = path.join(work, `expected${scale}`);
      fs.mkdirSync(expected[scale]);
      execFileSync(reference, [path.join(sourceDir, 'tests', 'sdl', 'window_input.txt'), String(scale), expected[scale]], { cwd: work, stdio: 'ignore' });
    }
    const files = { world: path.join(work, 'tsunami.rvx'), palette: path.join(work, 'grad.pal'), expected };

    const root = path.dirname(path.resolve(pageFile));
    const port = await new Promise((resolve) => { server = serve(root, 0, (s, p) => resolve(p)); });
    const http = `http://127.0.0.1:${port}/${path.basename(pageFile)}`;
    const runs = [
      { name: 'served, letterboxed, recorded', url: http, width: 1600, stageHeight: 800, dpr: 1, scale: 4, record: true },
      { name: 'served, device pixel ratio 2, drawn by the page', url: `${http}?present=page`, width: 640, stageHeight: 500, dpr: 2, scale: 4, presenter: 'page' },
      { name: 'file://', url: 'file://' + path.resolve(pageFile), width: 800, stageHeight: 400, dpr: 1, scale: 2 },
    ];
    // Root cannot start Chromium's sandbox.
    const args = process.getuid && process.getuid() === 0 ? ['--no-sandbox'] : [];
    browser = await chromium.launch({ executablePath: chromiumPath, headless: true, args });
    for (const config of runs) await run(browser, config, files);
  } catch (e) {
    console.error(e instanceof Failure ? `page_test: ${e.message}` : `page_test: ${e.stack || e}`);
    status = 1;
  } finally {
    if (browser) await browser.close();
    if (server) server.close();
    fs.rmSync(work, { recursive: true, force: true });
  }
  process.exit(status);
})();
