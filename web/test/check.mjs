// Plays the built page in headless Chromium as a player would and checks what a player sees:
// it loads and draws through the game's OpenGL ES 2 renderer on WebGL, the menu looks like the
// desktop build's menu, PLAY opens a round, the round survives the browser taking the WebGL
// context away and giving it back, saved progress survives a reload, a browser restart and a
// tab closed right after a new best, and a browser without WebGL gets the game's own filler.
// Besides: the page is served compressed by the project's own server (web/serve.py) and counts
// every download on its bar; it has its icons and manifest and asks for nothing missing; real
// touch events play it; P, Space and Pause pause a round and F holds fast-forward; the back key
// on the menu says how to leave instead of quitting; a second tab says it does not save and
// leaves the first tab's progress whole; after one visit it starts with the server gone, and a
// new build replaces the old cache; a missing download, a broken WebAssembly file and a browser
// with nothing to draw with each show a plain message. Everything is served from 127.0.0.1.
//
//   node check.mjs PAGE_DIR DESKTOP_MENU_PNG OUT_DIR SERVE_PY
import { spawn } from 'node:child_process';
import http from 'node:http';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import zlib from 'node:zlib';
import puppeteer from 'puppeteer-core';

const [pageDir, desktopMenu, outDir, servePy] = process.argv.slice(2);
if (!pageDir || !desktopMenu || !outDir || !servePy) {
  console.error('usage: node check.mjs PAGE_DIR DESKTOP_MENU_PNG OUT_DIR SERVE_PY');
  process.exit(2);
}

const WIDTH = 540;
const HEIGHT = 960;
// Where the menu's buttons are, in page pixels from the top left (the page is 540 x 960).
const PLAY = { x: 270, y: 460 };
const LOTTERY = { x: 440, y: 630 };
const DRAW = { x: 270, y: 830 };

// The project's own server on `folder`, at `port` (0: a free one); resolves to the child
// process and its port once it listens.
function serve(folder, port = 0) {
  return new Promise((resolve, reject) => {
    const child = spawn('python3', [servePy, '--quiet', '--port', String(port), folder],
      { stdio: ['ignore', 'pipe', 'inherit'] });
    let said = '';
    child.stdout.on('data', (chunk) => {
      said += chunk;
      const m = said.match(/serving http:\/\/127\.0\.0\.1:(\d+)\//);
      if (m) resolve({ child, port: +m[1] });
    });
    child.on('exit', (code) => reject(new Error(`serve.py ended (${code}) before it listened`)));
  });
}

function stop(server) {
  return new Promise((resolve) => {
    if (server.child.exitCode !== null) { resolve(); return; }
    server.child.removeAllListeners('exit');
    server.child.on('exit', () => resolve());
    server.child.kill();
  });
}

// One plain HTTP request, as a client that takes `encodings` would make it.
function get(port, file, encodings) {
  return new Promise((resolve, reject) => {
    const req = http.get({ host: '127.0.0.1', port, path: '/' + file,
      headers: encodings ? { 'Accept-Encoding': encodings } : {} }, (res) => {
      const parts = [];
      res.on('data', (c) => parts.push(c));
      res.on('end', () => resolve({ status: res.statusCode, headers: res.headers,
        body: Buffer.concat(parts) }));
    });
    req.on('error', reject);
  });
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

// Plays by touch, F held while the balls fly, until the best level passes `above`, and returns
// at once when it does (the new best; the best seen when 16 shots did not pass it).
async function playPastBest(page, above) {
  if ((await dump(page)).scene !== 'game') {
    await touch(page, PLAY);
    await framesPass(page, 90);
  }
  for (let i = 0; i < 16; i++) {
    await touchShot(page, ((i % 3) - 1) * 20);
    await page.keyboard.down('f');
    for (let waited = 0; waited < 400; waited += 10) {
      const now = await dump(page);
      if (now.maxLevel > above) {
        await page.keyboard.up('f');
        return now.maxLevel;
      }
      if (now.round && !now.round.isStartGame && waited > 30) break;
      await framesPass(page, 10);
    }
    await page.keyboard.up('f');
    await framesPass(page, 20);
  }
  return (await dump(page)).maxLevel;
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

let server = await serve(pageDir);
const port = server.port;
const url = `http://127.0.0.1:${port}/`;
fs.mkdirSync(outDir, { recursive: true });
const profiles = [];
// A browser of its own profile (a new one unless `profile` is given), with `extra` flags.
async function launch(extra, profile) {
  if (!profile) {
    profile = fs.mkdtempSync(path.join(os.tmpdir(), 'quobo-web-profile-'));
    profiles.push(profile);
  }
  const args = [
    '--headless', '--disable-gpu', '--disable-quic', '--no-first-run',
    '--disable-background-networking', '--disable-component-update', '--disable-sync',
    `--window-size=${WIDTH},${HEIGHT}`, ...extra,
  ];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  const browser = await puppeteer.launch({
    executablePath: process.env.QUOBO_CHROMIUM || '/usr/bin/chromium',
    headless: false,  // the flags above make it headless
    userDataDir: profile,
    args,
    defaultViewport: { width: WIDTH, height: HEIGHT },
  });
  browser.quoboProfile = profile;
  return browser;
}

// A new tab of `browser` whose console lines go to the returned log; failed requests are noted
// there too (as "missing: URL (status)").
async function openTab(browser) {
  const page = await browser.newPage();
  const log = [];
  page.on('console', (m) => log.push(m.text()));
  page.on('pageerror', (e) => log.push('page error: ' + e.message));
  page.on('response', (r) => {
    if (r.status() >= 400) log.push(`missing: ${r.url()} (${r.status()})`);
  });
  page.on('requestfailed', (r) => log.push(`missing: ${r.url()} (${r.failure()?.errorText})`));
  return { page, log };
}

// Real touch events, through the browser's protocol: a finger from `from` along `steps`.
async function touch(page, from, steps = []) {
  const cdp = await page.target().createCDPSession();
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [from] });
  await framesPass(page, 2);
  for (const at of steps) {
    await cdp.send('Input.dispatchTouchEvent', { type: 'touchMove', touchPoints: [at] });
    await framesPass(page, 1);
  }
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
  await framesPass(page, 2);
  await cdp.detach();
}

// A shot by touch: pull down from the middle and let go.
async function touchShot(page, sideways = 0) {
  const steps = [];
  for (let s = 1; s <= 5; s++) steps.push({ x: 270 - 12 * s + sideways, y: 500 + 30 * s });
  await touch(page, { x: 270, y: 500 }, steps);
}

// The message the page shows in place of the game, or "" while it shows none.
async function message(page) {
  return page.evaluate(() => {
    const box = document.getElementById('message');
    return getComputedStyle(box).display === 'none' ? '' : box.innerText.replace(/\s+/g, ' ');
  });
}

// Milliseconds from the start of the page's load to its first frame.
async function firstFrame(page) {
  return page.evaluate(() => Module.quoboFirstFrameAt);
}

const loadTimes = {};
// WebGL on the CPU: there is no GPU here.
const WEBGL = ['--use-angle=swiftshader', '--enable-unsafe-swiftshader'];
// The project's server sends the compressed copies to a client that takes them, with the
// types a browser wants, and the files as they are to one that does not; nothing outside the
// folder. The sizes as served are the figures of a first visit.
{
  const asked = [['quobo.wasm', 'gzip, deflate, br', 'br'], ['quobo.wasm', 'gzip', 'gzip'],
    ['quobo.wasm', '', undefined], ['quobo.data', 'br;q=0, gzip', 'gzip'], ['', 'br', 'br']];
  const wrong = [];
  for (const [file, encodings, expected] of asked) {
    const got = await get(port, file, encodings);
    const raw = fs.readFileSync(path.join(pageDir, file || 'index.html'));
    const body = got.headers['content-encoding'] === 'br' ? zlib.brotliDecompressSync(got.body)
      : got.headers['content-encoding'] === 'gzip' ? zlib.gunzipSync(got.body) : got.body;
    const type = { 'quobo.wasm': 'application/wasm', 'quobo.data': 'application/octet-stream',
      '': 'text/html' }[file];
    if (got.status !== 200 || got.headers['content-encoding'] !== expected ||
      !(got.headers['content-type'] || '').startsWith(type) || !body.equals(raw)) {
      wrong.push(`${file || '/'} with "${encodings}": ${got.status} ` +
        `${got.headers['content-encoding'] || 'identity'} ${got.headers['content-type']}`);
    }
  }
  const outside = await get(port, '../../../../etc/passwd', '');
  if (outside.status !== 404) wrong.push(`a path outside the folder answered ${outside.status}`);
  let raw = 0, sent = 0;
  for (const f of ['index.html', 'quobo.js', 'quobo.wasm', 'quobo.data']) {
    raw += fs.statSync(path.join(pageDir, f)).size;
    sent += (await get(port, f === 'index.html' ? '' : f, 'gzip, deflate, br')).body.length;
  }
  check('the server sends compressed copies with the right types', wrong.length === 0,
    wrong.join(' | ') || `the page and the game: ${(sent / 1e6).toFixed(2)} MB sent with ` +
    `brotli, ${(raw / 1e6).toFixed(2)} MB as built`);
}

let browser = await launch(WEBGL);

let failed = false;
try {
  let { page, log } = await openTab(browser);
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
  loadTimes.cold = await firstFrame(page);

  // The bar counted every byte of the three downloads, as built (whatever they travelled in).
  const whole = ['quobo.js', 'quobo.wasm', 'quobo.data']
    .map((f) => fs.statSync(path.join(pageDir, f)).size).reduce((a, b) => a + b, 0);
  const counted = await page.evaluate(() => Module.quoboDownloaded);
  check('the loading bar counts every download', counted === whole,
    `${counted} bytes counted of ${whole} (js, wasm and data)`);

  // Nothing the page asks for is missing (a favicon, an icon, the manifest...).
  const missing = log.filter((l) => l.startsWith('missing: '));
  check('the page asks for nothing that is not there', missing.length === 0,
    missing.slice(0, 3).join(' | '));

  // Installable: index.html at the root, a manifest the browser reads without complaint, its
  // icons of the sizes it says, and an active service worker.
  const worker = await page.evaluate(async () => !!(await navigator.serviceWorker.ready).active);
  const cdp = await page.target().createCDPSession();
  const manifest = await cdp.send('Page.getAppManifest');
  const parsed = manifest.data ? JSON.parse(manifest.data) : {};
  const base = new URL(manifest.url || url);
  const icons = await page.evaluate(async (list) => Promise.all(list.map((icon) =>
    new Promise((resolve) => {
      const img = new Image();
      img.onload = () => resolve(`${img.naturalWidth}x${img.naturalHeight}` === icon.sizes);
      img.onerror = () => resolve(false);
      img.src = icon.src;
    }))), (parsed.icons || []).map((i) => ({ src: new URL(i.src, base).href, sizes: i.sizes })));
  const sizesListed = (parsed.icons || []).map((i) => i.sizes).sort().join(',');
  let installability = [];
  try {
    installability = (await cdp.send('Page.getInstallabilityErrors')).installabilityErrors
      .map((e) => e.errorId);
  } catch (e) {
    installability = ['not asked: ' + e.message];
  }
  await cdp.detach();
  check('installable: manifest with name, icons 192 and 512, portrait, standalone; a worker',
    manifest.errors.length === 0 && parsed.name === 'Quobo' && parsed.display === 'standalone' &&
    parsed.orientation === 'portrait' && /^#[0-9a-f]{6}$/i.test(parsed.theme_color || '') &&
    sizesListed === '192x192,512x512' && icons.length === 2 && icons.every(Boolean) && worker &&
    installability.length === 0,
    `${manifest.errors.length} manifest errors, icons ${sizesListed} ` +
    `${icons.every(Boolean) ? 'as listed' : 'not as listed'}, service worker ` +
    `${worker ? 'active' : 'missing'}, installability: ${installability.join(', ') || 'ok'}`);
  const feel = await page.evaluate(() => {
    const body = getComputedStyle(document.body);
    const button = getComputedStyle(document.getElementById('fullscreen'));
    return { overscroll: body.overscrollBehaviorY, highlight: body.webkitTapHighlightColor,
      button: button.display };
  });
  check('no overscroll, no tap highlight, no full-screen button with a mouse',
    feel.overscroll === 'none' && feel.highlight === 'rgba(0, 0, 0, 0)' && feel.button === 'none',
    `overscroll ${feel.overscroll}, highlight ${feel.highlight}, button ${feel.button}`);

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

  loadTimes.warm = await firstFrame(page);

  // 8. The back key on the menu: a tab has no quit, so the game says how to leave and plays on;
  // Enter reaches the game as on the desktop (the menu takes any key as its back key). A tap
  // where the desktop's YES would be changes nothing either.
  for (const key of ['Escape', 'Enter']) {
    const before = await dump(page);
    const told = log.filter((l) => /a tab has no quit/.test(l)).length;
    await page.keyboard.press(key);
    await framesPass(page, 30);
    await tap(page, { x: 170, y: 540 });
    await framesPass(page, 30);
    const after = await dump(page);
    const toldNow = log.filter((l) => /a tab has no quit/.test(l)).length;
    const stopped = await message(page);
    check(`${key} on the menu says how to leave; nothing quits or freezes`,
      toldNow === told + 1 && after.scene === 'menu' && after.sceneDepth === before.sceneDepth &&
      after.frame >= before.frame + 60 && !stopped,
      `told ${toldNow - told} time(s), scene ${after.scene}, scenes ${before.sceneDepth} -> ` +
      `${after.sceneDepth}, ${after.frame - before.frame} frames on${stopped ? ', ' + stopped : ''}`);
  }

  // 9. Real touch events through the browser's protocol: a tap on PLAY opens a round and a
  // pull-and-release shoots.
  await touch(page, PLAY);
  await framesPass(page, 90);
  const touched = await dump(page);
  await touchShot(page);
  await framesPass(page, 5);
  const flying = await dump(page);
  check('touch taps PLAY and shoots', touched.scene === 'game' && !!flying.round &&
    flying.round.balls.some((b) => b.vx !== 0 || b.vy !== 0),
    `scene ${touched.scene}, ${flying.round ? flying.round.balls.filter((b) => b.vx || b.vy)
      .length : 0} ball(s) moving`);

  // 10. F held runs a flying shot fast; let go, it runs as shown.
  const rate = async (frames) => {
    const a = [await page.evaluate(() => Module.quoboFrameCount), (await dump(page)).frame];
    await framesPass(page, frames);
    const b = [await page.evaluate(() => Module.quoboFrameCount), (await dump(page)).frame];
    return (b[1] - a[1]) / (b[0] - a[0]);
  };
  const plainRate = await rate(15);
  await page.keyboard.down('f');
  const heldRate = await rate(30);
  await page.keyboard.up('f');
  check('F held fast-forwards a shot', heldRate >= 1.5 && plainRate <= 1.2,
    `${plainRate.toFixed(2)} game frames a shown frame, ${heldRate.toFixed(2)} with F held`);
  await framesPass(page, 240);

  // 11. P, Space and Pause each pause a round, as its pause button does.
  for (const key of ['p', 'Space', 'Pause']) {
    if ((await dump(page)).scene !== 'game') {
      await page.reload({ waitUntil: 'load' });
      await framesPass(page, 60);
      await touch(page, PLAY);
      await framesPass(page, 90);
    }
    const before = await dump(page);
    await page.keyboard.press(key);
    await framesPass(page, 30);
    const after = await dump(page);
    check(`${key === 'p' ? 'P' : key} pauses a round`, before.scene === 'game' &&
      !before.panels.includes('pause') && after.panels.includes('pause'),
      `scene ${before.scene}, panels ${JSON.stringify(after.panels)}`);
    await page.reload({ waitUntil: 'load' });
    await framesPass(page, 60);
  }
  await page.waitForFunction(() => !Module.quoboSaving, { timeout: 20000 });
  const firstTab = await dump(page);

  // 12. A second tab of the game: it says on screen that it does not save, plays on the first
  // tab's progress in memory, and the first tab's progress stays whole.
  const second = await openTab(browser);
  await second.page.goto(url, { waitUntil: 'load' });
  await framesPass(second.page, 60);
  const notice = await second.page.evaluate(() => {
    const n = document.getElementById('notice');
    return getComputedStyle(n).display !== 'none' ? n.textContent : '';
  });
  const holds = [await page.evaluate(() => Module.quoboHoldsSaves),
    await second.page.evaluate(() => Module.quoboHoldsSaves)];
  const secondStart = await dump(second.page);
  const secondBest = await playPastBest(second.page, secondStart.maxLevel);
  const secondSaves = await second.page.evaluate(() => Module.quoboSaves);
  await shot(second.page, 'web-second-tab.png');
  fs.writeFileSync(path.join(outDir, 'console-second-tab.log'), second.log.join('\n') + '\n');
  await second.page.close();
  await page.reload({ waitUntil: 'load' });
  await framesPass(page, 60);
  const firstAgain = await dump(page);
  check('a second tab says it does not save and the first tab\'s progress stays',
    /open in another tab/.test(notice) && /does not save/.test(notice) && holds[0] && !holds[1] &&
    secondStart.maxLevel === firstTab.maxLevel && secondBest > firstTab.maxLevel &&
    secondSaves === 0 && firstAgain.maxLevel === firstTab.maxLevel &&
    firstAgain.coins === firstTab.coins,
    `notice "${notice}", lock ${holds.join('/')}, second tab best ${secondStart.maxLevel} -> ` +
    `${secondBest} with ${secondSaves} copies out, first tab best ${firstTab.maxLevel} -> ` +
    `${firstAgain.maxLevel}`);

  // 13. A new best, the tab closed at once and the browser started again: the best is kept.
  const newBest = await playPastBest(page, firstAgain.maxLevel, true);
  await page.close();
  await browser.close();
  browser = await launch(WEBGL, browser.quoboProfile);
  ({ page, log } = await openTab(browser));
  await page.goto(url, { waitUntil: 'load' });
  await framesPass(page, 60);
  const restarted = await dump(page);
  check('a new best survives closing the tab at once and a browser restart',
    newBest > firstAgain.maxLevel && restarted.maxLevel === newBest,
    `best ${firstAgain.maxLevel} -> ${newBest}, after the restart ${restarted.maxLevel}`);

  // 14. Offline: with the server gone the page starts from its service worker's cache.
  await stop(server);
  const offline = await get(port, 'quobo.wasm').then(() => 'answered', () => 'refused');
  await page.reload({ waitUntil: 'load' });
  let started = true;
  try {
    await framesPass(page, 60);
  } catch (e) {
    started = false;
  }
  const away = started ? await dump(page) : {};
  loadTimes.offline = started ? await firstFrame(page) : NaN;
  check('with the server gone the page starts from its cache', offline === 'refused' &&
    started && away.scene === 'menu' && away.maxLevel === newBest,
    `server ${offline}, ${started ? `scene ${away.scene}, best ${away.maxLevel}` : 'no frames; ' +
      (await message(page) || log.slice(-5).join(' | '))}`);

  // 15. A new build on the server: its worker takes over and the old build's cache goes.
  const next = path.join(outDir, 'page-next');
  fs.rmSync(next, { recursive: true, force: true });
  fs.cpSync(pageDir, next, { recursive: true });
  const workerScript = fs.readFileSync(path.join(next, 'sw.js'), 'utf8');
  const version = workerScript.match(/const VERSION = '([0-9a-f]+)'/)[1];
  fs.writeFileSync(path.join(next, 'sw.js'), workerScript.replace(version, version + 'next'));
  for (const f of ['index.html.gz', 'index.html.br']) fs.rmSync(path.join(next, f));
  const nextIndex = path.join(next, 'index.html');
  fs.writeFileSync(nextIndex, fs.readFileSync(nextIndex, 'utf8')
    .replace('</body>', '<p id="next-build" hidden></p></body>'));
  server = await serve(next, port);
  const cachesBefore = await page.evaluate(() => caches.keys());
  await page.reload({ waitUntil: 'load' });
  await framesPass(page, 30);
  // The browser looks for a new worker on navigations, in its own time; asked here at once.
  await page.evaluate(() => navigator.serviceWorker.getRegistration().then((r) => r.update()));
  let cachesAfter = [];
  try {
    await page.waitForFunction((v) => caches.keys().then((k) => k.length === 1 &&
      k[0] === 'quobo-' + v), { timeout: 30000, polling: 200 }, version + 'next');
  } catch (e) { /* reported below */ }
  cachesAfter = await page.evaluate(() => caches.keys());
  await page.reload({ waitUntil: 'load' });
  await framesPass(page, 30);
  const nextPage = await page.evaluate(() => !!document.getElementById('next-build'));
  check('a new build replaces the old cache', cachesBefore.join() === `quobo-${version}` &&
    cachesAfter.join() === `quobo-${version}next` && nextPage,
    `caches ${cachesBefore.join()} -> ${cachesAfter.join()}, ` +
    `page ${nextPage ? 'of the new build' : 'still the old one'}`);
  await stop(server);
  server = await serve(pageDir, port);

  fs.writeFileSync(path.join(outDir, 'console.log'), log.join('\n') + '\n');
  check('the page reports no errors', !log.some((l) => /page error|Aborted|exception/i.test(l)),
    log.filter((l) => /page error|Aborted|exception/i.test(l)).slice(0, 3).join(' | '));
} catch (e) {
  console.log('FAIL ' + e.message);
  failed = true;
} finally {
  await browser.close();
}

// 16. A browser without WebGL still shows the game: the game's own filler draws the frames and
// the canvas shows them as plain pixels.
const plain = await launch(['--disable-webgl']);
try {
  const { page, log } = await openTab(plain);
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
    /own filler/.test(drawing) && same.share >= 0.9 && same.mean <= 12 && !(await message(page)) &&
    !log.some((l) => /page error|Aborted|exception/i.test(l)),
    `${drawing || 'no "page: drawing with" line'}; ${(100 * same.share).toFixed(1)}% of cells ` +
    `alike, mean difference ${same.mean.toFixed(1)}`);
} catch (e) {
  console.log('FAIL without WebGL: ' + e.message);
  failed = true;
} finally {
  await plain.close();
}

// 17. What goes wrong shows on the page: a missing data file, WebAssembly the browser cannot
// load, a browser with nothing to draw with. And a touch screen gets a full-screen button.
const broken = await launch(WEBGL);
try {
  const cases = [
    { name: 'a missing data file shows a message', answer: { 'quobo.data': { status: 404 } },
      expect: /could not be downloaded.*quobo\.data.*404/ },
    { name: 'a WebAssembly error shows a message',
      answer: { 'quobo.wasm': { status: 200, contentType: 'application/wasm',
        body: 'this is not WebAssembly' } },
      expect: /cannot run the game.*WebAssembly/ },
    { name: 'a browser with nothing to draw with shows a message', noCanvas: true,
      expect: /cannot start here.*nothing to draw with/ },
  ];
  for (const c of cases) {
    const { page, log } = await openTab(broken);
    await page.setBypassServiceWorker(true);
    if (c.noCanvas) {
      await page.evaluateOnNewDocument(() => {
        HTMLCanvasElement.prototype.getContext = () => null;
      });
    }
    await page.setRequestInterception(true);
    page.on('request', (r) => {
      const answer = c.answer && c.answer[new URL(r.url()).pathname.slice(1)];
      if (answer) r.respond(answer);
      else r.continue();
    });
    await page.goto(url, { waitUntil: 'load' });
    let shown = '';
    try {
      await page.waitForFunction(() =>
        getComputedStyle(document.getElementById('message')).display !== 'none',
      { timeout: 30000 });
      shown = await message(page);
    } catch (e) { /* reported below */ }
    const bar = await page.evaluate(
      () => getComputedStyle(document.getElementById('loading')).display);
    await shot(page, `web-message-${results.length}.png`);
    check(c.name, c.expect.test(shown) && bar === 'none',
      `"${shown || 'no message; log: ' + log.slice(-3).join(' | ')}", loading bar ${bar}`);
    await page.close();
  }

  const { page } = await openTab(broken);
  const cdp = await page.target().createCDPSession();
  await cdp.send('Emulation.setTouchEmulationEnabled', { enabled: true, maxTouchPoints: 5 });
  await page.goto(url, { waitUntil: 'load' });
  await framesPass(page, 30);
  const shownOnTouch = await page.evaluate(
    () => getComputedStyle(document.getElementById('fullscreen')).display !== 'none');
  await page.click('#fullscreen');
  let full = false;
  try {
    await page.waitForFunction(() => !!document.fullscreenElement, { timeout: 5000 });
    full = true;
  } catch (e) { /* reported below */ }
  // The page hides the button on its fullscreenchange event, which may come a moment after
  // the document says it is full screen.
  let hiddenThen = false;
  try {
    await page.waitForFunction(
      () => getComputedStyle(document.getElementById('fullscreen')).display === 'none',
      { timeout: 2000 });
    hiddenThen = true;
  } catch (e) { /* reported below */ }
  check('a touch screen gets a full-screen button that goes full screen',
    shownOnTouch && full && hiddenThen,
    `button ${shownOnTouch ? 'shown' : 'missing'}, full screen ${full ? 'entered' : 'not entered'}` +
    `, button then ${hiddenThen ? 'hidden' : 'still shown'}`);
  await cdp.detach();
} catch (e) {
  console.log('FAIL on the broken pages: ' + e.message);
  failed = true;
} finally {
  await broken.close();
  await stop(server);
  for (const profile of profiles) fs.rmSync(profile, { recursive: true, force: true });
}

const ms = (t) => (Number.isFinite(t) ? `${Math.round(t)} ms` : 'none');
console.log(`load to the first frame: cold ${ms(loadTimes.cold)}, warm ${ms(loadTimes.warm)}, ` +
  `offline ${ms(loadTimes.offline)}`);
const passed = results.filter((r) => r.ok).length;
const failedCount = results.length - passed + (failed ? 1 : 0);
console.log(`web: ${passed} passed, ${failedCount} failed`);
process.exit(failedCount === 0 ? 0 : 1);
