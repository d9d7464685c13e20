// The page's flow in headless Chromium, as a person meets it: every control
// gives the keyboard back to the picture (and the page says when keys go
// elsewhere), a world or palette is checked when it is given, Play again
// starts the program anew with the same files, a hidden page does not run
// (its visibility emulated), ?world= and ?palette= links, remembered files,
// the sensitivity box's range and steps, and what stays across visits.
//
//   node page_flow_test.js PAGE.html RVX SOURCE_DIR NODE_MODULES CHROMIUM
'use strict';
const crypto = require('crypto');
const fs = require('fs');
const os = require('os');
const path = require('path');
const { execFileSync } = require('child_process');

const [pageFile, rvx, sourceDir, nodeModules, chromiumPath] =
  process.argv.slice(2).map((a) => a && a.includes('/') ? path.resolve(a) : a);
if (!chromiumPath) {
  console.error('page_flow_test: usage: page_flow_test.js PAGE.html RVX SOURCE_DIR NODE_MODULES CHROMIUM');
  process.exit(2);
}
const { chromium } = require(path.join(nodeModules, 'playwright-core'));
const { serve } = require(path.join(sourceDir, 'scripts', 'serve-web.js'));

class Failure extends Error {}
function fail(message) { throw new Failure(message); }

const kPrompt = 'Select Quality (1 = best, 3 = worst) : ';
const kWarnColour = 'rgb(255, 153, 102)';

async function waitFor(page, predicate, arg, ms, what) {
  try {
    await page.waitForFunction(predicate, arg, { timeout: ms, polling: 50 });
  } catch (e) {
    fail(`${what} (within ${ms} ms)`);
  }
}

async function started(page, what) {
  await waitFor(page, () => window.torvel && window.torvel.page !== 0 && window.torvel.lines.length >= 3, null, 10000,
                `${what}: the program did not start`);
}

const status = (page) => page.evaluate(() => window.torvel.status());
const focused = (page) => page.evaluate(() => document.activeElement && document.activeElement.id);
const text = (page, selector) => page.evaluate((s) => document.querySelector(s).textContent, selector);
const fsFile = (page, name) => page.evaluate((n) => Array.from(Module.FS.readFile('/' + n)), name);

// The quality typed, then Enter to begin: play.
async function begin(page, what) {
  await page.keyboard.type('2', { delay: 40 });
  await page.keyboard.press('Enter');
  await waitFor(page, (p) => window.torvel.lines.includes(p + '2'), kPrompt, 5000, `${what}: the quality was not taken`);
  await page.keyboard.press('Enter');
}

// ---- Every control gives the keyboard back; keys elsewhere are said ----
async function focusHandBack(page, files) {
  const what = 'focus';
  await started(page, what);
  await page.focus('#screen');
  const keyReachesProgram = async (how) => {
    if ((await focused(page)) !== 'screen') fail(`${what}: after ${how} the keyboard is at '${await focused(page)}', not the picture`);
    if (!(await page.evaluate(() => document.getElementById('keys').hidden))) fail(`${what}: after ${how} the page still says keys go elsewhere`);
    const before = (await status(page)).keyPresses;
    await page.keyboard.press('Shift');  // a press, and no character at the prompt
    await waitFor(page, (n) => window.torvel.status().keyPresses === n + 1, before, 2000, `${what}: after ${how} a key does not reach the program`);
  };
  // [what is done, how it is done]
  const actions = [
    ['the Screenshot button', () => page.click('#screenshot')],
    ['the Full screen button', async () => {
      await page.click('#fullscreen');
      await page.waitForTimeout(200);
      await page.evaluate(() => document.fullscreenElement && document.exitFullscreen());
    }],
    ['the Square pixels box', () => page.click('#square')],
    ['the Square pixels box again', () => page.click('#square')],
    ['the Record box', () => page.click('#record')],
    ['the Record box again', () => page.click('#record')],
    ['the Console summary', () => page.click('summary')],
    ['files picked', () => page.setInputFiles('#pick', [files.world])],
    ['a cancelled file dialog', async () => {
      await page.focus('#pick');
      await page.evaluate(() => document.getElementById('pick').dispatchEvent(new Event('cancel')));
    }],
    ['Escape in the file picker', async () => { await page.focus('#pick'); await page.keyboard.press('Escape'); }],
    ['Enter in the sensitivity box', async () => { await page.focus('#sensitivity'); await page.keyboard.press('Enter'); }],
    ['Escape in the sensitivity box', async () => { await page.focus('#sensitivity'); await page.keyboard.press('Escape'); }],
    ['a click on the picture after the sensitivity box', async () => {
      await page.focus('#sensitivity');
      const r = await page.evaluate(() => { const b = document.getElementById('stage').getBoundingClientRect(); return { x: b.x + b.width / 2, y: b.y + b.height / 2 }; });
      await page.mouse.click(r.x, r.y);
    }],
  ];
  for (const [how, act] of actions) {
    await act();
    await page.waitForTimeout(100);
    await keyReachesProgram(how);
  }

  // Keys in a box: the page says so, and the program gets none of them.
  // [control, the line the page shows]
  for (const [selector, name] of [['#sensitivity', 'the sensitivity box'], ['#pick', 'the file picker'], ['#square', 'the Square pixels box']]) {
    await page.focus(selector);
    const line = await page.evaluate(() => { const k = document.getElementById('keys'); return k.hidden ? '' : k.textContent; });
    if (!line.startsWith(`Keys go to ${name}, not to the picture`)) fail(`${what}: with ${selector} focused the page says '${line}'`);
    if (await page.evaluate(() => getComputedStyle(document.getElementById('keys')).color) !== kWarnColour) fail(`${what}: the keys line is not in the warning colour`);
    await page.keyboard.press('Escape');
  }
  const before = await status(page);
  await page.focus('#sensitivity');
  await page.keyboard.press('ArrowUp');  // the box's own step, said beside it
  await page.keyboard.press('ArrowUp');
  const after = await status(page);
  if (after.keyPresses !== before.keyPresses) fail(`${what}: keys in the sensitivity box reached the program`);
  const value = await page.inputValue('#sensitivity');
  if (value !== '0.35') fail(`${what}: two steps up from 0.25 gave ${value}, not 0.35`);
  const note = await text(page, '#sensitivitynote');
  if (note !== 'set to 0.35') fail(`${what}: the new sensitivity is not said: '${note}'`);
  await page.keyboard.press('Enter');
  if ((await focused(page)) !== 'screen') fail(`${what}: Enter in the sensitivity box did not give the keyboard back`);

  // In the end the picture takes the keys: the quality prompt answers.
  await page.keyboard.type('3', { delay: 40 });
  await page.keyboard.press('Enter');
  await waitFor(page, (p) => window.torvel.lines.includes(p + '3'), kPrompt, 5000, `${what}: the prompt did not take the quality`);
  console.log(`page_flow_test: ${what}: ${actions.length} controls give the keyboard back`);
}

// ---- The sensitivity box: its range, clamped and said, and its steps ----
async function sensitivityBox(page) {
  const what = 'sensitivity';
  await started(page, what);
  // [typed, the value kept, the note beside the box (a warning when clamped)]
  const cases = [
    ['0', '0.01', /^0 is below 0\.01, the least: set to 0\.01$/, true],
    ['-3', '0.01', /^-3 is below 0\.01, the least: set to 0\.01$/, true],
    ['100', '64', /^100 is above 64, the most: set to 64$/, true],
    ['64', '64', /^$/, false],
    ['0.01', '0.01', /^set to 0\.01$/, false],
    ['', '0.01', /^not a number: kept 0\.01$/, true],
    ['1.5', '1.5', /^set to 1\.5$/, false],
  ];
  for (const [typed, kept, note, warn] of cases) {
    await page.fill('#sensitivity', typed);
    await page.press('#sensitivity', 'Enter');
    const got = { value: await page.inputValue('#sensitivity'), note: await text(page, '#sensitivitynote'),
                  stored: await page.evaluate(() => localStorage.getItem('torvel.mouseSensitivity')),
                  colour: await page.evaluate(() => getComputedStyle(document.getElementById('sensitivitynote')).color) };
    if (got.value !== kept || got.stored !== kept) fail(`${what}: '${typed}' gave ${got.value} (stored ${got.stored}), expected ${kept}`);
    if (!note.test(got.note)) fail(`${what}: '${typed}' is said as '${got.note}'`);
    if (warn && got.colour !== kWarnColour) fail(`${what}: the note for '${typed}' is not in the warning colour`);
  }
  // The steps: 0.05 from 0.25, and the least step from the bottom.
  await page.fill('#sensitivity', '0.25');
  await page.press('#sensitivity', 'Enter');
  // [key, value after it]
  const steps = [['ArrowUp', '0.3'], ['ArrowDown', '0.25'], ['ArrowDown', '0.2']];
  await page.focus('#sensitivity');
  for (const [key, want] of steps) {
    await page.keyboard.press(key);
    const v = await page.inputValue('#sensitivity');
    if (Number(v) !== Number(want)) fail(`${what}: ${key} gave ${v}, expected ${want}`);
  }
  await page.keyboard.press('Enter');
  // Kept for the next visit.
  await page.reload();
  await started(page, `${what}, after a reload`);
  if (await page.inputValue('#sensitivity') !== '0.2') fail(`${what}: the sensitivity was not kept across a reload`);
  console.log(`page_flow_test: ${what}: ${cases.length} values and ${steps.length} steps`);
}

// ---- A world or palette is checked when it is given, and still played ----
async function checkAtPick(page, files) {
  const what = 'check at pick time';
  await started(page, what);
  const random = crypto.createHash('sha256').update('torvel').digest();
  const randomBytes = Buffer.concat(Array.from({ length: 32 }, (_, i) => crypto.createHash('sha256').update(String(i)).digest()));
  // [file name, bytes, the warning (null: none)]
  const cases = [
    ['empty.rvx', Buffer.alloc(0), /^empty\.rvx is empty, not a world \(a world begins with RKv10\): the program will say "Invalid File Format"/],
    ['random.rvx', randomBytes, /^random\.rvx does not begin with RKv10, so it is not a world: the program will say "Invalid File Format"/],
    ['short.rvx', Buffer.from('RKv1'), /^short\.rvx does not begin with RKv10/],
    ['case.rvx', Buffer.concat([Buffer.from('rkv10'), random]), /^case\.rvx does not begin with RKv10/],
    ['good.rvx', fs.readFileSync(files.world), null],
    ['empty.pal', Buffer.alloc(0), /^empty\.pal is empty, not a palette \(768 bytes\): every colour will be black/],
    ['short.pal', Buffer.alloc(700, 20), /^short\.pal has 700 bytes, not 768: colours 233 to 255 will be black/],
    ['long.pal', Buffer.alloc(1000, 20), /^long\.pal has 1000 bytes, not 768: the 232 after the first 768 are not used/],
    ['bright.pal', Buffer.alloc(768, 200), /^bright\.pal has 768 bytes above 63: the adapter keeps only their low 6 bits/],
    ['world.pal', fs.readFileSync(files.world), /^world\.pal is a world, not a palette/],
    ['good.pal', fs.readFileSync(files.palette), null],
  ];
  for (const [name, bytes, warning] of cases) {
    await page.setInputFiles('#pick', { name, mimeType: 'application/octet-stream', buffer: bytes });
    await waitFor(page, (n) => document.getElementById('files').textContent.includes(n + ' ('), name, 5000, `${what}: ${name} was not taken`);
    const shown = await text(page, '#filewarn');
    if (warning === null ? shown !== '' : !warning.test(shown)) fail(`${what}: ${name} is said as '${shown}'`);
    if (warning && await page.evaluate(() => getComputedStyle(document.getElementById('filewarn')).color) !== kWarnColour)
      fail(`${what}: the warning for ${name} is not in the warning colour`);
    const target = name.endsWith('.rvx') ? 'tsunami.rvx' : 'grad.pal';
    if (Buffer.compare(Buffer.from(await fsFile(page, target)), bytes) !== 0) fail(`${what}: ${name} is not what the program will read as ${target}`);
  }
  // A bad world still plays as the program plays it.
  await page.setInputFiles('#pick', { name: 'empty.rvx', mimeType: 'application/octet-stream', buffer: Buffer.alloc(0) });
  await waitFor(page, () => /empty\.rvx is empty/.test(document.getElementById('filewarn').textContent), null, 5000, `${what}: empty.rvx again`);
  await begin(page, what);
  await waitFor(page, () => window.torvel.lines.includes('Invalid File Format'), null, 5000, `${what}: the empty world was not read by the program`);
  await page.keyboard.press('Space');
  await waitFor(page, () => window.torvel.playing, null, 5000, `${what}: the empty world is not played`);
  console.log(`page_flow_test: ${what}: ${cases.length} files`);
}

// ---- Play again: the same files and settings, no reload ----
async function playAgain(page) {
  const what = 'Play again';
  await started(page, what);
  await page.setInputFiles('#pick', { name: 'mine.rvx', mimeType: 'application/octet-stream', buffer: Buffer.alloc(0) });
  await waitFor(page, () => /mine\.rvx/.test(document.getElementById('files').textContent), null, 5000, `${what}: the world was not taken`);
  await page.check('#square');
  await page.check('#record');
  const recordSaid = await text(page, '#recordstate');
  if (recordSaid !== '(on from the next start: Play again or a reload)') fail(`${what}: Record's state is said as '${recordSaid}'`);
  await page.focus('#screen');
  const loads = [];
  page.on('load', () => loads.push(1));
  for (let run = 1; run <= 3; ++run) {
    await started(page, `${what}: run ${run}`);
    if (await page.evaluate(() => window.torvel.runs) !== run) fail(`${what}: run ${run} is counted as ${await page.evaluate(() => window.torvel.runs)}`);
    if (run > 1) {
      if (!(await page.isChecked('#square'))) fail(`${what}: run ${run} lost the Square pixels setting`);
      const rec = await text(page, '#recordstate');
      if (rec !== '(recording this run)') fail(`${what}: run ${run}: Record's state is said as '${rec}'`);
      if (await page.isHidden('#recording')) fail(`${what}: run ${run} is recorded but offers no download`);
    }
    await begin(page, `${what}: run ${run}`);
    // The same file: the program's own answer to an empty world, each run.
    await waitFor(page, () => window.torvel.lines.includes('Invalid File Format'), null, 5000, `${what}: run ${run} did not read the given world`);
    await page.keyboard.press('Space');
    await waitFor(page, () => window.torvel.playing, null, 5000, `${what}: run ${run} did not play`);
    const state = await text(page, '#state');
    if (!/^Playing; the mouse is (taken: the first Escape lets it go|free: Escape leaves play)/.test(state)) fail(`${what}: in play the page says '${state}'`);
    await page.keyboard.press('Escape');
    await waitFor(page, () => window.torvel.closing, null, 5000, `${what}: run ${run} has no closing screen`);
    const closing = await text(page, '#state');
    if (closing !== 'The closing screen: press a key to end the program, or Play again.') fail(`${what}: the closing screen is said as '${closing}'`);
    if (await page.isHidden('#again')) fail(`${what}: no Play again at the closing screen`);
    if (run === 1) {  // a key ends the program, and then Play again
      await page.keyboard.press('Space');
      await waitFor(page, () => window.torvel.exitStatus === 0, null, 5000, `${what}: the program did not end after a key`);
      if (!/^The program has ended\. Play again/.test(await text(page, '#ended'))) fail(`${what}: the end is said as '${await text(page, '#ended')}'`);
    }
    if (run < 3) {
      await page.click('#again');  // after the end, and then at the closing screen
      if ((await focused(page)) !== 'screen') fail(`${what}: Play again did not give the keyboard back`);
      await waitFor(page, (r) => window.torvel.runs === r + 1, run, 5000, `${what}: Play again did not start run ${run + 1}`);
    }
  }
  if (loads.length) fail(`${what}: the page was loaded again`);
  console.log(`page_flow_test: ${what}: three runs of the same world, without a reload`);
}

// ---- A hidden page does not run: the program's clock and its passes stop ----
async function setHidden(page, hidden) {
  await page.evaluate((h) => {
    Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => (h ? 'hidden' : 'visible') });
    Object.defineProperty(document, 'hidden', { configurable: true, get: () => h });
    document.dispatchEvent(new Event('visibilitychange'));
  }, hidden);
}

async function pauseWhileHidden(page) {
  const what = 'hidden';
  await started(page, what);
  // [where the program is, how to get there]
  const stages = [
    ['the quality prompt', async () => {}],
    ['the start wait', async () => {
      await page.keyboard.type('2', { delay: 40 });
      await page.keyboard.press('Enter');
      await waitFor(page, (p) => window.torvel.lines.includes(p + '2'), kPrompt, 5000, `${what}: the quality was not taken`);
    }],
    ['play', async () => {
      await page.keyboard.press('Enter');
      await waitFor(page, () => window.torvel.playing, null, 5000, `${what}: no play`);
      await page.keyboard.down('ArrowRight');  // held while the page goes away
    }],
    ['the closing screen', async () => {
      await page.keyboard.up('ArrowRight');
      await page.keyboard.press('Escape');
      await waitFor(page, () => window.torvel.closing, null, 5000, `${what}: no closing screen`);
    }],
  ];
  for (const [where, reach] of stages) {
    await page.focus('#screen');
    await reach();
    await page.waitForTimeout(300);
    await setHidden(page, true);
    await page.waitForTimeout(300);  // the program reaches its next read and waits there
    const hidden = await status(page);
    await page.waitForTimeout(1500);
    const still = await status(page);
    if (still.programMs !== hidden.programMs) fail(`${what}: at ${where} the program's clock ran on while hidden: ${hidden.programMs} ms, then ${still.programMs} ms`);
    if (still.keyboardReads !== hidden.keyboardReads) fail(`${what}: at ${where} the program ran while hidden: ${still.keyboardReads - hidden.keyboardReads} keyboard reads`);
    await setHidden(page, false);
    await waitFor(page, (ms) => window.torvel.status().programMs > ms, still.programMs, 5000, `${what}: at ${where} the program did not go on when shown`);
    if (where === 'play') {
      const reads = (await status(page)).keyboardReads;
      await waitFor(page, (n) => window.torvel.status().keyboardReads > n + 10, reads, 5000, `${what}: play did not go on when shown`);
    }
    // While hidden the program's clock lost the hidden time: about 1.5 s
    // (or more) behind the page's.
  }
  await page.keyboard.press('Space');
  await waitFor(page, () => window.torvel.exitStatus === 0, null, 5000, `${what}: the program did not end after a key`);
  const lines = await page.evaluate(() => window.torvel.lines);
  if (!lines.some((l) => /^Average FPS: \d+$/.test(l))) fail(`${what}: no average on the closing screen`);
  console.log(`page_flow_test: ${what}: the program stops at ${stages.length} places while hidden`);
}

// ---- ?world=URL and ?palette=URL ----
async function links(browser, base, files) {
  const what = 'links';
  const world = fs.readFileSync(files.world), palette = fs.readFileSync(files.palette);
  const served = {
    'good.rvx': world, 'good.pal': palette, 'random.rvx': crypto.createHash('sha512').update('x').digest(),
    'p700.pal': Buffer.alloc(700, 10),
  };
  // [query, the world the program reads (null: the demo's), the palette (null: the demo's), what the page says]
  const cases = [
    ['?world=http://files.test/good.rvx', world, null, /^$/],
    ['?world=http://files.test/good.rvx&palette=http://files.test/good.pal', world, palette, /^$/],
    ['?world=http://files.test/missing.rvx', null, null, /^The world http:\/\/files\.test\/missing\.rvx cannot be fetched \(HTTP 404[^)]*\): the demo's plays instead\.$/],
    ['?world=http://files.test/down.rvx', null, null, /^The world http:\/\/files\.test\/down\.rvx cannot be fetched \(Failed to fetch\): the demo's plays instead\.$/],
    ['?world=http://files.test/random.rvx', served['random.rvx'], null, /^http:\/\/files\.test\/random\.rvx does not begin with RKv10, so it is not a world/],
    ['?palette=http://files.test/p700.pal', null, served['p700.pal'], /^http:\/\/files\.test\/p700\.pal has 700 bytes, not 768/],
    ['?palette=http://files.test/missing.pal', null, null, /^The palette http:\/\/files\.test\/missing\.pal cannot be fetched \(HTTP 404/],
  ];
  for (const [query, wantWorld, wantPalette, said] of cases) {
    const context = await browser.newContext({ viewport: { width: 800, height: 600 } });
    const page = await context.newPage();
    try {
      await page.route('http://files.test/**', (route) => {
        const name = route.request().url().split('/').pop();
        if (name === 'down.rvx') return route.abort('connectionrefused');
        const body = served[name];
        return route.fulfill(body ? { status: 200, body, headers: { 'Access-Control-Allow-Origin': '*' } }
                                  : { status: 404, body: 'no', headers: { 'Access-Control-Allow-Origin': '*' } });
      });
      await page.goto(base + query);
      await started(page, `${what}: ${query}`);
      const shown = await text(page, '#filewarn');
      if (!said.test(shown)) fail(`${what}: ${query} is said as '${shown}'`);
      const demo = await page.evaluate(() => !/^Yours: /.test(document.getElementById('files').textContent));
      for (const [target, want] of [['tsunami.rvx', wantWorld], ['grad.pal', wantPalette]]) {
        const got = Buffer.from(await fsFile(page, target));
        if (want && Buffer.compare(got, want) !== 0) fail(`${what}: ${query}: the program does not read the linked ${target}`);
        if (!want && Buffer.compare(got, fs.readFileSync(path.join(files.demo, target))) !== 0) fail(`${what}: ${query}: ${target} is not the demo's`);
      }
      if (!wantWorld && !wantPalette && !demo) fail(`${what}: ${query}: the page lists a file of its own`);
      if (wantWorld === world) {  // and it plays
        await page.focus('#screen');
        await begin(page, `${what}: ${query}`);
        await waitFor(page, () => window.torvel.playing, null, 5000, `${what}: ${query}: the linked world is not played`);
        if (await page.evaluate(() => window.torvel.lines.includes('Invalid File Format'))) fail(`${what}: ${query}: the linked world was refused`);
      }
    } finally {
      await context.close();
    }
  }
  console.log(`page_flow_test: ${what}: ${cases.length} links`);
}

// ---- Remembered files, the way back to the demo world, and what else stays ----
async function remembered(page, files) {
  const what = 'remembered';
  const requests = [];
  page.on('request', (r) => requests.push(r.url()));
  await started(page, what);
  await page.setInputFiles('#pick', [files.world, files.palette]);
  await waitFor(page, () => /world: .*palette: /.test(document.getElementById('files').textContent), null, 5000, `${what}: the files were not taken`);
  await page.evaluate(() => window.torvel.stored);  // kept in the browser's store
  const shoot = async (name) => {
    const download = page.waitForEvent('download', { timeout: 5000 });
    await page.click('#screenshot');
    const file = await download.catch(() => fail(`${what}: the screenshot button gave no download`));
    if (file.suggestedFilename() !== name) fail(`${what}: the screenshot is named ${file.suggestedFilename()}, not ${name}`);
  };
  await shoot('torvel-0001.png');
  await page.reload();
  await started(page, `${what}, after a reload`);
  const listed = await text(page, '#files');
  if (!/^Yours: world: tsunami\.rvx \(\d+ bytes, remembered\), palette: grad\.pal \(768 bytes, remembered\)/.test(listed))
    fail(`${what}: after a reload the files are listed as '${listed}'`);
  for (const [target, file] of [['tsunami.rvx', files.world], ['grad.pal', files.palette]])
    if (Buffer.compare(Buffer.from(await fsFile(page, target)), fs.readFileSync(file)) !== 0) fail(`${what}: the remembered ${target} is not the program's`);
  await shoot('torvel-0002.png');
  await page.click('#demo');
  await page.evaluate(() => window.torvel.stored);
  if ((await focused(page)) !== 'screen') fail(`${what}: the demo button did not give the keyboard back`);
  await page.reload();
  await started(page, `${what}, back to the demo`);
  if (/^Yours/.test(await text(page, '#files'))) fail(`${what}: the demo button did not forget the files`);
  for (const target of ['tsunami.rvx', 'grad.pal'])
    if (Buffer.compare(Buffer.from(await fsFile(page, target)), fs.readFileSync(path.join(files.demo, target))) !== 0) fail(`${what}: ${target} is not the demo's`);
  // The icon is in the page; nothing else is asked of the server.
  const icon = await page.evaluate(() => { const l = document.querySelector('link[rel=icon]'); return l ? l.href : ''; });
  if (!icon.startsWith('data:image/svg+xml,')) fail(`${what}: the page has no inline icon`);
  const others = requests.filter((u) => !/\/torvel\.html(\?|$)/.test(u) && !u.startsWith('data:') && !u.startsWith('blob:'));
  if (others.length) fail(`${what}: the page asked for ${others[0]}`);
  // The drop outline shows above the picture.
  await page.dispatchEvent('#stage', 'dragover', { dataTransfer: await page.evaluateHandle(() => new DataTransfer()) });
  const outline = await page.evaluate(() => {
    const s = getComputedStyle(document.getElementById('stage'), '::after');
    return { style: s.borderTopStyle, z: s.zIndex, position: s.position, content: s.content };
  });
  if (outline.style !== 'dashed' || outline.z !== '1' || outline.position !== 'absolute') fail(`${what}: the drop outline is ${JSON.stringify(outline)}`);
  console.log(`page_flow_test: ${what}: files, screenshot numbers and settings stay across visits`);
}

async function fresh(browser, url, test, ...args) {
  const context = await browser.newContext({ viewport: { width: 900, height: 700 }, acceptDownloads: true });
  const page = await context.newPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push(e.message));
  try {
    await page.goto(url);
    await test(page, ...args);
    if (errors.length) fail(`the page reported: ${errors[0]}`);
  } finally {
    await context.close();
  }
}

(async () => {
  const work = fs.mkdtempSync(path.join(os.tmpdir(), 'torvel-page-flow-'));
  let server = null, browser = null, code = 0;
  try {
    execFileSync(rvx, ['build', path.join(sourceDir, 'tests', 'sdl', 'window_world.src'), '-o', 'tsunami.rvx'], { cwd: work, stdio: 'ignore' });
    execFileSync(rvx, ['palette', '-o', 'grad.pal'], { cwd: work, stdio: 'ignore' });
    // The demo's files, as the page holds them before anything is given.
    const demo = path.join(work, 'demo');
    fs.mkdirSync(demo);
    const files = { world: path.join(work, 'tsunami.rvx'), palette: path.join(work, 'grad.pal'), demo };
    const root = path.dirname(path.resolve(pageFile));
    const port = await new Promise((resolve) => { server = serve(root, 0, (s, p) => resolve(p)); });
    const url = `http://127.0.0.1:${port}/${path.basename(pageFile)}`;
    const args = process.getuid && process.getuid() === 0 ? ['--no-sandbox'] : [];
    browser = await chromium.launch({ executablePath: chromiumPath, headless: true, args });
    await fresh(browser, url, async (page) => {
      await started(page, 'the demo');
      for (const target of ['tsunami.rvx', 'grad.pal']) fs.writeFileSync(path.join(demo, target), Buffer.from(await fsFile(page, target)));
    });
    await fresh(browser, url, focusHandBack, files);
    await fresh(browser, url, sensitivityBox);
    await fresh(browser, url, checkAtPick, files);
    await fresh(browser, url, playAgain);
    await fresh(browser, url, pauseWhileHidden);
    await links(browser, url, files);
    await fresh(browser, url, remembered, files);
    console.log('page_flow_test: passed');
  } catch (e) {
    console.error(e instanceof Failure ? `page_flow_test: ${e.message}` : `page_flow_test: ${e.stack || e}`);
    code = 1;
  } finally {
    if (browser) await browser.close();
    if (server) server.close();
    fs.rmSync(work, { recursive: true, force: true });
  }
  process.exit(code);
})();
