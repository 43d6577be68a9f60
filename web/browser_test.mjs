// The browser test of hauler's web build: Debian's Chromium, headless with
// software WebGL 2, driven by puppeteer-core at a phone's size with touch.
//
//   node browser_test.mjs SITE_DIR [SCREENSHOT_DIR]
//
// It serves SITE_DIR on 127.0.0.1, plays as a player would by touch (Play,
// a truck class, a truck, the city, level 1, past the full-screen ad, "Ok",
// then gas with one finger while another steers) and reads the game's state
// from the page's read-only hook (window.hauler.state()). The sound starts
// with the first tap; the city's content package is fetched only when the
// player enters the city, the menu showing its loading panel meanwhile.
// Then the autopilot completes city level 1 inside the page
// (?autoplay=city:0); once that save has reached the browser's storage the
// page is reloaded and must show the cash and the opened level; hiding or
// leaving the page copies what is not yet stored; a stored file damaged
// behind the game's back is moved aside on the next start. It prints the
// page's figures (download sizes, first frame, frame rate) and ends with
// "N passed, M failed".

import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import zlib from 'node:zlib';
import puppeteer from 'puppeteer-core';

const site = path.resolve(process.argv[2] || '../build-web/game/site');
const screenshots = process.argv[3] ? path.resolve(process.argv[3]) : null;
if (screenshots) fs.mkdirSync(screenshots, { recursive: true });
const phone = { width: 844, height: 390, isMobile: true, hasTouch: true, deviceScaleFactor: 1 };
const kMaxMenuDownload = 4 * 1024 * 1024;  // gzipped bytes before the menu
const kMaxPackage = 8 * 1024 * 1024;  // gzipped bytes of each environment's content
// Far below the 30 a phone should get: this only catches a renderer gone
// badly wrong; the figure itself is printed.
const kLeastFps = 10;

let passed = 0, failed = 0;
function check(what, ok, detail = '') {
  if (ok) passed++;
  else failed++;
  console.log(`${ok ? 'ok  ' : 'FAIL'} ${what}${detail ? ` (${detail})` : ''}`);
  return ok;
}

// A static server for the site; it counts the gzipped size of what it sends,
// can fail a file's next request and can hold a file back until the test
// lets it go.
const types = { '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm', '.data': 'application/octet-stream',
                '.json': 'application/json' };
let servedGzip = 0;
const servedNames = [];
const held = new Map();  // path -> the responses waiting, or [] while held
const failing = new Set();  // paths whose next request fails
function holdBack(name) {
  held.set(name, []);
  return () => {
    const waiting = held.get(name);
    held.delete(name);
    waiting.forEach((send) => send());
  };
}
const server = http.createServer((req, res) => {
  const name = new URL(req.url, 'http://localhost').pathname.replace(/^\/$/, '/index.html');
  if (name === '/blank.html') {  // a page of the site without the game
    res.writeHead(200, { 'Content-Type': 'text/html' });
    res.end('<!doctype html><title>blank</title><link rel="icon" href="data:,">');
    return;
  }
  const file = path.join(site, path.normalize(name));
  if (!file.startsWith(site + path.sep) || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
    res.writeHead(404);
    res.end();
    return;
  }
  const send = () => {
    const body = fs.readFileSync(file);
    servedGzip += zlib.gzipSync(body, { level: 9 }).length;
    servedNames.push(name);
    res.writeHead(200, { 'Content-Type': types[path.extname(file)] || 'application/octet-stream', 'Cache-Control': 'no-store' });
    res.end(body);
  };
  if (failing.delete(name)) {
    res.writeHead(503);
    res.end();
  } else if (held.has(name)) held.get(name).push(send);
  else send();
});
await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
const origin = `http://127.0.0.1:${server.address().port}`;

const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'hauler-browser-'));
// The browser draws at most 60 frames a second, so the frame rate printed is
// a ceiling once the game keeps up; HAULER_UNPACED_FPS=1 lifts the limit, and
// the figure tells what a frame costs.
const unpaced = process.env.HAULER_UNPACED_FPS === '1';
const browser = await puppeteer.launch({
  executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
  headless: true,
  userDataDir: profile,
  args: ['--no-sandbox', '--use-angle=swiftshader', '--enable-unsafe-swiftshader',
         ...(unpaced ? ['--disable-frame-rate-limit', '--disable-gpu-vsync'] : [])],
});

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const state = (page) => page.evaluate(() => window.hauler.state());

// Polls the hook until `test` holds; the last state, or null on time-out.
async function waitFor(page, what, test, seconds = 60) {
  const end = Date.now() + seconds * 1000;
  let s = null;
  while (Date.now() < end) {
    s = await state(page);
    if (s && s.scene && test(s)) return s;
    await sleep(100);
  }
  console.log(`timed out waiting for ${what}; last state: ${JSON.stringify(s)}`);
  return null;
}

const button = (s, name) => s.buttons.find((b) => b.name === name && b.interactable);

// Taps the named button once it is on screen, closing a full-screen ad first.
async function tap(page, name) {
  const s = await waitFor(page, `the button ${name}`, (t) => t.adClose || button(t, name));
  if (!s) return false;
  if (s.adClose) {
    await page.touchscreen.tap(s.adClose.x, s.adClose.y);
    await sleep(300);
    return tap(page, name);
  }
  const b = button(s, name);
  await page.touchscreen.tap(b.x, b.y);
  return true;
}

async function shoot(page, name) {
  if (screenshots) await page.screenshot({ path: path.join(screenshots, name) });
}

// ---- Each environment's package, as the build made it.
const packages = fs.readdirSync(site).filter((n) => /^content-.*\.data$/.test(n)).sort();
const packageSizes = packages.map((name) => {
  const body = fs.readFileSync(path.join(site, name));
  const gz = zlib.gzipSync(body, { level: 9 }).length;
  console.log(`figure: ${name} ${(body.length / 1048576).toFixed(2)} MB, ${(gz / 1048576).toFixed(2)} MB gzipped`);
  return gz;
});
check('each environment has its package, at most 8 MB gzipped',
      packages.length === 3 && packageSizes.every((gz) => gz <= kMaxPackage), packages.join(', '));

let page = await browser.newPage();
// A phone's browser starts no sound before the player has touched the page:
// audio starts suspended and resumes only while the page has the user's
// activation (which a touch gives when it ends). Headless Chromium plays
// sound at once, so the page gets the phone's rule.
await page.evaluateOnNewDocument(() => {
  const Browsers = window.AudioContext;
  window.AudioContext = class extends Browsers {
    constructor(...args) {
      super(...args);
      super.suspend();
    }
    resume() {
      return navigator.userActivation.isActive ? super.resume() : Promise.resolve();
    }
  };
});
page.on('pageerror', (e) => console.log(`page error: ${e.message}`));
page.on('console', (m) => { if (m.type() === 'error') console.log(`page: ${m.text()}`); });
await page.setViewport(phone);

try {
  // ---- Load to the menu: download size and the first frame.
  servedGzip = 0;
  await page.goto(`${origin}/`);
  let s = await waitFor(page, 'the menu', (t) => t.scene === 'MainMenu' && button(t, 'Play'));
  check('the page loads to the menu', s !== null);
  if (s) {
    console.log(`figure: download before the menu ${(servedGzip / 1048576).toFixed(2)} MB gzipped`);
    console.log(`figure: first frame ${Math.round(s.firstFrameMs)} ms after the page started loading`);
    check('download before the menu is at most 4 MB gzipped', servedGzip <= kMaxMenuDownload, `${servedGzip} bytes`);
    check('the canvas fills the phone screen', s.screen[0] === phone.width && s.screen[1] === phone.height,
          JSON.stringify(s.screen));
    check('a fresh store starts at medium graphics', s.graphics === 1, `graphics ${s.graphics}`);
    const early = servedNames.filter((n) => n.startsWith('/content-'));
    check('no environment\'s content comes before the menu',
          early.length === 0 && Object.values(s.packages).every((p) => p.state === 'absent'), JSON.stringify(early));
    check('the sound waits for the first touch', s.audio === 'suspended', s.audio);
    await shoot(page, 'web-menu-landscape.png');
  }

  // ---- By touch into city level 1; the city's package arrives meanwhile,
  // at the second try (a phone's connection may drop).
  failing.add('/content-city.data');
  const letCityGo = holdBack('/content-city.data');
  let into = await tap(page, 'Play');
  s = into && (await waitFor(page, 'the sound after the first tap', (t) => t.audio === 'running', 10));
  check('the first tap starts the sound', !!s, s ? '' : 'the audio context stays suspended');
  for (const name of ['MST', 'Select', 'SCLS', 'LevelSC0']) into = into && (await tap(page, name));
  s = into && (await waitFor(page, 'the city package failing', (t) => t.packages.city.state === 'failed'));
  check('a failed download of the city is reported', s && s.scene === 'MainMenu' && s.packages.city.error !== '',
        s ? s.packages.city.error : 'no failure seen');
  s = into && (await waitFor(page, 'the city package on its way again', (t) => t.packages.city.state === 'loading'));
  if (s) await sleep(1000);  // the game would have loaded the level by now
  const waiting = s && (await state(page));
  const progress = await page.evaluate(() => {
    const line = document.getElementById('progress');
    return line && getComputedStyle(line).display !== 'none' ? line.textContent : '';
  });
  check('entering the city fetches its content while the menu shows its loading panel',
        waiting && waiting.scene === 'MainMenu' && waiting.packages.city.state === 'loading' &&
        progress.startsWith('Loading the city'), waiting ? `scene ${waiting.scene}, page says '${progress}'` : 'no fetch');
  letCityGo();
  into = into && (await tap(page, 'Ok'));
  s = into && (await waitFor(page, 'the level without its briefing', (t) => t.scene === 'GamePlay' && t.truck && !button(t, 'Ok')));
  check('taps lead from the menu through the truck and level choice into city level 1', !!s);
  if (s) check('the city package is in', s.packages.city.state === 'ready' && servedNames.includes('/content-city.data'));

  if (s) {
    // ---- Two fingers: one holds GAS, the other steers right.
    await sleep(1000);  // the truck settles on its wheels
    const start = await state(page);
    const cdp = await page.createCDPSession();
    const gas = start.controls.gas, steer = start.controls.right;
    await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [{ ...gas, id: 1 }] });
    await sleep(1500);
    await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [{ ...gas, id: 1 }, { ...steer, id: 2 }] });
    await sleep(2500);
    const driving = await state(page);
    await shoot(page, 'web-driving-landscape.png');
    await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
    const moved = Math.hypot(driving.truck.x - start.truck.x, driving.truck.z - start.truck.z);
    const turned = Math.abs(((driving.truck.heading - start.truck.heading + 540) % 360) - 180);
    check('holding GAS with one finger drives the truck', moved > 3, `${moved.toFixed(1)} m`);
    check('a second finger on the steering turns it meanwhile', turned > 5, `${turned.toFixed(1)} degrees`);
    const quality = ['low', 'medium', 'high'][driving.graphics];
    console.log(`figure: ${driving.fps.toFixed(1)} frames a second on city level 1 at ${phone.width}x${phone.height}, ` +
                `graphics ${quality}${unpaced ? ', unpaced' : ''}`);
    check(`city level 1 draws at least ${kLeastFps} frames a second`, driving.fps >= kLeastFps, driving.fps.toFixed(1));
    if (screenshots) {  // the level held upright, for the docs
      await page.setViewport({ ...phone, width: phone.height, height: phone.width });
      await sleep(1500);
      await shoot(page, 'web-driving-portrait.png');
      await page.setViewport(phone);
    }
  }

  // ---- The autopilot completes a level in the page; the save survives a reload.
  const before = await state(page);
  await page.goto(`${origin}/?autoplay=city:0`);
  s = await waitFor(page, 'the autoplay run and its save', (t) => t.autoplayStatus >= 0 && t.saves.requested > 0 &&
                    t.saves.durable >= t.saves.requested, 120);
  check('the autopilot completes city level 1 in the page', s && s.autoplayStatus === 0,
        s ? `status ${s.autoplayStatus}` : 'no result');
  await page.goto(`${origin}/`);
  s = await waitFor(page, 'the menu after the reload', (t) => t.scene === 'MainMenu');
  check('after a reload the level\'s cash is kept', s && s.cash === before.cash + 750, s ? `cash ${s.cash}` : '');
  check('after a reload the next city level is open', s && s.cityLevelsOpen === 1, s ? `open ${s.cityLevelsOpen}` : '');

  // ---- Hiding or leaving the page copies to storage what is not there yet
  // (a file written behind the game's back stands for a save whose own copy
  // the page did not finish).
  const hideWays = [
    ['hiding the page', () => {
      Object.defineProperty(document, 'visibilityState', { value: 'hidden', configurable: true });
      document.dispatchEvent(new Event('visibilitychange'));
      delete document.visibilityState;
    }],
    ['leaving the page', () => window.dispatchEvent(new PageTransitionEvent('pagehide'))],
  ];
  for (const [i, [what, hide]] of hideWays.entries()) {
    const probe = `/data/unstored-${i}`;
    const flushes = (await state(page)).saves.hiddenFlushes;
    await page.evaluate((file) => FS.writeFile(file, 'not in storage yet'), probe);
    await page.evaluate(hide);
    let stored = false;
    for (let tries = 0; tries < 100 && !stored; ++tries) {
      stored = await page.evaluate(storedFileExists, probe);
      if (!stored) await sleep(100);
    }
    const after = await state(page);
    check(`${what} copies the saves to the browser's storage`, stored && after.saves.hiddenFlushes === flushes + 1,
          `stored ${stored}, flushes ${flushes} -> ${after.saves.hiddenFlushes}`);
  }

  // ---- A damaged store in the browser's storage is moved aside, as on the
  // desktop, and the game starts afresh. The store is damaged from a page of
  // the same origin without the game, which would copy its own back.
  await page.goto(`${origin}/blank.html`);
  const damaged = await page.evaluate(damageStoredSettings);
  await page.goto(`${origin}/`);
  s = await waitFor(page, 'the menu after the damage', (t) => t.scene === 'MainMenu');
  check('a damaged stored file is moved aside and the game starts afresh',
        damaged && s && s.cash === 0 && s.dataFiles.some((f) => f.startsWith('settings.db.unreadable-')),
        s ? `files ${JSON.stringify(s.dataFiles)}, cash ${s.cash}` : '');

  // ---- Portrait, for the docs.
  if (screenshots) {
    await page.setViewport({ ...phone, width: phone.height, height: phone.width });
    await sleep(1000);
    await shoot(page, 'web-menu-portrait.png');
  }
} catch (e) {
  check('the browser test runs to its end', false, e.stack);
} finally {
  await browser.close();
  server.close();
  fs.rmSync(profile, { recursive: true, force: true });
}

// Runs in the page: overwrites the stored settings file in IndexedDB (as
// emscripten's IDBFS keeps it) with bytes that are no SQLite database.
async function damageStoredSettings() {
  const request = (r) => new Promise((resolve, reject) => {
    r.onsuccess = () => resolve(r.result);
    r.onerror = () => reject(r.error);
  });
  const db = await request(indexedDB.open('/data'));
  const tx = db.transaction('FILE_DATA', 'readwrite');
  const files = tx.objectStore('FILE_DATA');
  const entry = await request(files.get('/data/settings.db'));
  if (!entry) return false;
  entry.contents = new TextEncoder().encode('this is not a settings store, it only stands where one was');
  entry.timestamp = new Date();
  files.put(entry, '/data/settings.db');
  await new Promise((resolve) => { tx.oncomplete = resolve; });
  db.close();
  return true;
}

// Runs in the page: whether IndexedDB holds the file as emscripten's IDBFS keeps it.
async function storedFileExists(file) {
  const request = (r) => new Promise((resolve, reject) => {
    r.onsuccess = () => resolve(r.result);
    r.onerror = () => reject(r.error);
  });
  const db = await request(indexedDB.open('/data'));
  const entry = await request(db.transaction('FILE_DATA').objectStore('FILE_DATA').get(file));
  db.close();
  return !!entry;
}

console.log(`${passed} passed, ${failed} failed`);
process.exit(failed === 0 ? 0 : 1);
