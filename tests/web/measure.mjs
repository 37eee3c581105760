// The web version's figures beside the native ones, from one run (scripts/measure-web calls this):
// download size, time to the first frame, the driving frame's time, and the distance 10 s of gas cover with
// the page's processor slowed 4 and 6 times (the game clock follows the wall clock).
//   node measure.mjs SITE_DIR NATIVE_GAME CONFIG_DIR [RUNS]
import { chromium } from 'playwright-core';
import { spawn, spawnSync } from 'node:child_process';
import { existsSync, mkdtempSync, readFileSync, rmSync, statSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { gzipSync } from 'node:zlib';

const [site, nativeGame, configDir, runsText] = process.argv.slice(2);
const runs = Number(runsText || 5);
const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
const work = mkdtempSync(path.join(tmpdir(), 'ridgerun-measure-web.'));
const drivingSeconds = 10;

function onPath(name) {
  for (const dir of (process.env.PATH || '').split(':')) {
    if (dir && existsSync(path.join(dir, name))) {
      return path.join(dir, name);
    }
  }
  throw new Error(`${name} not found on PATH`);
}
const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const log = (text) => process.stderr.write(`measure-web: ${text}\n`);

// Download size: what a first visit fetches, whole and gzipped (as a server would send it).
const sizes = {};
for (const name of ['index.html', 'ridgerun.js', 'ridgerun.wasm', 'ridgerun.data']) {
  const bytes = readFileSync(path.join(site, name));
  sizes[name] = { raw: bytes.length, gzip: gzipSync(bytes, { level: 9 }).length };
}

// Native: whole processes of the release build on SDL's offscreen driver (Mesa's llvmpipe).
const route = (seconds) => `wait 1\ntap Panel_Menu/Button_Go\nwait 1\ntap Panel_Menu/Button_Go\nwait 1\n` +
  `tap Panel_Menu/Button_Go\nwait 2\npress Panel_Menu/Button_Gas\nwait ${seconds}\n`;
function nativeSeconds(args) {
  const start = process.hrtime.bigint();
  const result = spawnSync(nativeGame, ['--headless', '--config-url', '', '--data-dir',
    mkdtempSync(path.join(work, 'data.')), '--screenshot', path.join(work, 'shot.png'), ...args],
  { encoding: 'utf8', env: { ...process.env, SDL_AUDIODRIVER: 'dummy' } });
  if (result.status !== 0) {
    throw new Error(`native run failed: ${result.stderr}`);
  }
  return Number(process.hrtime.bigint() - start) / 1e9;
}
log('native runs');
const nativeFirstFrameMs = median(Array.from({ length: runs }, () => nativeSeconds(['--frames', '1']) * 1000));
writeFileSync(path.join(work, 'short.script'), route(2));
writeFileSync(path.join(work, 'long.script'), route(2 + drivingSeconds));
const shortRuns = [], longRuns = [];
for (let i = 0; i < runs; ++i) {
  shortRuns.push(nativeSeconds(['--script', path.join(work, 'short.script')]));
  longRuns.push(nativeSeconds(['--script', path.join(work, 'long.script')]));
}
const nativeFrameMs = (median(longRuns) - median(shortRuns)) * 1000 / (drivingSeconds * 60);

// Chromium: a first visit each time (a fresh profile), then the same drive with the gas key.
const server = spawn('python3', [path.join(root, 'scripts/web/serve.py'), site, configDir, '0'],
  { stdio: ['ignore', 'pipe', 'inherit'] });
const address = await new Promise((resolve) => {
  let text = '';
  server.stdout.on('data', (chunk) => {
    text += chunk;
    if (text.includes('\n')) {
      resolve(text.split('\n')[0].trim());
    }
  });
});
const args = ['--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--disable-background-networking',
  '--disable-component-update', '--disable-sync', '--no-first-run', '--disable-quic'];
if (process.getuid && process.getuid() === 0) {
  args.push('--no-sandbox');
}
const probe = (page, name, ...params) => page.evaluate(([n, p]) =>
  Module.ccall(n, 'string', p.map(() => 'string'), p), [name, params]);
async function tap(page, widgetPath) {
  const handle = await page.waitForFunction((p) => window.Module && Module.calledRun &&
    Module.ccall('ridgerun_widget_position', 'string', ['string'], [p]), widgetPath, { timeout: 60000 });
  const [x, y] = (await handle.jsonValue()).split(',').map(Number);
  await page.touchscreen.tap(x, y);
}

// Straight into a run on map 1 with car 1, the processor slowed `rate` times (DevTools protocol); the gas
// key held for 10 s of wall time; the distance shown then, and the frame rate meanwhile. The physics is
// chaotic (a press a frame later can bounce the car another way), so each rate is driven three times and
// the median distance kept.
const throttleRuns = 3;
// 4x and 6x are the goal's; 20x is a page that cannot keep up even on a fast machine.
const throttleRates = [1, 4, 6, 20];
async function distanceOnTheGas(rate) {
  const profile = mkdtempSync(path.join(work, 'profile.'));
  const context = await chromium.launchPersistentContext(profile, {
    executablePath: onPath('chromium'), headless: true, args, viewport: { width: 960, height: 540 }, hasTouch: true,
  });
  try {
    const page = context.pages()[0] || (await context.newPage());
    await page.goto(`${address}?config-url=&run=1%201`);
    await page.waitForSelector('#tap', { state: 'visible', timeout: 60000 });
    await page.touchscreen.tap(480, 270); // "Tap to play"
    await page.waitForFunction(() => window.Module && Module.calledRun &&
      Module.ccall('ridgerun_widget_position', 'string', ['string'], ['Panel_Menu/Button_Gas']), null,
    { timeout: 60000 });
    const cdp = await context.newCDPSession(page);
    await cdp.send('Emulation.setCPUThrottlingRate', { rate });
    await page.waitForTimeout(2000); // the car settles on the ground
    await page.evaluate(() => Module.ccall('ridgerun_frame_stats_reset', null, [], []));
    await page.keyboard.down('ArrowRight');
    await page.waitForTimeout(drivingSeconds * 1000);
    const distance = Number.parseInt((await probe(page, 'ridgerun_widget_text', 'Text_Distance')).match(/-?\d+/)[0], 10);
    const stats = JSON.parse(await probe(page, 'ridgerun_frame_stats'));
    await page.keyboard.up('ArrowRight');
    return { rate, distance, framesPerSecond: stats.intervalMeanMs > 0 ? 1000 / stats.intervalMeanMs : 0 };
  } finally {
    await context.close();
  }
}

const firstFrames = [];
const throttled = [];
let frameStats;
try {
  for (let i = 0; i < runs; ++i) {
    log(`chromium visit ${i + 1} of ${runs}`);
    const profile = mkdtempSync(path.join(work, 'profile.'));
    const context = await chromium.launchPersistentContext(profile, {
      executablePath: onPath('chromium'), headless: true, args, viewport: { width: 960, height: 540 }, hasTouch: true,
    });
    const page = context.pages()[0] || (await context.newPage());
    await page.goto(address);
    await page.waitForFunction(() => window.Module && Module.ridgerunFirstFrameMs > 0, null, { timeout: 60000 });
    firstFrames.push(await page.evaluate(() => Module.ridgerunFirstFrameMs));
    if (i === 0) {
      await page.touchscreen.tap(480, 270); // "Tap to play"
      await page.waitForTimeout(1000);
      for (const step of ['Panel_Menu/Button_Go', 'Panel_Menu/Button_Go', 'Panel_Menu/Button_Go']) {
        await tap(page, step);
        await page.waitForTimeout(1000);
      }
      await page.keyboard.down('ArrowRight');
      await page.waitForTimeout(2000);
      await page.evaluate(() => Module.ccall('ridgerun_frame_stats_reset', null, [], []));
      await page.waitForTimeout(drivingSeconds * 1000);
      frameStats = JSON.parse(await probe(page, 'ridgerun_frame_stats'));
      await page.keyboard.up('ArrowRight');
    }
    await context.close();
  }
  for (const rate of throttleRates) {
    const drives = [];
    for (let i = 0; i < throttleRuns; ++i) {
      log(`chromium, processor slowed ${rate}x: ${drivingSeconds} s of gas (${i + 1} of ${throttleRuns})`);
      drives.push(await distanceOnTheGas(rate));
    }
    drives.sort((a, b) => a.distance - b.distance);
    throttled.push({ ...drives[Math.floor(drives.length / 2)], all: drives.map((d) => d.distance) });
  }
} finally {
  server.kill();
  rmSync(work, { recursive: true, force: true });
}

const mb = (bytes) => (bytes / 1e6).toFixed(2) + ' MB';
const total = (key) => Object.values(sizes).reduce((sum, s) => sum + s[key], 0);
const chromiumVersion = spawnSync(onPath('chromium'), ['--version'], { encoding: 'utf8' }).stdout.trim();
console.log(`| Figure | Web (${chromiumVersion.replace(/ built on.*/, '')}, SwiftShader) | Native (release, llvmpipe) |`);
console.log('|---|---|---|');
for (const [name, s] of Object.entries(sizes)) {
  console.log(`| Download: ${name} (gzipped / whole) | ${mb(s.gzip)} / ${mb(s.raw)} | |`);
}
console.log(`| Download in all (gzipped / whole) | ${mb(total('gzip'))} / ${mb(total('raw'))} | |`);
console.log(`| Time to the first frame (median of ${runs}) | ${median(firstFrames).toFixed(0)} ms from navigation, ` +
  `first visit | ${nativeFirstFrameMs.toFixed(0)} ms, exec to exit with a screenshot |`);
console.log(`| Driving frame, work per frame (${frameStats.frames} frames on the gas) | mean ` +
  `${frameStats.workMeanMs.toFixed(2)} ms, median ${frameStats.workP50Ms.toFixed(2)} ms, 95th percentile ` +
  `${frameStats.workP95Ms.toFixed(2)} ms | ${nativeFrameMs.toFixed(2)} ms (${drivingSeconds * 60} frames, rasterising included) |`);
console.log(`| Frame interval while driving | ${frameStats.intervalMeanMs.toFixed(2)} ms ` +
  `(${(1000 / frameStats.intervalMeanMs).toFixed(1)} frames/s) | virtual clock |`);
const [full, ...slowed] = throttled;
for (const run of slowed) {
  console.log(`| Distance after ${drivingSeconds} s of gas, processor slowed ${run.rate}x / not slowed ` +
    `(--run 1 1, median of ${throttleRuns}) | ${run.distance} m / ${full.distance} m = ` +
    `${(100 * run.distance / full.distance).toFixed(1)} % (goal >= 95 %; drives ${run.all.join(', ')} m against ` +
    `${full.all.join(', ')} m), ${run.framesPerSecond.toFixed(1)} frames/s against ${full.framesPerSecond.toFixed(1)} | |`);
}
