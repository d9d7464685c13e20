// The page on a phone, in headless Chromium with touch emulation, driven by
// playwright-core with taps and drags only, as a person with a phone plays:
// the quality answered on the on-screen keys, play begun, the view turned
// and walked by dragging, play left with the Esc key and the closing screen
// ended with "any key". Upright and sideways; and on a desktop, that the page
// shows none of it until a finger touches it.
//
//   node touch_test.js PAGE.html OUTPUT_DIR NODE_MODULES CHROMIUM
//
// A screenshot of each step is written to OUTPUT_DIR/touch-test/.
'use strict';
const fs = require('fs');
const path = require('path');

const [pageFile, outputDir, nodeModules, chromiumPath] = process.argv.slice(2).map((a) => a && a.includes('/') ? path.resolve(a) : a);
if (!chromiumPath) {
  console.error('touch_test: usage: touch_test.js PAGE.html OUTPUT_DIR NODE_MODULES CHROMIUM');
  process.exit(2);
}
if (!fs.existsSync(pageFile)) {
  console.error(`touch_test: cannot open '${pageFile}': No such file or directory`);
  process.exit(2);
}
const { chromium } = require(path.join(nodeModules, 'playwright-core'));
const shotsDir = path.join(outputDir, 'touch-test');

class Failure extends Error {}
function fail(message) { throw new Failure(message); }

async function waitFor(page, predicate, arg, ms, what) {
  try {
    return await page.waitForFunction(predicate, arg, { timeout: ms, polling: 50 });
  } catch (e) {
    fail(`${what} (within ${ms} ms)`);
  }
}

// The canvas as one number (FNV-1a over its size and pixels).
const frameHash = async () => {
  const c = await window.torvel.picture();
  if (!c.w || !c.h) return 'empty';
  const d = atob(c.rgba);
  let h = 2166136261;
  for (let i = 0; i < d.length; i += 4) h = Math.imul(h ^ (d.charCodeAt(i) | d.charCodeAt(i + 1) << 8 | d.charCodeAt(i + 2) << 16), 16777619);
  return `${c.w}x${c.h}:${h >>> 0}`;
};

// The picture once it has stopped changing: the same in reads 200 ms apart.
async function steadyFrame(page, what) {
  let last = null;
  for (let i = 0; i < 50; ++i) {
    const now = await page.evaluate(frameHash);
    if (now === last) return now;
    last = now;
    await page.waitForTimeout(200);
  }
  fail(`${what}: the picture does not settle`);
}

async function frameBecomes(page, wanted, what) {
  await waitFor(page, async (w) => (await (0, eval)(w.f)()) === w.hash, { f: `(${frameHash})`, hash: wanted }, 5000, what);
}

async function frameLeaves(page, old, what) {
  await waitFor(page, async (w) => (await (0, eval)(w.f)()) !== w.hash, { f: `(${frameHash})`, hash: old }, 5000, what);
  return steadyFrame(page, what);
}

// The names of the on-screen keys that show, in their order.
async function shownKeys(page) {
  return page.evaluate(() => Array.from(document.querySelectorAll('#touchkeys button'))
    .filter((b) => b.getBoundingClientRect().width > 0)
    .map((b) => b.getAttribute('aria-label')));
}

async function expectKeys(page, wanted, what) {
  try {
    await page.waitForFunction((w) => JSON.stringify(Array.from(document.querySelectorAll('#touchkeys button'))
      .filter((b) => b.getBoundingClientRect().width > 0).map((b) => b.getAttribute('aria-label'))) === w,
    JSON.stringify(wanted), { timeout: 5000, polling: 50 });
  } catch (e) {
    fail(`${what}: the on-screen keys are [${(await shownKeys(page)).join(', ')}], expected [${wanted.join(', ')}]`);
  }
}

// A tap of one finger in the middle of the button named `name`.
async function tapKey(page, cdp, name) {
  const button = page.getByRole('button', { name, exact: true });
  await button.waitFor({ state: 'visible', timeout: 5000 }).catch(() => fail(`no '${name}' button shows`));
  const b = await button.boundingBox();
  const at = [{ x: b.x + b.width / 2, y: b.y + b.height / 2, id: 1 }];
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: at });
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
}

// A drag of one finger from the middle of the picture, by (dx, dy) CSS
// pixels in `steps` moves.
async function drag(page, cdp, dx, dy, steps) {
  const r = await page.evaluate(() => { const b = document.getElementById('screen').getBoundingClientRect(); return { x: b.x + b.width / 2, y: b.y + b.height / 2 }; });
  const at = (i) => [{ x: r.x + dx * i / steps, y: r.y + dy * i / steps, id: 1 }];
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: at(0) });
  for (let i = 1; i <= steps; ++i) await cdp.send('Input.dispatchTouchEvent', { type: 'touchMove', touchPoints: at(i) });
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
}

async function pressKeys(page, key, count) {
  for (let i = 0; i < count; ++i) await page.keyboard.press(key);
}

// Neither scrolled nor zoomed.
async function expectUnmoved(page, what) {
  const v = await page.evaluate(() => ({ x: window.scrollX, y: window.scrollY, scale: window.visualViewport ? window.visualViewport.scale : 1 }));
  if (v.x !== 0 || v.y !== 0 || v.scale !== 1) fail(`${what}: the page is scrolled to ${v.x},${v.y} at a zoom of ${v.scale}`);
}

// The header folded away: the picture has the whole screen, and no finger
// scrolls or zooms it.
async function expectFolded(page, config) {
  const what = config.name;
  const layout = await page.evaluate(() => {
    const s = document.getElementById('stage').getBoundingClientRect();
    const c = document.getElementById('screen').getBoundingClientRect();
    return {
      touch: document.documentElement.classList.contains('touch'),
      header: document.querySelector('body > header').getBoundingClientRect().height,
      stage: [s.width, s.height], picture: [c.width, c.height],
      touchAction: getComputedStyle(document.getElementById('stage')).touchAction,
      viewport: document.querySelector('meta[name=viewport]').content,
    };
  });
  if (!layout.touch) fail(`${what}: the page did not turn to touch`);
  if (layout.header !== 0) fail(`${what}: the header takes ${layout.header} px of a small screen`);
  if (layout.stage[0] !== config.width || layout.stage[1] !== config.height)
    fail(`${what}: the picture's stage is ${layout.stage.join('x')}, not the whole ${config.width}x${config.height} screen`);
  if (Math.abs(layout.picture[0] - config.picture[0]) > 1 || Math.abs(layout.picture[1] - config.picture[1]) > 1)
    fail(`${what}: the picture is shown at ${layout.picture.join('x')}, expected ${config.picture.join('x')}`);
  if (layout.touchAction !== 'none') fail(`${what}: a finger on the picture may ${layout.touchAction}`);
  if (!/user-scalable=no/.test(layout.viewport)) fail(`${what}: the page can be zoomed (viewport '${layout.viewport}')`);
}

// In play, from the picture `start`: drags turn and walk as the arrows do.
async function turnAndWalk(page, cdp, start, what, shot) {
  // A drag right of 240 pixels at the default 0.25 mickeys per pixel:
  // 60 angle steps, which four Left arrows (15 steps each) turn back.
  await drag(page, cdp, 240, 0, 12);
  const turned = await frameLeaves(page, start, `${what}: a drag did not turn the view`);
  await shot('dragged-right');
  await pressKeys(page, 'ArrowLeft', 4);
  await frameBecomes(page, start, `${what}: a drag of 240 px did not turn as four Right arrows do`);
  await pressKeys(page, 'ArrowRight', 4);
  await frameBecomes(page, turned, `${what}: four Right arrows do not show what the drag showed`);
  await pressKeys(page, 'ArrowLeft', 4);
  await frameBecomes(page, start, `${what}: four Left arrows did not turn back`);

  // The sensitivity setting, from the header opened by its small button:
  // at 0.5, a drag left of 120 pixels turns back 60 steps.
  await tapKey(page, cdp, 'Show the page controls');
  await waitFor(page, () => document.querySelector('body > header').getBoundingClientRect().height > 0, null, 5000,
                `${what}: the header did not open`);
  await page.fill('#sensitivity', '0.5');
  await page.dispatchEvent('#sensitivity', 'change');
  await shot('header-open');
  await tapKey(page, cdp, 'Hide the page controls');
  await waitFor(page, () => document.querySelector('body > header').getBoundingClientRect().height === 0, null, 5000,
                `${what}: the header did not fold again`);
  await frameBecomes(page, start, `${what}: the picture is not back at its size after the header folded`);
  await drag(page, cdp, -120, 0, 6);
  await frameLeaves(page, start, `${what}: a drag left did not turn the view`);
  await shot('dragged-left');
  await pressKeys(page, 'ArrowRight', 4);
  await frameBecomes(page, start, `${what}: a drag of 120 px at sensitivity 0.5 did not turn as four Left arrows do`);

  // A drag up walks forward: 6 pixels at 0.5 are the Up arrow's 3 units.
  await drag(page, cdp, 0, -6, 1);
  const walked = await frameLeaves(page, start, `${what}: a drag up did not walk`);
  await shot('dragged-up');
  await pressKeys(page, 'ArrowDown', 1);
  await frameBecomes(page, start, `${what}: the Down arrow did not walk back where a drag up of 6 px came from`);
  await pressKeys(page, 'ArrowUp', 1);
  await frameBecomes(page, walked, `${what}: the Up arrow does not show what the drag up showed`);

  // A second finger does nothing: no zoom, and only the first finger drags.
  const before = await steadyFrame(page, what);
  const c = await page.evaluate(() => { const b = document.getElementById('screen').getBoundingClientRect(); return { x: b.x + b.width / 2, y: b.y + b.height / 2 }; });
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [{ x: c.x, y: c.y, id: 1 }] });
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [{ x: c.x, y: c.y, id: 1 }, { x: c.x + 20, y: c.y + 20, id: 2 }] });
  for (let i = 1; i <= 5; ++i)
    await cdp.send('Input.dispatchTouchEvent', { type: 'touchMove', touchPoints: [{ x: c.x, y: c.y, id: 1 }, { x: c.x + 20 + 20 * i, y: c.y + 20 + 20 * i, id: 2 }] });
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
  await page.waitForTimeout(300);
  if (await steadyFrame(page, what) !== before) fail(`${what}: a second finger turned or walked the view`);
  await expectUnmoved(page, `${what}: after the drags`);
}

async function phone(browser, config) {
  const what = config.name;
  const context = await browser.newContext({
    viewport: { width: config.width, height: config.height }, deviceScaleFactor: config.dpr, isMobile: true, hasTouch: true,
  });
  const page = await context.newPage();
  const cdp = await context.newCDPSession(page);
  const errors = [];
  page.on('pageerror', (e) => errors.push(e.message));
  let step = 0;
  const shot = async (name) => page.screenshot({ path: path.join(shotsDir, `${config.file}-${String(++step).padStart(2, '0')}-${name}.png`) });
  try {
    await page.goto('file://' + path.resolve(pageFile));
    await waitFor(page, () => window.torvel && window.torvel.page !== 0 && window.torvel.lines.length >= 3, null, 10000,
                  `${what}: no quality prompt`);

    await expectFolded(page, config);
    await expectKeys(page, ['1', '2', '3', 'Backspace', 'Enter'], `${what}: at the quality prompt`);
    await shot('prompt');

    // The answer, corrected on the way: 1, Backspace, 2, Enter.
    for (const key of ['1', 'Backspace', '2']) await tapKey(page, cdp, key);
    await shot('answer-typed');
    await tapKey(page, cdp, 'Enter');
    await waitFor(page, () => window.torvel.lines.includes('press enter to begin, escape to exit'), null, 5000,
                  `${what}: the prompt did not take the tapped answer`);
    const answer = await page.evaluate(() => window.torvel.lines.find((l) => l.startsWith('Select Quality')));
    if (answer !== 'Select Quality (1 = best, 3 = worst) : 2') fail(`${what}: the answer reads '${answer}'`);
    await expectKeys(page, ['Enter', 'Esc'], `${what}: at the start wait`);
    await shot('start-wait');

    await tapKey(page, cdp, 'Enter');
    await waitFor(page, () => window.torvel.playing, null, 10000, `${what}: play did not begin`);
    await expectKeys(page, ['1', '2', '3', 'Esc'], `${what}: in play`);
    await waitFor(page, () => document.getElementById('screen').width % 320 === 0, null, 5000, `${what}: no picture`);
    const start = await steadyFrame(page, what);
    await shot('play');

    await turnAndWalk(page, cdp, start, what, shot);

    // Esc leaves play; "any key" ends the closing screen.
    await tapKey(page, cdp, 'Esc');
    await waitFor(page, () => window.torvel.lines.some((l) => l.startsWith('Average FPS:')), null, 5000,
                  `${what}: the Esc key did not leave play`);
    await expectKeys(page, ['any key'], `${what}: on the closing screen`);
    await shot('closing');
    if (await page.evaluate(() => window.torvel.exitStatus !== null)) fail(`${what}: the closing screen did not wait for a key`);
    await tapKey(page, cdp, 'any key');
    await waitFor(page, () => window.torvel.exitStatus !== null, null, 5000, `${what}: "any key" did not end the program`);
    const status = await page.evaluate(() => window.torvel.exitStatus);
    if (status !== 0) fail(`${what}: exit status ${status}, expected 0`);
    await expectKeys(page, [], `${what}: after the end`);
    await expectUnmoved(page, `${what}: at the end`);
    await shot('ended');

    // Play again, from the header: the program starts anew at the prompt's keys.
    await tapKey(page, cdp, 'Show the page controls');
    await tapKey(page, cdp, 'Play again');
    await waitFor(page, () => window.torvel.exitStatus === null && window.torvel.page !== 0 && window.torvel.lines.length >= 3,
                  null, 10000, `${what}: Play again did not start the program`);
    await expectKeys(page, ['1', '2', '3', 'Backspace', 'Enter'], `${what}: after Play again`);
    await shot('play-again');
    if (errors.length) fail(`${what}: the page reported: ${errors[0]}`);
    console.log(`touch_test: ${what}: passed`);
  } finally {
    await context.close();
  }
}

// A desktop: a fine pointer, no touch. The page is as it always was, until
// a finger touches it.
async function desktop(browser) {
  const what = 'desktop';
  const context = await browser.newContext({ viewport: { width: 1280, height: 800 } });
  const page = await context.newPage();
  try {
    await page.goto('file://' + path.resolve(pageFile));
    await waitFor(page, () => window.torvel && window.torvel.page !== 0 && window.torvel.lines.length >= 3, null, 10000,
                  `${what}: no quality prompt`);
    await page.mouse.click(640, 600);
    const seen = await page.evaluate(() => ({
      touch: document.documentElement.classList.contains('touch') || !!window.torvel.touch,
      keys: Array.from(document.querySelectorAll('#touchkeys button, #headertoggle')).filter((b) => b.getBoundingClientRect().width > 0).length,
      header: document.querySelector('body > header').getBoundingClientRect().height,
      viewport: document.querySelector('meta[name=viewport]').content,
      touchAction: getComputedStyle(document.getElementById('stage')).touchAction,
    }));
    if (seen.touch || seen.keys) fail(`${what}: the page shows touch controls (${seen.keys} buttons)`);
    if (!(seen.header > 0)) fail(`${what}: the header is hidden`);
    if (/user-scalable|maximum-scale/.test(seen.viewport)) fail(`${what}: the viewport became '${seen.viewport}'`);
    if (seen.touchAction !== 'auto') fail(`${what}: the stage's touch-action became ${seen.touchAction}`);
    await page.screenshot({ path: path.join(shotsDir, 'desktop-01-prompt.png') });

    // A touch screen beside a fine pointer (a laptop's): the first touch
    // brings the keys; the screen is large, so the header stays.
    const cdp = await context.newCDPSession(page);
    await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [{ x: 640, y: 600 }] });
    await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
    await expectKeys(page, ['1', '2', '3', 'Backspace', 'Enter'], `${what}: after a touch`);
    const header = await page.evaluate(() => document.querySelector('body > header').getBoundingClientRect().height);
    if (!(header > 0)) fail(`${what}: the header folded away on a large screen`);
    await page.getByRole('button', { name: 'Hide the page controls', exact: true }).waitFor({ state: 'visible', timeout: 5000 })
      .catch(() => fail(`${what}: no button folds the header`));
    await page.screenshot({ path: path.join(shotsDir, 'desktop-02-touched.png') });
    console.log(`touch_test: ${what}: passed`);
  } finally {
    await context.close();
  }
}

(async () => {
  let browser = null, status = 0;
  try {
    fs.rmSync(shotsDir, { recursive: true, force: true });
    fs.mkdirSync(shotsDir, { recursive: true });
    // Root cannot start Chromium's sandbox.
    const args = process.getuid && process.getuid() === 0 ? ['--no-sandbox'] : [];
    browser = await chromium.launch({ executablePath: chromiumPath, headless: true, args });
    // The picture in the PC's 4:3 shape, as wide (upright) or as high
    // (sideways) as the screen.
    await phone(browser, { name: 'phone upright', file: 'upright', width: 390, height: 844, dpr: 3, picture: [390, 293] });
    await phone(browser, { name: 'phone sideways', file: 'sideways', width: 844, height: 390, dpr: 3, picture: [520, 390] });
    await desktop(browser);
    console.log(`touch_test: the screenshots of each step are in ${shotsDir}`);
  } catch (e) {
    console.error(e instanceof Failure ? `touch_test: ${e.message}` : `touch_test: ${e.stack || e}`);
    status = 1;
  } finally {
    if (browser) await browser.close();
  }
  process.exit(status);
})();
