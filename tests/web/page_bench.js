// The page's frame rate in headless Chromium: plays the demo world for a
// while at each quality and prints the average frame rate of the closing
// screen, one line per quality: "QUALITY AVERAGE".
//   node page_bench.js PAGE.html NODE_MODULES CHROMIUM SECONDS QUALITY...
'use strict';
const path = require('path');

const [pageFile, nodeModules, chromiumPath, secondsText, ...qualities] = process.argv.slice(2);
const { chromium } = require(path.join(path.resolve(nodeModules), 'playwright-core'));

(async () => {
  const args = process.getuid && process.getuid() === 0 ? ['--no-sandbox'] : [];
  const browser = await chromium.launch({ executablePath: chromiumPath, headless: true, args });
  try {
    for (const quality of qualities) {
      const page = await browser.newPage({ viewport: { width: 1280, height: 1000 } });
      await page.goto('file://' + path.resolve(pageFile));
      await page.waitForFunction(() => window.torvel && window.torvel.lines.length >= 3);
      await page.focus('#screen');
      await page.keyboard.type(quality);
      await page.keyboard.press('Enter');
      await page.waitForFunction(() => window.torvel.lines.length >= 8);
      await page.keyboard.press('Enter');
      await page.waitForFunction(() => window.torvel.playing);
      await page.waitForTimeout(Number(secondsText) * 1000);
      await page.keyboard.press('Escape');
      await page.waitForFunction(() => window.torvel.lines.some((l) => l.startsWith('Average FPS:')));
      const line = await page.evaluate(() => window.torvel.lines.find((l) => l.startsWith('Average FPS:')));
      console.log(`${quality} ${line.replace('Average FPS: ', '')}`);
      await page.close();
    }
  } finally {
    await browser.close();
  }
})().catch((e) => {
  console.error(`page_bench: ${e.message}`);
  process.exit(1);
});
