// The web build in Debian's chromium, headless with SwiftShader's WebGL, driven by playwright-core, as a
// phone (deviceScaleFactor 3, touch, held sideways and upright): one player's three visits with the same
// browser profile (the third with the server stopped), then the phone upright, the page's errors, and a
// browser without WebGL.
//   node --test tests/web/      (after scripts/build-web; scripts/test-web does both)
import { chromium } from 'playwright-core';
import assert from 'node:assert/strict';
import { spawn, spawnSync } from 'node:child_process';
import { existsSync, mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { after, before, test } from 'node:test';
import { fileURLToPath } from 'node:url';
import { glyphEdges } from './edges.mjs';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
const site = process.env.RIDGERUN_WEB_SITE || path.join(root, 'build/web');
const nativeGame = process.env.RIDGERUN_NATIVE || path.join(root, 'build/web-native/ridgerun');
const work = mkdtempSync(path.join(tmpdir(), 'ridgerun-web-test.'));
const profile = path.join(work, 'profile');

function onPath(name) {
  for (const dir of (process.env.PATH || '').split(':')) {
    const candidate = path.join(dir, name);
    if (dir && existsSync(candidate)) {
      return candidate;
    }
  }
  throw new Error(`${name} not found on PATH (scripts/install-deps --web installs it)`);
}

const chromiumArgs = [
  '--use-angle=swiftshader', '--enable-unsafe-swiftshader',
  '--disable-background-networking', '--disable-component-update', '--disable-sync', '--no-first-run',
  '--disable-quic',
  // Frames keep coming while the page has no focus or is hidden behind nothing at all.
  '--disable-background-timer-throttling', '--disable-renderer-backgrounding',
  '--disable-backgrounding-occluded-windows',
];
// The sandbox cannot start as root (CI runs as root); everyone else keeps it.
if (process.getuid && process.getuid() === 0) {
  chromiumArgs.push('--no-sandbox');
}

let server;
let address;
let port = '0';
const problems = [];

// The site's server; started again on the same port (the service worker's origin) after a stop.
async function startServer(siteDir = site) {
  server = spawn('python3', [path.join(root, 'scripts/web/serve.py'), siteDir, path.join(root, 'samples/config'), port],
                 { stdio: ['ignore', 'pipe', 'inherit'] });
  address = await new Promise((resolve, reject) => {
    let text = '';
    server.stdout.on('data', (chunk) => {
      text += chunk;
      if (text.includes('\n')) {
        resolve(text.split('\n')[0].trim());
      }
    });
    server.on('exit', (code) => reject(new Error(`the web server ended (${code})`)));
  });
  port = new URL(address).port;
}

async function stopServer() {
  const stopped = new Promise((resolve) => server.once('exit', resolve));
  server.kill();
  await stopped;
  server = null;
}

before(async () => {
  assert.ok(existsSync(path.join(site, 'index.html')) && existsSync(path.join(site, 'sw.js')),
            `no web build in ${site}: run scripts/build-web`);
  await startServer();
});

after(async () => {
  if (server) {
    await stopServer();
  }
  rmSync(work, { recursive: true, force: true });
});

// Phones as playwright emulates them: CSS size, three device pixels per CSS pixel, touch.
const phoneSideways = { viewport: { width: 844, height: 390 }, deviceScaleFactor: 3, isMobile: true, hasTouch: true };
const phoneUpright = { ...phoneSideways, viewport: { width: 390, height: 844 } };

function watch(page, expected = []) {
  page.on('console', (message) => {
    if (message.type() === 'error' && !expected.some((pattern) => pattern.test(message.text()))) {
      problems.push(`console: ${message.text()}`);
    }
  });
  page.on('pageerror', (error) => problems.push(`page error: ${error.message}`));
}

// A visit with the player's profile. Offline, the failed configuration requests are expected errors.
// `fetched` collects the game files (hashed names) that came from the network rather than the worker.
async function visit({ offline = false, fetched = null } = {}) {
  const context = await chromium.launchPersistentContext(profile, {
    executablePath: onPath('chromium'), headless: true, args: chromiumArgs, ...phoneSideways,
  });
  const page = context.pages()[0] || (await context.newPage());
  watch(page, offline ? [/ERR_CONNECTION_REFUSED/, /HttpClientUtil/] : []);
  if (fetched) {
    page.on('requestfinished', async (request) => {
      const response = await request.response();
      if (response && !response.fromServiceWorker() && /ridgerun[.-][^/]*$/.test(request.url())) {
        fetched.push(request.url());
      }
    });
  }
  await page.goto(address);
  return { context, page };
}

let browser;
// A fresh page with no history in a shared browser.
async function freshPage(device, query = '') {
  browser = browser || await chromium.launch({ executablePath: onPath('chromium'), headless: true, args: chromiumArgs });
  const context = await browser.newContext(device);
  const page = await context.newPage();
  return { context, page, go: () => page.goto(address + query) };
}

// The page's probe of the running scene (widget paths as in scripts).
const widgetText = (page, widgetPath) =>
  page.evaluate((p) => Module.ccall('ridgerun_widget_text', 'string', ['string'], [p]), widgetPath);

async function widgetPosition(page, widgetPath, timeout = 30000) {
  const handle = await page.waitForFunction(
    (p) => window.Module && Module.calledRun && Module.ccall('ridgerun_widget_position', 'string', ['string'], [p]),
    widgetPath, { timeout, polling: 100 });
  const [x, y] = (await handle.jsonValue()).split(',').map(Number);
  return { x, y };
}

async function tapWidget(page, widgetPath) {
  const { x, y } = await widgetPosition(page, widgetPath);
  await page.touchscreen.tap(x, y);
}

// The first tap only dismisses the page's "Tap to play" (which lets sound start), once the game can play.
async function dismissTapToPlay(page) {
  await page.waitForSelector('#tap', { state: 'visible', timeout: 60000 });
  const size = page.viewportSize();
  await page.touchscreen.tap(size.width / 2, size.height / 2);
  await page.waitForSelector('#cover', { state: 'hidden' });
}

// Through the three menus to a run, tapping with a finger at the widgets' CSS positions.
async function goToARun(page) {
  await tapWidget(page, 'Panel_Menu/Button_Go');
  await widgetPosition(page, 'Panel_Menu/Button_Back'); // only the car selection has it here
  await tapWidget(page, 'Panel_Menu/Button_Go');
  await widgetPosition(page, 'Button_Upgrade');
  await tapWidget(page, 'Panel_Menu/Button_Go');
  await widgetPosition(page, 'Panel_Menu/Button_Gas');
}

const canvasPixels = (page) => page.evaluate(() => {
  const canvas = document.getElementById('canvas');
  return { width: canvas.width, height: canvas.height, cssWidth: canvas.clientWidth, cssHeight: canvas.clientHeight };
});

// Evaluates `check` in the page (a promise is awaited) until it gives a truthy value.
async function until(page, check, arg, timeout = 20000) {
  const end = Date.now() + timeout;
  for (;;) {
    const value = await page.evaluate(check, arg);
    if (value) {
      return value;
    }
    assert.ok(Date.now() < end, `waited ${timeout} ms for ${check}`);
    await page.waitForTimeout(100);
  }
}

// The first whole number in a label ("225m/500m" reads 225).
const number = (text) => Number.parseInt((String(text).match(/-?\d+/) || ['NaN'])[0], 10);

// Mean colour of each cell of a grid over a PNG, worked out by the browser's own decoder.
function cells(page, pngBase64, columns, rows) {
  return page.evaluate(async ({ data, columns, rows }) => {
    const image = new Image();
    image.src = 'data:image/png;base64,' + data;
    await image.decode();
    const canvas = document.createElement('canvas');
    canvas.width = columns;
    canvas.height = rows;
    const context = canvas.getContext('2d');
    context.imageSmoothingQuality = 'high';
    context.drawImage(image, 0, 0, columns, rows);
    return Array.from(context.getImageData(0, 0, columns, rows).data);
  }, { data: pngBase64, columns, rows });
}

let firstRun;

test('first visit, phone sideways: sharp canvas, map selection as natively, a run to its end by touch', async () => {
  const { context, page } = await visit();
  try {
    await widgetPosition(page, 'Panel_Menu/Button_Go', 60000);
    // The canvas's backing store is its CSS size at the phone's density (within the pixel budget).
    const pixels = await canvasPixels(page);
    assert.deepEqual(pixels, { width: 844 * 3, height: 390 * 3, cssWidth: 844, cssHeight: 390 });
    await dismissTapToPlay(page);
    await page.waitForTimeout(1500);

    // The same screen drawn natively (offscreen) at the same shape, with the same configuration.
    const reference = path.join(work, 'native-map.png');
    const native = spawnSync(nativeGame, ['--headless', '--frames', '150', '--screenshot', reference,
      '--screen', '844x390', '--data-dir', path.join(work, 'native-data'), '--config-url', `${address}config/`],
    { encoding: 'utf8' });
    assert.equal(native.status, 0, `native screenshot failed: ${native.stderr}`);
    const web = (await page.locator('#canvas').screenshot()).toString('base64');
    const columns = 32, rows = 18;
    const a = await cells(page, web, columns, rows);
    const b = await cells(page, readFileSync(reference).toString('base64'), columns, rows);
    let total = 0, far = 0;
    for (let i = 0; i < a.length; i += 4) {
      const d = (Math.abs(a[i] - b[i]) + Math.abs(a[i + 1] - b[i + 1]) + Math.abs(a[i + 2] - b[i + 2])) / 3;
      total += d;
      far += d > 40 ? 1 : 0;
    }
    const mean = total / (columns * rows);
    // Layout, not bits: moving clouds and font hinting differ, misplaced or missing panels do not pass.
    assert.ok(mean < 12 && far <= columns * rows * 0.05,
              `the map selection differs from the native one: mean ${mean.toFixed(1)}, ${far} cells far off`);

    // Text as sharp as a native render of the same pixels: the map card's "Best:0 m" label, whose glyph
    // edges (10-90 % of the climb) stay within a pixel of the native ones. Text rasterised at CSS size
    // and stretched threefold measures about 4 px against 1 px.
    const sharp = path.join(work, 'native-dsf3.png');
    const dense = spawnSync(nativeGame, ['--headless', '--frames', '90', '--screenshot', sharp, '--screen', '2532x1170',
      '--data-dir', path.join(work, 'native-data-dsf3'), '--config-url', `${address}config/`], { encoding: 'utf8' });
    assert.equal(dense.status, 0, `native screenshot failed: ${dense.stderr}`);
    const [, labelY] = (await page.evaluate(() => Module.ccall('ridgerun_widget_position', 'string', ['string'],
      ['Text_Desc']))).split(',').map(Number);
    const box = { x: Math.round((422 - 45) * 3), y: Math.round((labelY - 10) * 3), width: 270, height: 60 };
    const webEdges = await glyphEdges(page, web, box);
    const nativeEdges = await glyphEdges(page, readFileSync(sharp).toString('base64'), box);
    assert.ok(webEdges.edges > 50 && webEdges.median <= nativeEdges.median + 1,
              `text edges ${JSON.stringify(webEdges)} against native ${JSON.stringify(nativeEdges)}`);

    await goToARun(page);
    await page.keyboard.down('ArrowRight');
    await page.waitForTimeout(2000);
    const early = number(await widgetText(page, 'Text_Distance'));
    await page.waitForTimeout(3000);
    const later = number(await widgetText(page, 'Text_Distance'));
    assert.ok(later > early && early >= 0, `distance did not grow while the gas was held: ${early} -> ${later}`);
    // On to the end of the fuel: the result card.
    await widgetPosition(page, 'Panel_Message/Button_Continue', 300000);
    await page.keyboard.up('ArrowRight');
    const distance = number(await widgetText(page, 'Text_Distance'));
    await tapWidget(page, 'Panel_Message/Button_Continue');
    await widgetPosition(page, 'Button_Upgrade');
    const coins = number(await widgetText(page, 'Text_Coin'));
    firstRun = { distance, coins };
    assert.ok(distance > later, `the result shows ${distance} m after ${later} m were driven`);

    // Every write has reached IndexedDB, and so have the configuration files fetched from this origin.
    await page.waitForFunction(() => Module.ridgerunSettingsSaved(), null, { timeout: 10000 });
    const files = await page.evaluate(() => FS.readdir('/data'));
    assert.ok(files.includes('settings.db'), `no settings.db in /data: ${files}`);
    assert.ok(files.some((f) => /ad_conf\.json$/.test(f)), `the configuration was not downloaded: ${files}`);
    // The service worker holds this build's files for the visits without a network.
    await until(page, () => navigator.serviceWorker.ready.then((registration) => registration.active.state === 'activated'));
  } finally {
    await context.close();
  }
});

test('second visit with the same profile: the progress of the first, the promotion row, no game file fetched',
  async () => {
    assert.ok(firstRun, 'the first visit did not finish');
    const fetched = [];
    const { context, page } = await visit({ fetched });
    try {
      await widgetPosition(page, 'Panel_Menu/Button_Go', 60000);
      const coins = number(await widgetText(page, 'Text_Coin'));
      assert.equal(coins, firstRun.coins, 'the coin total of the first visit is not shown');
      await widgetPosition(page, 'Menu_Ads', 15000);
      // The run's best distance came along too.
      await dismissTapToPlay(page);
      await goToARun(page);
      assert.equal(number(await widgetText(page, 'Text_Best')), firstRun.distance);
      assert.deepEqual(fetched, [], 'game files came from the network on the second visit');
    } finally {
      await context.close();
    }
  });

test('third visit with the server stopped: the game plays from the kept files with its progress and its row',
  async () => {
    assert.ok(firstRun, 'the first visit did not finish');
    await stopServer();
    try {
      const { context, page } = await visit({ offline: true });
      try {
        await widgetPosition(page, 'Panel_Menu/Button_Go', 60000);
        assert.equal(number(await widgetText(page, 'Text_Coin')), firstRun.coins);
        // The promotion row from the saved configuration.
        await widgetPosition(page, 'Menu_Ads', 15000);
        await dismissTapToPlay(page);
        await goToARun(page);
        await page.keyboard.down('ArrowRight');
        await page.waitForTimeout(3000);
        await page.keyboard.up('ArrowRight');
        assert.ok(number(await widgetText(page, 'Text_Distance')) > 0, 'the run did not move offline');
      } finally {
        await context.close();
      }
    } finally {
      await startServer();
    }
  });

test('a new build replaces the kept files whole: one cache, holding exactly the new build\'s files', async () => {
  assert.ok(firstRun, 'the first visit did not finish');
  // The same program under a page that differs by a comment: another build, published beside the first.
  const tree = path.join(root, 'build/web-tree/web');
  const templates = path.join(work, 'templates');
  const newSite = path.join(work, 'site-2');
  mkdirSync(templates);
  writeFileSync(path.join(templates, 'index.html'),
    readFileSync(path.join(root, 'web/index.html'), 'utf8').replace('<head>', '<head>\n<!-- build 2 -->'));
  writeFileSync(path.join(templates, 'sw.js'), readFileSync(path.join(root, 'web/sw.js')));
  const published = spawnSync('/usr/bin/python3', [path.join(root, 'web/publish.py'), path.join(tree, 'program'),
    path.join(tree, 'later'), path.join(root, 'build/web-native/content/web'), path.join(tree, 'page'), templates,
    newSite], { encoding: 'utf8' });
  assert.equal(published.status, 0, published.stderr);
  const worker = readFileSync(path.join(newSite, 'sw.js'), 'utf8');
  const newBuild = worker.match(/var BUILD = "([0-9a-f]+)"/)[1];
  const newFiles = JSON.parse(worker.match(/var FILES = (\[.*\]);/)[1]);
  await stopServer();
  await startServer(newSite);
  try {
    // The visit that finds the new worker, then one once the old build's page is gone.
    for (let i = 0; i < 2; ++i) {
      const { context, page } = await visit();
      try {
        await widgetPosition(page, 'Panel_Menu/Button_Go', 60000);
        await page.waitForSelector('#tap', { state: 'visible', timeout: 60000 });
        // The new build's worker has its files (it takes over once no page of the old build is open).
        await until(page, ([id, count]) => caches.has('ridgerun-' + id).then((has) => has &&
          caches.open('ridgerun-' + id).then((cache) => cache.keys()).then((keys) => keys.length === count)),
        [newBuild, newFiles.length], 30000);
        if (i === 1) {
          await until(page, (id) => caches.keys().then((names) => names.length === 1 &&
            names[0] === 'ridgerun-' + id), newBuild);
          const kept = await page.evaluate((id) => caches.open('ridgerun-' + id).then((cache) => cache.keys())
            .then((requests) => requests.map((r) => new URL(r.url).pathname.slice(1) || './')), newBuild);
          assert.deepEqual([...kept].sort(), [...newFiles].sort());
          assert.equal(number(await widgetText(page, 'Text_Coin')), firstRun.coins);
        }
      } finally {
        await context.close();
      }
    }
  } finally {
    await stopServer();
    await startServer();
  }
});

test('phone upright: "Turn your phone" in both languages over the game; a desktop window that shape plays', async () => {
  for (const [query, title] of [['', 'Turn your phone'], ['?lang=zh', '请把手机横过来']]) {
    const { context, page, go } = await freshPage(phoneUpright, query);
    watch(page);
    try {
      await go();
      await widgetPosition(page, 'Panel_Menu/Button_Go', 60000);
      const pixels = await canvasPixels(page);
      assert.deepEqual(pixels, { width: 390 * 3, height: 844 * 3, cssWidth: 390, cssHeight: 844 });
      await page.waitForFunction((t) => Module.ccall('ridgerun_widget_text', 'string', ['string'],
        ['Panel_Message/Text_Title']) === t, title, { timeout: 10000 });
      await page.screenshot({ path: path.join(work, `upright${query ? '-zh' : ''}.png`) });
    } finally {
      await context.close();
    }
  }
  const { context, page, go } = await freshPage({ viewport: { width: 540, height: 900 } });
  watch(page);
  try {
    await go();
    await widgetPosition(page, 'Panel_Menu/Button_Go', 60000);
    await page.waitForTimeout(500);
    assert.equal(await widgetText(page, 'Panel_Message/Text_Title'), '', 'a desktop window was told to turn');
  } finally {
    await context.close();
  }
});

test('a run when the phone is turned upright goes to its pause overlay, which is there on turning back',
  async () => {
    const { context, page, go } = await freshPage(phoneSideways);
    watch(page);
    await context.addInitScript(() => {
      // Fullscreen asks for landscape; this browser says no, as many do, and the page goes on.
      window.orientationLocks = [];
      if (screen.orientation) {
        screen.orientation.lock = (orientation) => {
          window.orientationLocks.push(orientation);
          return Promise.reject(new DOMException('refused', 'NotSupportedError'));
        };
      }
    });
    try {
      await go();
      await widgetPosition(page, 'Panel_Menu/Button_Go', 60000);
      await dismissTapToPlay(page);
      await page.waitForFunction(() => window.orientationLocks.includes('landscape'), null, { timeout: 5000 });
      await goToARun(page);
      await page.setViewportSize({ width: 390, height: 844 });
      await page.waitForFunction(() => Module.ccall('ridgerun_widget_text', 'string', ['string'],
        ['Panel_Message/Text_Title']) === 'Turn your phone', null, { timeout: 10000 });
      await page.setViewportSize({ width: 844, height: 390 });
      await page.waitForFunction(() => Module.ccall('ridgerun_widget_text', 'string', ['string'],
        ['Panel_Message/Text_Title']) === '', null, { timeout: 10000 });
      // The pause overlay's resume button, where the finger finds it.
      await tapWidget(page, 'Panel_Menu/Button_Resume');
      await page.keyboard.down('ArrowRight');
      await page.waitForTimeout(2000);
      const early = number(await widgetText(page, 'Text_Distance'));
      await page.waitForTimeout(2000);
      await page.keyboard.up('ArrowRight');
      assert.ok(number(await widgetText(page, 'Text_Distance')) > early, 'the run did not go on after resume');
    } finally {
      await context.close();
    }
  });

test('options the address gets wrong: a notice naming the option and its values, the game with the default',
  async () => {
    const query = `?lang=xx&${'k'.repeat(20000)}=1&config-url=ftp://example.org/`;
    const { context, page, go } = await freshPage(phoneSideways, query);
    // The refused address is logged as the bad input it is.
    watch(page, [/configuration URL must be http/]);
    try {
      await go();
      await widgetPosition(page, 'Panel_Menu/Button_Go', 60000);
      const notices = await page.$$eval('#notices .notice', (cards) => cards.map((card) => card.textContent));
      assert.equal(notices.length, 3, `notices: ${notices}`);
      assert.match(notices[0], /^lang=xx left out: lang takes one of en zh /);
      assert.match(notices[1], /^k{32}…=1 left out: no such option \(the page takes lang, /);
      assert.match(notices[2], /^config-url=ftp:\/\/example\.org\/ left out: config-url takes an http\(s\) URL/);
      // English (this browser's language), and no promotion row without a configuration address.
      await dismissTapToPlay(page);
      assert.equal(await widgetText(page, 'Text_Title'), 'Select Map');
      await page.waitForTimeout(3000);
      assert.equal(await page.evaluate(() => Module.ccall('ridgerun_widget_position', 'string', ['string'],
        ['Menu_Ads'])), '', 'a promotion row without a configuration address');
    } finally {
      await context.close();
    }
  });

test('a browser without WebGL: the page says so, and nothing throws', async () => {
  const bare = await chromium.launch({ executablePath: onPath('chromium'), headless: true,
    args: [...chromiumArgs, '--disable-3d-apis'] });
  try {
    const page = await (await bare.newContext(phoneSideways)).newPage();
    const errors = [];
    page.on('pageerror', (error) => errors.push(error.message));
    await page.goto(address);
    await page.waitForSelector('#fatal', { state: 'visible', timeout: 10000 });
    assert.equal(await page.textContent('#fatal-text'), 'This browser cannot draw the game (WebGL is off or missing)');
    await page.waitForTimeout(1000);
    assert.deepEqual(errors, []);
  } finally {
    await bare.close();
  }
});

test('a large screen at density 3 keeps to the pixel budget of 2560 x 1440', async () => {
  const { context, page, go } = await freshPage({ viewport: { width: 1600, height: 900 }, deviceScaleFactor: 3, hasTouch: true });
  watch(page);
  try {
    await go();
    await widgetPosition(page, 'Panel_Menu/Button_Go', 60000);
    const pixels = await canvasPixels(page);
    assert.ok(pixels.width * pixels.height <= 2560 * 1440 && pixels.width >= 2550,
              `the canvas is ${pixels.width} x ${pixels.height}`);
    // Touches still land: GO leads to the car selection.
    await dismissTapToPlay(page);
    await tapWidget(page, 'Panel_Menu/Button_Go');
    await widgetPosition(page, 'Panel_Menu/Button_Back');
  } finally {
    await context.close();
  }
});

test('no error in the browser console', async () => {
  if (browser) {
    await browser.close();
  }
  assert.deepEqual(problems, []);
});
