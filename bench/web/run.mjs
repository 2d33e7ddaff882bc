// The page's benchmark (not a test): in one headless Chromium, round after round, the game's
// page against a bare SDL2 + WebGL2 page and a 200-lit-cube WebGL2 page built the same way.
//   node bench/web/run.mjs BUILD_DIR     (BUILD_DIR/page and BUILD_DIR/bench; ROUNDS=N, default 5)
// Reports: load to first frame (performance.now() at the first frame, from the navigation's
// start), the steady frame (frames drawn as fast as the browser goes, vsync off, counted over
// 5 s of play), peak wasm memory, and the download by part, gzip as served.
import fs from 'node:fs';
import path from 'node:path';
import zlib from 'node:zlib';
import { execFileSync } from 'node:child_process';
import { createRequire } from 'node:module';
import { serve } from '../../tests/web/server.mjs';

const require = createRequire(path.resolve('tests/web/package.json'));
const { chromium } = require('playwright-core');

const build = path.resolve(process.argv[2] || 'build-web');
const rounds = Number(process.env.ROUNDS || 5);
const executablePath = process.env.CHROMIUM ||
  (() => { try { return execFileSync('sh', ['-c', 'command -v chromium'], { encoding: 'utf8' }).trim(); } catch { return '/usr/bin/chromium'; } })();

const server = await serve(build);
const browser = await chromium.launch({
  executablePath, headless: true,
  args: ['--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--ignore-gpu-blocklist',
         '--disable-gpu-vsync', '--disable-frame-rate-limit'],
});
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

async function load(url, play) {
  // A fresh context each time: nothing cached, no service worker, as on a first visit.
  const context = await browser.newContext({ viewport: { width: 412, height: 915 }, deviceScaleFactor: 2.625, isMobile: true, hasTouch: true });
  const page = await context.newPage();
  const lines = [];
  page.on('console', (m) => lines.push(m.text()));
  await page.goto(server.url + url);
  const start = Date.now();
  let first;
  while (!(first = lines.find((l) => /^first frame /.test(l)))) {
    if (Date.now() - start > 30000) throw new Error(`${url}: no first frame`);
    await sleep(20);
  }
  const firstMs = Number(first.match(/ at ([\d.]+) ms/)[1]);
  let frameMs = null, memory = null;
  if (play) {
    await play(page);
    frameMs = await page.evaluate(() => new Promise((done) => {
      let n = 0;
      const t0 = performance.now();
      const tick = () => {
        if (performance.now() - t0 >= 5000) return done((performance.now() - t0) / n);
        ++n;
        requestAnimationFrame(tick);
      };
      requestAnimationFrame(tick);
    }));
    memory = await page.evaluate(() => (window.Module && Module._pw_memory_bytes ? Module._pw_memory_bytes() : null));
  }
  const work = lines.filter((l) => /^frame work /.test(l)).pop();
  // The game's first frame is its tap prompt; the pond is drawn behind it a little later.
  const pond = lines.find((l) => /^pond drawn at /.test(l));
  const pondMs = pond ? Number(pond.match(/ at ([\d.]+) ms/)[1]) : null;
  await context.close();
  return { firstMs, pondMs, frameMs, memory, work };
}

const script = encodeURIComponent(['0.1 click level 1', '0.5 click start', '7 autoplay on'].join('\n'));
const pages = {
  bare: ['bench/bare.html', async () => sleep(1000)],
  game: [`page/index.html?seed=1&timing&script=${script}`, async (page) => {
    await page.waitForFunction(() => window.Module && Module.pondReady);
    await page.touchscreen.tap(206, 457);
    // The built-in player running round the pond, after the word's preview.
    await page.waitForFunction(() => {
      const at = Module._pw_state_json();
      const s = JSON.parse(Module.UTF8ToString(at));
      Module._free(at);
      return s.time > 10;
    }, null, { timeout: 60000, polling: 250 });
  }],
  cubes: ['bench/cubes.html', async () => sleep(2000)],
};
const runs = { bare: [], game: [], cubes: [] };
for (let r = 0; r < rounds; ++r)
  for (const [name, [url, play]] of Object.entries(pages)) {
    const got = await load(url, play);
    runs[name].push(got);
    console.log(`round ${r + 1} ${name}: first frame ${got.firstMs.toFixed(0)} ms` +
      (got.pondMs ? ` (the pond behind the prompt at ${got.pondMs.toFixed(0)} ms)` : '') +
      (got.frameMs ? `, frame ${got.frameMs.toFixed(2)} ms` : '') + (got.memory ? `, wasm memory ${(got.memory / 1048576).toFixed(1)} MiB` : '') +
      (got.work ? `; the game's own ${got.work}` : ''));
  }
await browser.close();
await server.close();

const median = (xs) => { const s = [...xs].sort((a, b) => a - b); return s[Math.floor(s.length / 2)]; };
const m = (name, key) => median(runs[name].map((x) => x[key]));
const gz = (file) => zlib.gzipSync(fs.readFileSync(file), { level: 9 }).length;
const pageDir = path.join(build, 'page'), dataDir = path.join(build, 'page-data');
const parts = [
  ['wasm', gz(path.join(pageDir, 'pondwords.wasm'))],
  ['js', gz(path.join(pageDir, 'pondwords.js'))],
  ['fonts (in the data package)', gz(path.join(dataDir, 'fonts/latin.ttf')) + gz(path.join(dataDir, 'fonts/arabic.ttf'))],
  ['spoken clips (in the data package)', gz(path.join(dataDir, 'data/clips.pack'))],
  ['page, worker, manifest, icons', ['index.html', 'sw.js', 'manifest.webmanifest', 'pondwords-192.png', 'pondwords-512.png']
    .reduce((t, f) => t + gz(path.join(pageDir, f)), 0)],
];
const whole = ['pondwords.wasm', 'pondwords.js', 'pondwords.data', 'index.html', 'sw.js', 'manifest.webmanifest', 'pondwords-192.png', 'pondwords-512.png']
  .reduce((t, f) => t + gz(path.join(pageDir, f)), 0);
const kb = (b) => `${(b / 1024).toFixed(0)} KB`;
console.log(`\nmedians of ${rounds} rounds:`);
console.log(`load to first frame: game ${m('game', 'firstMs').toFixed(0)} ms, bare page ${m('bare', 'firstMs').toFixed(0)} ms: ` +
  `${(m('game', 'firstMs') / m('bare', 'firstMs')).toFixed(2)}x (target at most 1.5x)` +
  (runs.game.every((x) => x.pondMs) ? `; the game's first frame is its tap prompt, the pond drawn behind it at ` +
    `${m('game', 'pondMs').toFixed(0)} ms (${(m('game', 'pondMs') / m('bare', 'firstMs')).toFixed(2)}x)` : ''));
console.log(`steady frame: game ${m('game', 'frameMs').toFixed(2)} ms, 200 cubes ${m('cubes', 'frameMs').toFixed(2)} ms: ` +
  `${(m('game', 'frameMs') / m('cubes', 'frameMs')).toFixed(2)}x (target at most 1x)`);
console.log(`peak wasm memory: ${(Math.max(...runs.game.map((x) => x.memory)) / 1048576).toFixed(1)} MiB`);
console.log(`download, gzip: ${kb(whole)} in all (target at most 4 MB)`);
for (const [name, bytes] of parts) console.log(`  ${name}: ${kb(bytes)}`);
