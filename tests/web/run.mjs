// The game's page in Debian's Chromium, as a phone would have it: a 412 x 915 CSS px screen
// at a pixel ratio of 2.625 (the canvas at 2), touch, then turned to landscape. Checks what a player on a
// phone depends on, and keeps screenshots.
//   node tests/web/run.mjs PAGE_DIR [OUT_DIR]
// Chromium: $CHROMIUM, else `chromium` on PATH, else /usr/bin/chromium. Prints "N passed, N failed".
import fs from 'node:fs';
import path from 'node:path';
import { execFileSync } from 'node:child_process';
import { chromium } from 'playwright-core';
import { serve } from './server.mjs';

const pageDir = path.resolve(process.argv[2] || 'build-web/page');
const outDir = path.resolve(process.argv[3] || 'build-web/page-test');
fs.rmSync(outDir, { recursive: true, force: true });
fs.mkdirSync(outDir, { recursive: true });
const profile = path.join(outDir, 'profile');

function findChromium() {
  if (process.env.CHROMIUM) return process.env.CHROMIUM;
  try { return execFileSync('sh', ['-c', 'command -v chromium'], { encoding: 'utf8' }).trim(); } catch { return '/usr/bin/chromium'; }
}
const executablePath = findChromium();

// WebGL2 on the CPU (ANGLE on SwiftShader): no GPU needed. No autoplay flag: sound must start
// from the tap, as on a phone.
const launchOptions = {
  executablePath, headless: true,
  args: ['--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--ignore-gpu-blocklist'],
  viewport: { width: 412, height: 915 }, deviceScaleFactor: 2.625, isMobile: true, hasTouch: true,
};
// The canvas's pixels a CSS pixel: the device's, at most 2.
const canvasRatio = Math.min(launchOptions.deviceScaleFactor, 2);

// A copy of the page is served, so that the test can lay a new build over it.
const site = path.join(outDir, 'site');
fs.cpSync(pageDir, site, { recursive: true });
const server = await serve(site);
let context, page;
let lines = [];  // console lines of the current page since it was opened

async function launch() {
  context = await chromium.launchPersistentContext(profile, launchOptions);
  page = context.pages()[0] || await context.newPage();
  watch(page);
}
function watch(p) {
  p.on('console', (m) => lines.push(m.text()));
  p.on('pageerror', (e) => lines.push(`pageerror: ${e.message}`));
}

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
async function waitLine(re, ms = 30000, from = 0) {
  const start = Date.now();
  for (;;) {
    const hit = lines.slice(from).find((l) => re.test(l));
    if (hit) return hit;
    if (Date.now() - start > ms) throw new Error(`no console line ${re} within ${ms / 1000} s` + lastLines());
    await sleep(50);
  }
}
function lastLines() {
  return '; last lines:\n      ' + lines.slice(-6).join('\n      ');
}

// Opens the page (with `query`, e.g. a script) and waits for its first frame.
async function open(query = '', p = page) {
  lines = [];
  await p.goto(server.url + query);
  return waitLine(/^first frame /);
}
async function tapToStart(p = page) {
  await p.waitForFunction(() => window.Module && Module.pondReady, null, { timeout: 20000 });
  await p.touchscreen.tap(206, 457);
  await waitLine(/^tapped: /, 10000);
}
async function state(p = page) {
  return p.evaluate(() => {
    const at = Module._pw_state_json();
    if (!at) return null;
    const s = Module.UTF8ToString(at);
    Module._free(at);
    return JSON.parse(s);
  });
}
// An element's rectangle on the page in CSS px, or null when it is not shown.
async function where(what, p = page) {
  return p.evaluate((w) => {
    const at = Module.ccall('pw_where', 'number', ['string'], [w]);
    const s = Module.UTF8ToString(at);
    Module._free(at);
    if (!s) return null;
    const [x, y, width, height] = s.split(' ').map(Number);
    return { x, y, w: width, h: height, cx: x + width / 2, cy: y + height / 2 };
  }, what);
}
async function waitFor(what, test, ms = 30000) {
  const start = Date.now();
  for (;;) {
    const v = await what();
    if (test(v)) return v;
    if (Date.now() - start > ms) throw new Error(`gave up after ${ms / 1000} s: ${JSON.stringify(v).slice(0, 200)}`);
    await sleep(200);
  }
}
async function tapOn(what) {
  const r = await waitFor(() => where(what), (v) => v !== null, 20000);
  await page.touchscreen.tap(r.cx, r.cy);
  return r;
}
const heartsLeft = (s) => s.heartsShown.filter(Boolean).length;

// The picture as the browser shows it: how many distinct colours, decoded in the page.
async function colours(png) {
  return page.evaluate(async (b64) => {
    const img = new Image();
    img.src = 'data:image/png;base64,' + b64;
    await img.decode();
    const c = document.createElement('canvas');
    c.width = img.width; c.height = img.height;
    const g = c.getContext('2d');
    g.drawImage(img, 0, 0);
    const d = g.getImageData(0, 0, c.width, c.height).data;
    const seen = new Set();
    for (let i = 0; i < d.length; i += 4 * 97) seen.add((d[i] << 16) | (d[i + 1] << 8) | d[i + 2]);
    return seen.size;
  }, png.toString('base64'));
}

// Fingers on the glass, by the browser's own touch events (several at once): a start lists
// every finger then down, an end the fingers lifted. One session, which keeps the touches.
let touchSession = null;
async function touches(points, type) {
  if (!touchSession) touchSession = await context.newCDPSession(page);
  await touchSession.send('Input.dispatchTouchEvent', { type, touchPoints: points });
}

const results = [];
async function check(name, fn) {
  const t0 = Date.now();
  try {
    const note = await fn();
    results.push({ name, ok: true });
    console.log(`PASS ${name} (${((Date.now() - t0) / 1000).toFixed(1)} s)${note ? ': ' + note : ''}`);
  } catch (e) {
    results.push({ name, ok: false });
    console.log(`FAIL ${name}: ${e.message}`);
  }
}

const level1 = (steps) => '?seed=1&script=' + encodeURIComponent(['0.1 click level 1', '0.5 click start', ...steps].join('\n'));
let storedAfterPlay = null;

await launch();

await check('the first frame is drawn at the device pixel ratio, at most 2', async () => {
  const line = await open();
  const [, w, h] = line.match(/^first frame (\d+)x(\d+)/).map(Number);
  // The canvas is the page's size times the pixel ratio, to within rounding.
  if (Math.abs(w - 412 * canvasRatio) > 2 || Math.abs(h - 915 * canvasRatio) > 2) throw new Error(line);
  return line;
});

await check('sound waits for the first tap, starts from it, and stops while the page is hidden', async () => {
  const audio = () => page.evaluate(() => (Module.SDL2 && Module.SDL2.audioContext ? Module.SDL2.audioContext.state : 'none'));
  await page.waitForFunction(() => window.Module && Module.pondReady, null, { timeout: 20000 });
  const before = await audio();
  const prompt = await page.evaluate(() => document.getElementById('tap').innerText.replace(/\s+/g, ' '));
  if (before !== 'suspended') throw new Error(`before the tap the sound is ${before}`);
  if (!/اضغط للبدء/.test(prompt) || !/Tap to start/.test(prompt)) throw new Error(`the prompt says ${prompt}`);
  await tapToStart();
  const after = await waitFor(audio, (v) => v === 'running', 5000);
  // Another app in front: silent at once; back: sound again.
  const show = (state) => page.evaluate((v) => {
    Object.defineProperty(document, 'visibilityState', { value: v, configurable: true });
    document.dispatchEvent(new Event('visibilitychange'));
  }, state);
  await show('hidden');
  const hidden = await waitFor(audio, (v) => v === 'suspended', 5000);
  await show('visible');
  const back = await waitFor(audio, (v) => v === 'running', 5000);
  return `${prompt}: ${before} -> ${after}; hidden ${hidden}, back ${back}`;
});

await check('a tap while the page is still loading is kept: sound and play start from it', async () => {
  const p = await context.newPage();
  watch(p);
  // The game's code slow to arrive (a phone's network; the kept copy's worker may serve it, so
  // it is held back where it is compiled): the page says it is loading.
  await p.addInitScript(() => {
    for (const name of ['instantiateStreaming', 'instantiate']) {
      const f = WebAssembly[name];
      if (f) WebAssembly[name] = (...args) => new Promise((r) => setTimeout(r, 1500)).then(() => f.apply(WebAssembly, args));
    }
  });
  lines = [];
  await p.goto(server.url + '?seed=1');
  await p.waitForFunction(() => !!document.getElementById('tap'));
  const loading = await p.evaluate(() => document.getElementById('tap-en').textContent);
  await p.touchscreen.tap(206, 457);
  const early = await p.evaluate(() => ({ tapped: !!Module.pondTapped, asking: !!Module.pondAsking }));
  await waitLine(/^tapped: /, 20000);
  const audio = await waitFor(() => p.evaluate(() => Module.SDL2.audioContext.state), (v) => v === 'running', 5000);
  const s = await waitFor(() => state(p), (v) => v && v.time > 0.5, 10000);
  const layer = await p.evaluate(() => getComputedStyle(document.getElementById('tap')).display);
  await p.close();
  if (!/Loading/.test(loading) || !early.tapped || early.asking) throw new Error(`tapped at "${loading}": ${JSON.stringify(early)}`);
  if (layer !== 'none') throw new Error(`the tap layer is still shown (${layer})`);
  return `tapped at "${loading}"; sound ${audio}, game time ${s.time.toFixed(1)} s`;
});

await check('a tap on the prompt while the game is still being built is kept, and starts play once it is ready', async () => {
  const p = await context.newPage();
  watch(p);
  // The stored progress read slowly (a busy phone): the game waits for it with the prompt up.
  await p.addInitScript(() => {
    const open = IDBFactory.prototype.open;
    IDBFactory.prototype.open = function (...args) {
      const req = open.apply(this, args);
      const late = {};
      for (const kind of ['success', 'upgradeneeded', 'error']) {
        Object.defineProperty(req, 'on' + kind, {
          configurable: true,
          get: () => late[kind],
          set: (f) => { late[kind] = f; },
        });
        req.addEventListener(kind, (e) => setTimeout(() => late[kind] && late[kind].call(req, e), 1500));
      }
      return req;
    };
  });
  await open('?seed=1', p);
  // The first frame is the game's own prompt (the page's words stay for screen readers).
  await p.screenshot({ path: path.join(outDir, 'web-prompt.png') });
  const before = await p.evaluate(() => ({ ready: !!Module.pondReady, asking: !!Module.pondAsking }));
  if (before.ready || !before.asking) throw new Error(`at the first frame: ${JSON.stringify(before)}`);
  await p.touchscreen.tap(206, 457);
  const tappedEarly = await p.evaluate(() => Module.pondTapped && !Module.pondReady);
  await waitLine(/^tapped: /, 15000);
  const audio = await waitFor(() => p.evaluate(() => Module.SDL2.audioContext.state), (v) => v === 'running', 5000);
  const s = await waitFor(() => state(p), (v) => v && v.time > 0.5, 10000);
  await p.close();
  if (!tappedEarly) throw new Error('the tap did not land before the game was ready');
  return `tapped before the pond was drawn; sound ${audio}, game time ${s.time.toFixed(1)} s`;
});

await check('the pond is on the screen once play starts', async () => {
  await sleep(500);
  const n = await colours(await page.screenshot());
  if (n < 50) throw new Error(`the screen has ${n} colours: not the pond`);
  return `${n} colours`;
});

await check('Arabic is joined by the game\'s text shaper', async () => {
  const line = await waitLine(/^text: arabic font /);
  const m = line.match(/arabic font found, three joined letters (\d+) px wide, apart (\d+) px/);
  if (!m) throw new Error(line);
  // Joined, a beh is a narrow tooth; on its own a wide bowl.
  if (!(Number(m[1]) < 0.8 * Number(m[2]))) throw new Error(`not joined: ${line}`);
  return line;
});

await check('a wrong letter costs a heart, then level 1 is won by script', async () => {
  await open(level1(['7 steer z', '16 steer s']));
  await tapToStart();
  const before = await waitFor(state, (s) => s && s.heartsShown && s.time > 1);
  const hearts = heartsLeft(before);
  const after = await waitFor(state, (s) => heartsLeft(s) < hearts, 40000);
  if (after.points >= before.points && before.points > 0) throw new Error(`points ${before.points} -> ${after.points}`);
  const won = await waitLine(/^won word 1 /, 40000);
  storedAfterPlay = (await waitFor(state, (s) => s.stored && s.stored.curHeart === after.curHeart)).stored;
  return `hearts ${hearts} -> ${heartsLeft(after)}; ${won}`;
});

await check('progress survives a reload', async () => {
  if (!storedAfterPlay) throw new Error('nothing was stored to compare with');
  await open();
  const s = await waitFor(state, (v) => v && v.stored);
  if (JSON.stringify(s.stored) !== JSON.stringify(storedAfterPlay))
    throw new Error(`${JSON.stringify(s.stored)} != ${JSON.stringify(storedAfterPlay)}`);
  return JSON.stringify(s.stored);
});

await check('progress survives a browser restart', async () => {
  if (!storedAfterPlay) throw new Error('nothing was stored to compare with');
  await context.close();
  await launch();
  await open();
  const s = await waitFor(state, (v) => v && v.stored);
  if (JSON.stringify(s.stored) !== JSON.stringify(storedAfterPlay))
    throw new Error(`${JSON.stringify(s.stored)} != ${JSON.stringify(storedAfterPlay)}`);
  return JSON.stringify(s.stored);
});

await check('a second tab plays on without saving over the first one\'s progress', async () => {
  const first = (await waitFor(state, (v) => v && v.stored)).stored;  // this page owns the progress
  const second = await context.newPage();
  const said = [];
  second.on('console', (m) => said.push(m.text()));
  try {
    await second.goto(server.url + level1(['7 steer z']));
    await second.waitForFunction(() => window.Module && Module.pondReady, null, { timeout: 20000 });
    await second.touchscreen.tap(206, 457);
    const notice = await waitFor(async () => said.find((l) => /another copy of the game is using the progress/.test(l)),
      (v) => !!v, 20000);
    // Its wrong letter costs a heart in its own play, and nothing of that is stored.
    await waitFor(() => state(second), (v) => v && v.stored && v.stored.curHeart !== first.curHeart, 40000);
    await second.close();
    await open();
    const s = await waitFor(state, (v) => v && v.stored);
    if (JSON.stringify(s.stored) !== JSON.stringify(first))
      throw new Error(`${JSON.stringify(s.stored)} != ${JSON.stringify(first)}`);
    return notice;
  } finally {
    if (!second.isClosed()) await second.close();
  }
});

await check('level 1 is won by touch', async () => {
  // The fingers press the level and start buttons; the built-in player then walks.
  await open('?seed=1&script=' + encodeURIComponent('9 autoplay on'));
  await tapToStart();
  await sleep(300);
  await tapOn('level 1');
  await waitFor(state, (s) => s.curWordOrder === 1 || s.chosenWordStr === 's', 10000);
  await sleep(300);
  await tapOn('start');
  const won = await waitLine(/^won word 1 /, 45000);
  return won;
});

await check('one finger holds the stick while another taps a button', async () => {
  await open(level1([]));
  await tapToStart();
  await waitFor(state, (s) => s && s.time > 8 && !s.wordPanelShown, 30000);
  const stick = await where('joystick');
  const sound = await where('soundBtn');
  if (!stick || !sound) throw new Error(`stick ${JSON.stringify(stick)}, sound button ${JSON.stringify(sound)}`);
  const before = await state();
  const thumb = { x: stick.cx, y: stick.cy - stick.h * 0.4, id: 1 };
  await touches([thumb], 'touchStart');
  await sleep(300);
  const held = await state();
  const tap = { x: sound.cx, y: sound.cy, id: 2 };
  await touches([thumb, tap], 'touchStart');
  await sleep(150);
  await touches([tap], 'touchEnd');  // the second finger goes, the thumb stays
  await sleep(600);
  const during = await state();
  await touches([], 'touchEnd');
  await sleep(300);
  const after = await state();
  await touchSession.detach();
  touchSession = null;
  const moved = (a, b) => Math.hypot(a.cameraPosition[0] - b.cameraPosition[0], a.cameraPosition[2] - b.cameraPosition[2]);
  if (during.masterVolume === before.masterVolume) throw new Error(`the sound button did not toggle (${before.masterVolume})`);
  if (moved(held, during) < 0.05) throw new Error('the girl did not move under the held stick');
  return `volume ${before.masterVolume} -> ${after.masterVolume}, camera moved ${moved(held, during).toFixed(2)}`;
});

await check('portrait and landscape screenshots', async () => {
  await page.screenshot({ path: path.join(outDir, 'web-portrait.png') });
  await page.setViewportSize({ width: 915, height: 412 });
  await sleep(1500);
  const size = await page.evaluate(() => [Module.canvas.width, Module.canvas.height]);
  // A slow machine's frames may have lowered the ratio meanwhile.
  const ratio = Math.min(canvasRatio, await page.evaluate(() => Module.pondRatioCap || 2));
  if (Math.abs(size[0] - 915 * ratio) > 2 || Math.abs(size[1] - 412 * ratio) > 2)
    throw new Error(`the canvas is ${size} after turning`);
  const shot = await page.screenshot({ path: path.join(outDir, 'web-landscape.png') });
  const n = await colours(shot);
  if (n < 50) throw new Error(`landscape has ${n} colours`);
  await page.setViewportSize({ width: 412, height: 915 });
  return `canvas ${size[0]}x${size[1]} in landscape`;
});

await check('frames too slow for the pixels lower the canvas a step, and play goes on', async () => {
  await open(level1(['7 autoplay on']));
  await tapToStart();
  // A phone that cannot keep up, as a processor forty times slower (the page's own work is
  // small: ten times slower still keeps 60 frames a second here).
  const cdp = await context.newCDPSession(page);
  await cdp.send('Emulation.setCPUThrottlingRate', { rate: 40 });
  let line;
  try {
    line = await waitLine(/^canvas: frames in play took/, 60000);
  } finally {
    await cdp.send('Emulation.setCPUThrottlingRate', { rate: 1 });
    await cdp.detach();
  }
  const lowered = Number(line.match(/so ([\d.]+) pixels/)[1]);
  if (!(lowered < canvasRatio && lowered >= 1.25)) throw new Error(line);
  const size = await waitFor(() => page.evaluate(() => [Module.canvas.width, Module.canvas.height]),
    (v) => Math.abs(v[0] - 412 * lowered) <= 2 && Math.abs(v[1] - 915 * lowered) <= 2, 10000);
  // Still playing, at the new size.
  const before = (await state()).time;
  await waitFor(() => state(), (s) => s.time > before + 1, 20000);
  return `${line.replace(/^canvas: /, '')}; canvas ${size[0]}x${size[1]}`;
});

await check('installable: the manifest, its icons, and a worker keeping the page', async () => {
  const m = await page.evaluate(async () => {
    const link = document.querySelector('link[rel=manifest]');
    const man = await (await fetch(link.href)).json();
    const sizes = [];
    for (const icon of man.icons) {
      const img = new Image();
      img.src = new URL(icon.src, link.href).href;
      await img.decode();
      sizes.push(`${icon.sizes}=${img.width}x${img.height}`);
    }
    await navigator.serviceWorker.ready;
    return { ...man, sizes, controlled: !!navigator.serviceWorker.controller };
  });
  const problems = [];
  if (!m.name || !m.short_name) problems.push('no name');
  if (!['standalone', 'fullscreen'].includes(m.display)) problems.push(`display ${m.display}`);
  if (m.orientation !== 'any') problems.push(`orientation ${m.orientation}`);
  if (m.lang !== 'ar') problems.push(`lang ${m.lang}`);
  if (m.sizes.join(' ') !== '192x192=192x192 512x512=512x512') problems.push(`icons ${m.sizes}`);
  if (!m.controlled) problems.push('no worker controls the page');
  if (problems.length) throw new Error(problems.join(', '));
  return `${m.name}, ${m.display}, icons ${m.sizes.join(' ')}`;
});

await check('with the network cut after the first visit, the page loads and plays', async () => {
  await page.evaluate(() => navigator.serviceWorker.ready.then(() => true));
  server.cutNetwork();
  try {
    await open(level1(['7 steer s']));
    await tapToStart();
    return await waitLine(/^won word 1 /, 40000);
  } finally {
    server.restoreNetwork();
  }
});

await check('a new build served replaces the kept copy', async () => {
  const kept = () => page.evaluate(async () => (await caches.keys()).filter((k) => k.startsWith('pondwords-')));
  const old = await kept();
  // A new build: another page file, and so another worker naming another cache.
  const marker = String(Date.now());
  const index = path.join(site, 'index.html');
  fs.writeFileSync(index, fs.readFileSync(index, 'utf8').replace('<title>', `<meta name="build" content="${marker}"><title>`));
  const worker = fs.readFileSync(path.join(site, 'sw.js'), 'utf8');
  const version = worker.match(/const VERSION = '([0-9a-f]+)'/)[1];
  fs.writeFileSync(path.join(site, 'sw.js'), worker.replace(version, version.split('').reverse().join('')));
  await open();
  const now = await waitFor(kept, (k) => k.length === 1 && !old.includes(k[0]), 20000);
  await open();
  const build = await page.evaluate(() => document.querySelector('meta[name=build]')?.content);
  if (build !== marker) throw new Error('the page is still the old build');
  return `${old} -> ${now}`;
});

await check('a damaged stored entry is kept aside and the backup used', async () => {
  await open();
  const good = (await waitFor(state, (v) => v && v.stored)).stored;
  await page.evaluate(() => new Promise((done) => {
    Module.FS.writeFile('/save/settings.json', '{"curWordOrder": 3, oops');
    Module.FS.syncfs(false, done);
  }));
  await open();
  const line = await waitLine(/settings: .* is unreadable .*moved it to .*corrupt/, 10000);
  const s = await waitFor(state, (v) => v && v.stored);
  const kept = await page.evaluate(() => Module.FS.readdir('/save').filter((f) => f.includes('corrupt')).length);
  if (kept < 1) throw new Error('the damaged file is gone');
  // The backup is the file before the last write: progress, if not the very last change.
  if (Object.keys(good).length > 0 && Object.keys(s.stored).length === 0)
    throw new Error(`the backup was not used: ${JSON.stringify(s.stored)}`);
  return line.replace(/^[\d.]+ /, '').slice(0, 140);
});

await check('blocked storage: one line on screen and in the console, and play goes on', async () => {
  const p = await context.newPage();
  watch(p);
  await p.addInitScript(() => { Object.defineProperty(window, 'indexedDB', { value: undefined }); });
  await open('', p);
  const line = await waitLine(/progress cannot be saved in this browser/, 10000);
  const shown = await p.evaluate(() => {
    const n = document.getElementById('notice');
    return getComputedStyle(n).display !== 'none' ? n.textContent : '';
  });
  if (!/cannot be saved/.test(shown)) throw new Error(`nothing on screen (${shown})`);
  await tapToStart(p);
  const t = (await state(p)).time;
  await sleep(1000);
  const later = (await state(p)).time;
  await p.close();
  if (!(later > t)) throw new Error(`the game stood still (${t} -> ${later})`);
  return shown;
});

await check('storage full: one line on screen and in the console, and play goes on', async () => {
  // Stored progress gone (so that the start writes it anew), and every write refused.
  await page.goto(server.url + 'manifest.webmanifest');
  await page.evaluate(() => new Promise((done) => {
    const r = indexedDB.deleteDatabase('/save');
    r.onsuccess = r.onerror = r.onblocked = () => done();
  }));
  const p = await context.newPage();
  watch(p);
  await p.addInitScript(() => {
    IDBObjectStore.prototype.put = function () { throw new DOMException('the disk is full', 'QuotaExceededError'); };
  });
  await open('', p);
  await waitLine(/could not save progress: .*play goes on without saving/, 10000);
  const shown = await p.evaluate(() => document.getElementById('notice').textContent);
  if (!/could not save progress/.test(shown)) throw new Error(`nothing on screen (${shown})`);
  await tapToStart(p);
  const t = (await state(p)).time;
  await sleep(1000);
  const later = (await state(p)).time;
  await p.close();
  if (!(later > t)) throw new Error(`the game stood still (${t} -> ${later})`);
  return shown;
});

await check('without WebGL2 the page says the browser cannot run the game', async () => {
  const p = await context.newPage();
  watch(p);
  await p.addInitScript(() => {
    const get = HTMLCanvasElement.prototype.getContext;
    HTMLCanvasElement.prototype.getContext = function (kind, ...rest) {
      return kind === 'webgl2' ? null : get.call(this, kind, ...rest);
    };
  });
  lines = [];
  await p.goto(server.url);
  await waitLine(/this browser cannot run the game/, 10000);
  const text = await p.evaluate(() => {
    const f = document.getElementById('fatal');
    return getComputedStyle(f).display !== 'none' ? f.innerText : '';
  });
  await p.close();
  if (!/cannot run the game/.test(text)) throw new Error(`no message on the page (${text})`);
  return text.replace(/\s+/g, ' ');
});

await context.close();
await server.close();
const passed = results.filter((r) => r.ok).length;
console.log(`${passed} passed, ${results.length - passed} failed`);
process.exit(passed === results.length ? 0 : 1);
