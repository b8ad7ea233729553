// Plays the built page in headless Chromium as a player would and checks what a player sees:
// it loads and draws through the game's OpenGL ES 2 renderer on WebGL, the menu looks like the
// desktop build's menu, PLAY opens a round, the round survives the browser taking the WebGL
// context away and giving it back, saved progress survives a reload, and a browser without
// WebGL gets the game's own filler. Serves the page itself, from 127.0.0.1 only.
//
//   node check.mjs PAGE_DIR DESKTOP_MENU_PNG OUT_DIR
import http from 'node:http';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import puppeteer from 'puppeteer-core';

const [pageDir, desktopMenu, outDir] = process.argv.slice(2);
if (!pageDir || !desktopMenu || !outDir) {
  console.error('usage: node check.mjs PAGE_DIR DESKTOP_MENU_PNG OUT_DIR');
  process.exit(2);
}

const WIDTH = 540;
const HEIGHT = 960;
// Where the menu's buttons are, in page pixels from the top left (the page is 540 x 960).
const PLAY = { x: 270, y: 460 };
const LOTTERY = { x: 440, y: 630 };
const DRAW = { x: 270, y: 830 };

const types = {
  '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm',
  '.data': 'application/octet-stream', '.png': 'image/png',
};

// A static server for the page folder; requests outside it are refused.
function serve(root) {
  const base = fs.realpathSync(root);
  const server = http.createServer((req, res) => {
    let name;
    try {
      name = decodeURIComponent(new URL(req.url, 'http://127.0.0.1').pathname);
    } catch {
      res.writeHead(400).end();
      return;
    }
    const file = path.resolve(base, '.' + name);
    if (!file.startsWith(base + path.sep) || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
      res.writeHead(404).end();
      return;
    }
    res.writeHead(200, {
      'Content-Type': types[path.extname(file)] || 'application/octet-stream',
      'Cache-Control': 'no-store',
    });
    fs.createReadStream(file).pipe(res);
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve(server)));
}

const results = [];
function check(name, ok, detail) {
  results.push({ name, ok });
  console.log(`${ok ? 'PASS' : 'FAIL'} ${name}${detail ? ': ' + detail : ''}`);
}

// Waits until the game has drawn `frames` more frames (the page counts them).
async function framesPass(page, frames) {
  const start = await page.evaluate(() => Module.quoboFrameCount || 0);
  await page.waitForFunction((n) => (Module.quoboFrameCount || 0) >= n, { timeout: 60000 },
    start + frames);
}

// The median time of the game's own work in the next `frames` frames (milliseconds), as the
// page reports it; for the log only.
async function menuFrameTime(page, frames) {
  await page.evaluate(() => { Module.quoboFrameTimes.length = 0; });
  await framesPass(page, frames);
  return page.evaluate(() => {
    const t = Module.quoboFrameTimes.slice().sort((a, b) => a - b);
    return t[t.length >> 1];
  });
}

async function dump(page) {
  return JSON.parse(await page.evaluate(() => Module.ccall('quobo_dump', 'string', [], [])));
}

async function tap(page, at) {
  await page.mouse.move(at.x, at.y);
  await page.mouse.down();
  await framesPass(page, 2);
  await page.mouse.up();
  await framesPass(page, 2);
}

// Compares two pictures by their features, not their bytes: both are shrunk to a 27 x 48 grid of
// mean colours in the page itself, and each cell is compared. Returns the share of cells that
// match within `cellTolerance` (0-255 per channel, mean of the three) and the mean difference.
async function compare(page, pngA, pngB, cellTolerance) {
  return page.evaluate(async (a, b, tolerance) => {
    const cells = (src) => new Promise((resolve, reject) => {
      const img = new Image();
      img.onload = () => {
        const c = document.createElement('canvas');
        c.width = 27;
        c.height = 48;
        const g = c.getContext('2d');
        g.imageSmoothingQuality = 'high';
        g.drawImage(img, 0, 0, 27, 48);
        resolve(g.getImageData(0, 0, 27, 48).data);
      };
      img.onerror = reject;
      img.src = 'data:image/png;base64,' + src;
    });
    const [x, y] = await Promise.all([cells(a), cells(b)]);
    let close = 0, total = 0, sum = 0;
    for (let i = 0; i < x.length; i += 4) {
      const d = (Math.abs(x[i] - y[i]) + Math.abs(x[i + 1] - y[i + 1]) + Math.abs(x[i + 2] - y[i + 2])) / 3;
      sum += d;
      if (d <= tolerance) close++;
      total++;
    }
    return { share: close / total, mean: sum / total };
  }, pngA.toString('base64'), pngB.toString('base64'), cellTolerance);
}

// The share of a picture's 27 x 48 cells that are not black (some channel above 24): a canvas
// nothing was drawn on, or one drawn with dead GL objects, is black all over.
async function litShare(page, png) {
  return page.evaluate(async (src) => {
    const img = new Image();
    await new Promise((resolve, reject) => {
      img.onload = resolve;
      img.onerror = reject;
      img.src = 'data:image/png;base64,' + src;
    });
    const c = document.createElement('canvas');
    c.width = 27;
    c.height = 48;
    const g = c.getContext('2d');
    g.drawImage(img, 0, 0, 27, 48);
    const x = g.getImageData(0, 0, 27, 48).data;
    let lit = 0;
    for (let i = 0; i < x.length; i += 4) {
      if (Math.max(x[i], x[i + 1], x[i + 2]) > 24) lit++;
    }
    return lit / (x.length / 4);
  }, png.toString('base64'));
}

// Waits until the page's log has a line matching `pattern`.
async function logged(log, pattern, timeout = 20000) {
  const until = Date.now() + timeout;
  while (!log.some((l) => pattern.test(l))) {
    if (Date.now() > until) throw new Error(`the page never logged ${pattern}`);
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
}

async function shot(page, file) {
  const canvas = await page.$('#canvas');
  const png = await canvas.screenshot({ type: 'png' });
  fs.writeFileSync(path.join(outDir, file), png);
  return png;
}

const server = await serve(pageDir);
const url = `http://127.0.0.1:${server.address().port}/quobo.html`;
fs.mkdirSync(outDir, { recursive: true });
const profiles = [];
// A browser of its own profile, with `extra` flags after the common ones.
async function launch(extra) {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'quobo-web-profile-'));
  profiles.push(profile);
  const args = [
    '--headless', '--disable-gpu', '--disable-quic', '--no-first-run',
    '--disable-background-networking', '--disable-component-update', '--disable-sync',
    `--window-size=${WIDTH},${HEIGHT}`, ...extra,
  ];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  return puppeteer.launch({
    executablePath: process.env.QUOBO_CHROMIUM || '/usr/bin/chromium',
    headless: false,  // the flags above make it headless
    userDataDir: profile,
    args,
    defaultViewport: { width: WIDTH, height: HEIGHT },
  });
}
// WebGL on the CPU: there is no GPU here.
const browser = await launch(['--use-angle=swiftshader', '--enable-unsafe-swiftshader']);

let failed = false;
try {
  const page = await browser.newPage();
  const log = [];
  page.on('console', (m) => log.push(m.text()));
  page.on('pageerror', (e) => log.push('page error: ' + e.message));
  // 1. The page loads: the assets come in, the loading bar goes, the game draws frames.
  await page.goto(url, { waitUntil: 'load' });
  let loaded = true;
  try {
    await framesPass(page, 90);
  } catch (e) {
    loaded = false;
  }
  const barHidden = await page.evaluate(
    () => getComputedStyle(document.getElementById('loading')).display === 'none');
  check('the page loads and the game runs', loaded && barHidden,
    loaded ? '' : 'no frames; log:\n' + log.slice(-20).join('\n'));
  if (!loaded) throw new Error('page did not start');

  // 2. The menu draws like the desktop build's menu, on the GPU: through the game's OpenGL ES 2
  // renderer on the canvas's WebGL.
  const drawing = log.find((l) => /^page: drawing with /.test(l)) || '';
  check('the game draws with OpenGL ES 2 on WebGL',
    /drawing with OpenGL ES 2 on .*WebGL/.test(drawing), drawing || 'no "page: drawing with" line');
  const first = await dump(page);
  check('the game opens on the menu', first.scene === 'menu', `scene ${first.scene}`);
  const menu = await shot(page, 'web-menu.png');
  const menuLit = await litShare(page, menu);
  check('the menu is drawn (not black)', menuLit >= 0.9,
    `${(100 * menuLit).toFixed(1)}% of cells lit`);
  const desktop = fs.readFileSync(desktopMenu);
  const same = await compare(page, menu, desktop, 24);
  console.log(`frame time on the menu with WebGL: game work median ` +
    `${(await menuFrameTime(page, 120)).toFixed(2)} ms over 120 frames`);
  check('the menu looks like the desktop menu', same.share >= 0.9 && same.mean <= 12,
    `${(100 * same.share).toFixed(1)}% of cells alike, mean difference ${same.mean.toFixed(1)}`);
  // The comparison has teeth: the menu against the lottery screen must differ.
  await tap(page, LOTTERY);
  await framesPass(page, 60);
  const lottery = await shot(page, 'web-lottery.png');
  const other = await compare(page, lottery, desktop, 24);
  check('another screen does not pass for the menu', other.share < 0.9 || other.mean > 12,
    `${(100 * other.share).toFixed(1)}% of cells alike, mean difference ${other.mean.toFixed(1)}`);

  // 3. The lottery plays: a draw spends the 100 coins a new player is given.
  const before = await dump(page);
  await tap(page, DRAW);
  await framesPass(page, 240);
  const after = await dump(page);
  check('a draw spends coins', before.coins === 100 && after.coins === 0,
    `coins ${before.coins} -> ${after.coins}`);

  // 4. A tap on PLAY opens a round (a reload brings the menu back first).
  await page.reload({ waitUntil: 'load' });
  await framesPass(page, 60);
  await tap(page, PLAY);
  await framesPass(page, 90);
  const round = await dump(page);
  check('PLAY opens a round', round.scene === 'game' && !!round.round, `scene ${round.scene}`);
  await shot(page, 'web-round.png');

  // 5. Shots: pull down and release, a few times, timing the frames while the balls fly.
  await page.evaluate(() => { Module.quoboFrameTimes.length = 0; });
  const wallStart = await page.evaluate(() => [performance.now(), Module.quoboFrameCount]);
  for (let i = 0; i < 3; i++) {
    await page.mouse.move(270, 500);
    await page.mouse.down();
    for (let s = 1; s <= 5; s++) {
      await page.mouse.move(270 - 12 * s + 20 * i, 500 + 30 * s);
      await framesPass(page, 1);
    }
    await page.mouse.up();
    await framesPass(page, 240);
  }
  const stats = await page.evaluate((start) => {
    const t = Module.quoboFrameTimes.slice().sort((a, b) => a - b);
    const wall = (performance.now() - start[0]) / (Module.quoboFrameCount - start[1]);
    return { n: t.length, median: t[t.length >> 1], p95: t[Math.floor(t.length * 0.95)],
      max: t[t.length - 1], wall };
  }, wallStart);
  await shot(page, 'web-round-shots.png');
  console.log(`frame time in a round: game work median ${stats.median.toFixed(2)} ms, ` +
    `95th percentile ${stats.p95.toFixed(2)} ms, max ${stats.max.toFixed(2)} ms over ` +
    `${stats.n} frames; ${stats.wall.toFixed(1)} ms from frame to frame`);
  const played = await dump(page);
  check('the shots raise the best level', played.maxLevel > round.maxLevel,
    `best ${round.maxLevel} -> ${played.maxLevel}`);

  // 6. The browser takes the WebGL context away in the middle of a round and gives it back: the
  // game stands still while it is gone, says so, and then draws the same round again.
  const beforeLoss = await shot(page, 'web-before-loss.png');
  const held = await dump(page);
  await page.evaluate(() => {
    window.quoboLoseContext = document.getElementById('canvas').getContext('webgl')
      .getExtension('WEBGL_lose_context');
    window.quoboLoseContext.loseContext();
  });
  await logged(log, /^page: the WebGL context is lost/);
  const lostAt = await dump(page);
  await framesPass(page, 30);
  const stillLost = await dump(page);
  const told = await page.evaluate(() =>
    getComputedStyle(document.getElementById('loading')).display !== 'none' &&
    /lost/.test(document.getElementById('status').textContent));
  check('a lost context stops the game and tells the player',
    stillLost.frame === lostAt.frame && told, `game frame ${lostAt.frame} -> ${stillLost.frame} ` +
    `over 30 page frames, message ${told ? 'shown' : 'missing'}`);
  await page.evaluate(() => window.quoboLoseContext.restoreContext());
  await logged(log, /^page: the WebGL context is back/);
  await framesPass(page, 30);
  const afterLoss = await shot(page, 'web-after-loss.png');
  const restored = await dump(page);
  const again = await compare(page, afterLoss, beforeLoss, 8);
  // Drawn with the GL names of the lost context, the canvas stays black.
  const afterLit = await litShare(page, afterLoss);
  const sameRound = JSON.stringify(restored.round.blocks) === JSON.stringify(held.round.blocks) &&
    restored.maxLevel === held.maxLevel && restored.scene === 'game';
  const barGone = await page.evaluate(
    () => getComputedStyle(document.getElementById('loading')).display === 'none');
  check('a restored context draws the same round again',
    afterLit >= 0.9 && again.share >= 0.97 && again.mean <= 3 && sameRound && barGone,
    `${(100 * afterLit).toFixed(1)}% of cells lit, ${(100 * again.share).toFixed(1)}% alike, ` +
    `mean difference ${again.mean.toFixed(1)}, round ${sameRound ? 'unchanged' : 'changed'}, ` +
    `message ${barGone ? 'gone' : 'still shown'}`);

  // 7. A reload keeps the best level: every write is copied out to IndexedDB on its own.
  await page.waitForFunction(() => !Module.quoboSaving, { timeout: 20000 });
  await page.reload({ waitUntil: 'load' });
  await framesPass(page, 60);
  const reloaded = await dump(page);
  check('a reload keeps the best level', reloaded.maxLevel === played.maxLevel &&
    reloaded.maxLevel > 0 && reloaded.scene === 'menu',
    `best ${reloaded.maxLevel}, scene ${reloaded.scene}`);

  // 8. Escape is the back key: on the menu it asks whether to quit, over the menu.
  const menuAgain = await shot(page, 'web-menu-again.png');
  await page.keyboard.press('Escape');
  await framesPass(page, 30);
  const asked = await shot(page, 'web-back-key.png');
  const back = await compare(page, asked, menuAgain, 24);
  check('Escape brings up the quit question', back.share < 0.9 || back.mean > 12,
    `${(100 * back.share).toFixed(1)}% of cells as before`);

  fs.writeFileSync(path.join(outDir, 'console.log'), log.join('\n') + '\n');
  check('the page reports no errors', !log.some((l) => /page error|Aborted|exception/i.test(l)),
    log.filter((l) => /page error|Aborted|exception/i.test(l)).slice(0, 3).join(' | '));
} catch (e) {
  console.log('FAIL ' + e.message);
  failed = true;
} finally {
  await browser.close();
}

// 9. A browser without WebGL still shows the game: the game's own filler draws the frames and
// the canvas shows them as plain pixels.
const plain = await launch(['--disable-webgl']);
try {
  const page = await plain.newPage();
  const log = [];
  page.on('console', (m) => log.push(m.text()));
  page.on('pageerror', (e) => log.push('page error: ' + e.message));
  await page.goto(url, { waitUntil: 'load' });
  await framesPass(page, 90);
  const drawing = log.find((l) => /^page: drawing with /.test(l)) || '';
  const menu = await shot(page, 'web-menu-no-webgl.png');
  const desktop = fs.readFileSync(desktopMenu);
  const same = await compare(page, menu, desktop, 24);
  console.log(`frame time on the menu with the filler: game work median ` +
    `${(await menuFrameTime(page, 120)).toFixed(2)} ms over 120 frames`);
  fs.writeFileSync(path.join(outDir, 'console-no-webgl.log'), log.join('\n') + '\n');
  check('without WebGL the game\'s own filler draws the menu',
    /own filler/.test(drawing) && same.share >= 0.9 && same.mean <= 12 &&
    !log.some((l) => /page error|Aborted|exception/i.test(l)),
    `${drawing || 'no "page: drawing with" line'}; ${(100 * same.share).toFixed(1)}% of cells ` +
    `alike, mean difference ${same.mean.toFixed(1)}`);
} catch (e) {
  console.log('FAIL without WebGL: ' + e.message);
  failed = true;
} finally {
  await plain.close();
  server.close();
  for (const profile of profiles) fs.rmSync(profile, { recursive: true, force: true });
}

const passed = results.filter((r) => r.ok).length;
const failedCount = results.length - passed + (failed ? 1 : 0);
console.log(`web: ${passed} passed, ${failedCount} failed`);
process.exit(failedCount === 0 ? 0 : 1);
