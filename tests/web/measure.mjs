// The web version's figures beside the native ones, from one run (scripts/measure-web calls this), each
// with its goal: what a first visit downloads before the first frame and in all (as sent, compressed),
// what a second visit downloads, the first frame on the local server and on a throttled link (10 Mbit/s,
// 40 ms), the driving frame's time, text crispness at density 3 against a native render of the same
// pixel size, an offline visit's run and coins, and the distance 10 s of gas cover with the page's
// processor slowed 4 and 6 times (the game clock follows the wall clock). With a reference tree (an earlier checkout with its
// own build/web and server), the same figures for it stand beside ours where they apply.
//   node measure.mjs SITE_DIR NATIVE_GAME CONFIG_DIR [RUNS] [REFERENCE_TREE]
import { chromium } from 'playwright-core';
import { spawn, spawnSync } from 'node:child_process';
import { existsSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { glyphEdges } from './edges.mjs';

const [site, nativeGame, configDir, runsText, referenceTree] = process.argv.slice(2);
const runs = Number(runsText || 5);
const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
const work = mkdtempSync(path.join(tmpdir(), 'ridgerun-measure-web.'));
const drivingSeconds = 10;
const throttled = { offline: false, latency: 40, downloadThroughput: 10e6 / 8, uploadThroughput: 10e6 / 8 };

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
const mb = (bytes) => (bytes / 1e6).toFixed(2) + ' MB';
const args = ['--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--disable-background-networking',
  '--disable-component-update', '--disable-sync', '--no-first-run', '--disable-quic'];
if (process.getuid && process.getuid() === 0) {
  args.push('--no-sandbox');
}

// Native: whole processes of the release build on SDL's offscreen driver (Mesa's llvmpipe).
const route = (seconds) => `wait 1\ntap Panel_Menu/Button_Go\nwait 1\ntap Panel_Menu/Button_Go\nwait 1\n` +
  `tap Panel_Menu/Button_Go\nwait 2\npress Panel_Menu/Button_Gas\nwait ${seconds}\n`;
function nativeSeconds(extra) {
  const start = process.hrtime.bigint();
  const result = spawnSync(nativeGame, ['--headless', '--config-url', '', '--data-dir',
    mkdtempSync(path.join(work, 'data.')), '--screenshot', path.join(work, 'shot.png'), ...extra],
  { encoding: 'utf8', env: { ...process.env, SDL_AUDIODRIVER: 'dummy' } });
  if (result.status !== 0) {
    throw new Error(`native run failed: ${result.stderr}`);
  }
  return Number(process.hrtime.bigint() - start) / 1e9;
}

function serve(serverScript, siteDir, port = '0') {
  const server = spawn('python3', [serverScript, siteDir, configDir, port], { stdio: ['ignore', 'pipe', 'inherit'] });
  return new Promise((resolve) => {
    let text = '';
    server.stdout.on('data', (chunk) => {
      text += chunk;
      if (text.includes('\n')) {
        resolve({ server, address: text.split('\n')[0].trim() });
      }
    });
  });
}
async function stop(server) {
  const ended = new Promise((resolve) => server.once('exit', resolve));
  server.kill();
  await ended;
}

async function open(profile, device = { viewport: { width: 960, height: 540 }, hasTouch: true }) {
  const context = await chromium.launchPersistentContext(profile || mkdtempSync(path.join(work, 'profile.')), {
    executablePath: onPath('chromium'), headless: true, args, ...device,
  });
  const page = context.pages()[0] || (await context.newPage());
  const cdp = await context.newCDPSession(page);
  await cdp.send('Network.enable');
  // Bytes as sent (compressed, headers included) of every response, and whether the network sent them.
  const traffic = { bytes: 0, gameBytes: 0, fromWorker: new Set(), urls: {} };
  cdp.on('Network.responseReceived', (event) => {
    traffic.urls[event.requestId] = event.response.url;
    if (event.response.fromServiceWorker) {
      traffic.fromWorker.add(event.requestId);
    }
  });
  cdp.on('Network.loadingFinished', (event) => {
    if (traffic.fromWorker.has(event.requestId)) {
      return;
    }
    traffic.bytes += event.encodedDataLength;
    if (/ridgerun[.-][^/]*$/.test(traffic.urls[event.requestId] || '')) {
      traffic.gameBytes += event.encodedDataLength;
    }
  });
  return { context, page, cdp, traffic };
}
const firstFrame = (page) => page.waitForFunction(() => window.Module && Module.ridgerunFirstFrameMs > 0, null,
  { timeout: 120000, polling: 'raf' }).then(() => page.evaluate(() => Module.ridgerunFirstFrameMs));
// Where a first frame's time went: the files in hand, the program's main called, the frame drawn.
const stages = (page) => page.evaluate(() => ({ files: window.ridgerunFilesMs || NaN,
  main: window.ridgerunMainMs || NaN, frame: Module.ridgerunFirstFrameMs }));
const canPlay = (page) => page.waitForFunction(() => {
  const tap = document.getElementById('tap');
  return tap && !tap.hidden && tap.offsetParent !== null;
}, null, { timeout: 120000 });

const probe = (page, name, ...params) => page.evaluate(([n, p]) =>
  Module.ccall(n, 'string', p.map(() => 'string'), p), [name, params]);
async function tap(page, widgetPath) {
  const handle = await page.waitForFunction((p) => window.Module && Module.calledRun &&
    Module.ccall('ridgerun_widget_position', 'string', ['string'], [p]), widgetPath, { timeout: 60000 });
  const [x, y] = (await handle.jsonValue()).split(',').map(Number);
  await page.touchscreen.tap(x, y);
}
async function dismissCover(page) {
  const size = page.viewportSize();
  await page.touchscreen.tap(size.width / 2, size.height / 2);
  await page.waitForTimeout(1000);
}
async function toARun(page) {
  for (const step of ['Panel_Menu/Button_Go', 'Panel_Menu/Button_Go', 'Panel_Menu/Button_Go']) {
    await tap(page, step);
    await page.waitForTimeout(1000);
  }
}
const numberIn = (text) => Number.parseInt((String(text).match(/-?\d+/) || ['NaN'])[0], 10);

// Straight into a run on map 1 with car 1, the processor slowed `rate` times (DevTools protocol); the gas
// key held for 10 s of wall time; the distance shown then, and the frame rate meanwhile. The physics is
// chaotic (a press a frame later can bounce the car another way), so each rate is driven three times and
// the median distance kept.
const throttleRuns = 3;
// 4x and 6x are the goal's; 20x is a page that cannot keep up even on a fast machine.
const throttleRates = [1, 4, 6, 20];
async function distanceOnTheGas(address, rate) {
  const { context, page, cdp } = await open();
  try {
    await page.goto(`${address}?config-url=&run=1%201`);
    await page.waitForSelector('#tap', { state: 'visible', timeout: 60000 });
    await page.touchscreen.tap(480, 270); // "Tap to play"
    await page.waitForFunction(() => window.Module && Module.calledRun &&
      Module.ccall('ridgerun_widget_position', 'string', ['string'], ['Panel_Menu/Button_Gas']), null,
    { timeout: 60000 });
    await cdp.send('Emulation.setCPUThrottlingRate', { rate });
    await page.waitForTimeout(2000); // the car settles on the ground
    await page.evaluate(() => Module.ccall('ridgerun_frame_stats_reset', null, [], []));
    await page.keyboard.down('ArrowRight');
    await page.waitForTimeout(drivingSeconds * 1000);
    const distance = numberIn(await probe(page, 'ridgerun_widget_text', 'Text_Distance'));
    const stats = JSON.parse(await probe(page, 'ridgerun_frame_stats'));
    await page.keyboard.up('ArrowRight');
    return { rate, distance, framesPerSecond: stats.intervalMeanMs > 0 ? 1000 / stats.intervalMeanMs : 0 };
  } finally {
    await context.close();
  }
}
async function throttledDrives(address) {
  const throttled = [];
  for (const rate of throttleRates) {
    const drives = [];
    for (let i = 0; i < throttleRuns; ++i) {
      log(`chromium, processor slowed ${rate}x: ${drivingSeconds} s of gas (${i + 1} of ${throttleRuns})`);
      drives.push(await distanceOnTheGas(address, rate));
    }
    drives.sort((a, b) => a.distance - b.distance);
    throttled.push({ ...drives[Math.floor(drives.length / 2)], all: drives.map((d) => d.distance) });
  }
  return throttled;
}

// One site's figures: downloads, first frames, the driving frame. `full` adds what only this tree's page
// has (offline play).
async function measureSite(serverScript, siteDir, full) {
  const { server, address } = await serve(serverScript, siteDir);
  const figures = {};
  try {
    // A first visit, then a second with the same profile.
    const profile = mkdtempSync(path.join(work, 'profile.'));
    let visit = await open(profile);
    await visit.page.goto(address);
    await firstFrame(visit.page);
    figures.beforeFirstFrame = visit.traffic.bytes;
    await canPlay(visit.page).catch(() => {});
    await visit.page.waitForTimeout(3000);
    figures.firstVisit = visit.traffic.bytes;
    await visit.context.close();
    visit = await open(profile);
    await visit.page.goto(address);
    await firstFrame(visit.page);
    await visit.page.waitForTimeout(3000);
    figures.secondVisitGame = visit.traffic.gameBytes;
    figures.secondVisit = visit.traffic.bytes;
    await visit.context.close();

    // First frames: local, and on the throttled link; each a first visit.
    const local = [], slow = [];
    for (let i = 0; i < runs; ++i) {
      log(`${siteDir}: first visit ${i + 1} of ${runs}`);
      visit = await open();
      await visit.page.goto(address);
      local.push(await firstFrame(visit.page));
      if (i === 0) {
        figures.stages = await stages(visit.page);
      }
      await visit.context.close();
      visit = await open();
      await visit.cdp.send('Network.emulateNetworkConditions', throttled);
      await visit.page.goto(address);
      slow.push(await firstFrame(visit.page));
      await visit.context.close();
    }
    figures.firstFrameMs = median(local);
    figures.throttledFirstFrameMs = median(slow);

    // The driving frame at 960 x 540, one device pixel per CSS pixel (the same pixel work for both).
    visit = await open();
    await visit.page.goto(address);
    await canPlay(visit.page).catch(() => {});
    await dismissCover(visit.page);
    await toARun(visit.page);
    await visit.page.keyboard.down('ArrowRight');
    await visit.page.waitForTimeout(2000);
    await visit.page.evaluate(() => Module.ccall('ridgerun_frame_stats_reset', null, [], []));
    await visit.page.waitForTimeout(drivingSeconds * 1000);
    figures.frames = JSON.parse(await probe(visit.page, 'ridgerun_frame_stats'));
    await visit.page.keyboard.up('ArrowRight');
    await visit.context.close();
    if (full) {
      figures.throttled = await throttledDrives(address);
    }
  } finally {
    await stop(server);
  }
  if (full) {
    figures.offline = await measureOffline(serverScript, siteDir);
    figures.crispness = await measureCrispness(serverScript, siteDir);
  }
  return figures;
}

// A first visit online; then, with the server stopped, a visit that plays a run to its end, and one
// more that reads the coins back.
async function measureOffline(serverScript, siteDir) {
  log('offline visits');
  const profile = mkdtempSync(path.join(work, 'profile.'));
  const first = await serve(serverScript, siteDir);
  const port = new URL(first.address).port;
  let visit = await open(profile);
  await visit.page.goto(first.address);
  await canPlay(visit.page);
  await visit.page.evaluate(() => navigator.serviceWorker.ready.then(() => true));
  await visit.page.waitForTimeout(2000);
  await visit.context.close();
  await stop(first.server);
  const coinsNow = (page) => probe(page, 'ridgerun_widget_text', 'Text_Coin').then(numberIn);
  visit = await open(profile);
  let played = { before: NaN, after: NaN, kept: NaN, distance: NaN };
  try {
    await visit.page.goto(`http://127.0.0.1:${port}/`);
    await canPlay(visit.page);
    played.before = await coinsNow(visit.page);
    await dismissCover(visit.page);
    await toARun(visit.page);
    await visit.page.keyboard.down('ArrowRight');
    await visit.page.waitForFunction(() => Module.ccall('ridgerun_widget_position', 'string', ['string'],
      ['Panel_Message/Button_Continue']), null, { timeout: 300000 });
    await visit.page.keyboard.up('ArrowRight');
    played.distance = numberIn(await probe(visit.page, 'ridgerun_widget_text', 'Text_Distance'));
    await tap(visit.page, 'Panel_Message/Button_Continue');
    await visit.page.waitForTimeout(1500);
    played.after = await coinsNow(visit.page);
    await visit.page.waitForFunction(() => Module.ridgerunSettingsSaved(), null, { timeout: 10000 });
    await visit.context.close();
    visit = await open(profile);
    await visit.page.goto(`http://127.0.0.1:${port}/`);
    await canPlay(visit.page);
    played.kept = await coinsNow(visit.page);
  } catch (error) {
    log(`offline visit failed: ${error.message}`);
  } finally {
    await visit.context.close().catch(() => {});
  }
  return played;
}

// Text at density 3: the page's canvas (844 x 390 CSS pixels, 2532 x 1170 device pixels) against the
// native game drawn at 2532 x 1170 pixels. Both put the 960 x 540 design on the same pixel grid, so the
// "Best:0 m" label of the map selection (Text_Desc) lands on the same pixels. Its glyphs' edges are measured along
// every row of the label: an edge is a run of pixels climbing from the background's brightness to the
// glyph's, and its width is the number of pixels between 10 % and 90 % of that climb. A blurred picture
// (a canvas stretched from fewer pixels) has wider edges.
async function measureCrispness(serverScript, siteDir) {
  log('text crispness');
  const { server, address } = await serve(serverScript, siteDir);
  const visit = await open(null, { viewport: { width: 844, height: 390 }, deviceScaleFactor: 3, isMobile: true,
    hasTouch: true });
  try {
    await visit.page.goto(address + '?config-url=');
    await canPlay(visit.page);
    await dismissCover(visit.page);
    await visit.page.waitForTimeout(1500);
    // Every map card has that label at the same height; the card on show is the one in the middle.
    const [, cy] = (await probe(visit.page, 'ridgerun_widget_position', 'Text_Desc')).split(',').map(Number);
    const cx = 844 / 2;
    const web = (await visit.page.locator('#canvas').screenshot()).toString('base64');
    const nativeShot = path.join(work, 'native-dsf3.png');
    const result = spawnSync(nativeGame, ['--headless', '--frames', '90', '--screen', '2532x1170', '--config-url', '',
      '--data-dir', mkdtempSync(path.join(work, 'data.')), '--screenshot', nativeShot], { encoding: 'utf8' });
    if (result.status !== 0) {
      throw new Error(`native screenshot failed: ${result.stderr}`);
    }
    const box = { x: Math.round((cx - 45) * 3), y: Math.round((cy - 10) * 3), width: 270, height: 60 };
    const edge = (png) => glyphEdges(visit.page, png, box);
    return { web: await edge(web), native: await edge(readFileSync(nativeShot).toString('base64')) };
  } finally {
    await visit.context.close();
    await stop(server);
  }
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

let ours, theirs;
try {
  ours = await measureSite(path.join(root, 'scripts/web/serve.py'), site, true);
  if (referenceTree) {
    theirs = await measureSite(path.join(referenceTree, 'scripts/web/serve.py'), path.join(referenceTree, 'build/web'),
      false);
  }
} finally {
  rmSync(work, { recursive: true, force: true });
}

const chromiumVersion = spawnSync(onPath('chromium'), ['--version'], { encoding: 'utf8' }).stdout.trim()
  .replace(/ built on.*/, '');
const ref = (f) => (theirs ? ` | ${f(theirs)}` : '');
const frameText = (f) => `mean ${f.frames.workMeanMs.toFixed(2)} ms, median ${f.frames.workP50Ms.toFixed(2)} ms, ` +
  `95th percentile ${f.frames.workP95Ms.toFixed(2)} ms (${f.frames.frames} frames)`;
const localGoal = nativeFirstFrameMs * 1.2;
console.log(`Web: ${chromiumVersion}, SwiftShader; native: release build, llvmpipe. Sizes in decimal MB ` +
  '(10^6 bytes), as sent (compressed, headers included).');
console.log('');
console.log(`| Figure | Goal | This tree${theirs ? ' | Reference' : ''} |`);
console.log(`|---|---|---${theirs ? '|---' : ''}|`);
console.log(`| Download before the first frame | at most 2.50 MB | ${mb(ours.beforeFirstFrame)}` +
  `${ref((f) => mb(f.beforeFirstFrame))} |`);
console.log(`| Download of a first visit in all | | ${mb(ours.firstVisit)}${ref((f) => mb(f.firstVisit))} |`);
console.log(`| Second visit: game files from the network | 0 bytes | ${ours.secondVisitGame} bytes ` +
  `(${ours.secondVisit} bytes in all, the page itself)${ref((f) => `${f.secondVisitGame} bytes`)} |`);
console.log(`| First frame, 10 Mbit/s 40 ms link (median of ${runs}) | at most 3000 ms | ` +
  `${ours.throttledFirstFrameMs.toFixed(0)} ms${ref((f) => `${f.throttledFirstFrameMs.toFixed(0)} ms`)} |`);
console.log(`| First frame, local server (median of ${runs}) | at most ${localGoal.toFixed(0)} ms (native ` +
  `${nativeFirstFrameMs.toFixed(0)} ms + 20 %) | ${ours.firstFrameMs.toFixed(0)} ms` +
  `${ref((f) => `${f.firstFrameMs.toFixed(0)} ms`)} |`);
const stageText = (f) => (f.stages && f.stages.files > 0
  ? `files in hand ${f.stages.files.toFixed(0)} ms, main ${f.stages.main.toFixed(0)} ms, frame ${f.stages.frame.toFixed(0)} ms`
  : 'not marked by this page');
console.log(`| First frame, local server, one visit's stages from navigation | | ${stageText(ours)}${ref(stageText)} |`);
console.log(`| Driving frame, work per frame (960 x 540, density 1) | native (headless, undrawn): ${nativeFrameMs.toFixed(2)} ms | ` +
  `${frameText(ours)}${ref(frameText)} |`);
console.log(`| Frame interval while driving | | ${ours.frames.intervalMeanMs.toFixed(2)} ms` +
  `${ref((f) => `${f.frames.intervalMeanMs.toFixed(2)} ms`)} |`);
const c = ours.crispness;
console.log(`| Text edge at density 3, "Best:0 m" (10-90 % width, median / mean of ${c.web.edges} edges) | as ` +
  `native: ${c.native.median} px / ${c.native.mean.toFixed(2)} px (${c.native.edges} edges) | ` +
  `${c.web.median} px / ${c.web.mean.toFixed(2)} px${theirs ? ' | ' : ''} |`);
const o = ours.offline;
console.log(`| Offline: a run after a first visit, then a reload | plays, keeps its coins | run of ${o.distance} m, ` +
  `coins ${o.before} -> ${o.after}, after the reload ${o.kept}${theirs ? ' | ' : ''} |`);
const [whole, ...slowed] = ours.throttled;
for (const run of slowed) {
  console.log(`| Distance after ${drivingSeconds} s of gas, processor slowed ${run.rate}x / not slowed ` +
    `(--run 1 1, median of ${throttleRuns}) | at least 95 % | ${run.distance} m / ${whole.distance} m = ` +
    `${(100 * run.distance / whole.distance).toFixed(1)} % (drives ${run.all.join(', ')} m against ` +
    `${whole.all.join(', ')} m), ${run.framesPerSecond.toFixed(1)} frames/s against ` +
    `${whole.framesPerSecond.toFixed(1)}${theirs ? ' | ' : ''} |`);
}
