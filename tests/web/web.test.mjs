// The web build in Debian's chromium, headless with SwiftShader's WebGL, driven by playwright-core:
// one player's two visits with the same browser profile.
//   node --test tests/web/      (after scripts/build-web; scripts/test-web does both)
import { chromium } from 'playwright-core';
import assert from 'node:assert/strict';
import { spawn, spawnSync } from 'node:child_process';
import { existsSync, mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { after, before, test } from 'node:test';
import { fileURLToPath } from 'node:url';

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
const problems = [];

before(async () => {
  assert.ok(existsSync(path.join(site, 'ridgerun.wasm')), `no web build in ${site}: run scripts/build-web`);
  server = spawn('python3', [path.join(root, 'scripts/web/serve.py'), site, path.join(root, 'samples/config'), '0'],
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
});

after(() => {
  if (server) {
    server.kill();
  }
  rmSync(work, { recursive: true, force: true });
});

async function visit() {
  const context = await chromium.launchPersistentContext(profile, {
    executablePath: onPath('chromium'), headless: true, args: chromiumArgs,
    viewport: { width: 960, height: 540 }, hasTouch: true,
  });
  const page = context.pages()[0] || (await context.newPage());
  page.on('console', (message) => {
    if (message.type() === 'error') {
      problems.push(`console: ${message.text()}`);
    }
  });
  page.on('pageerror', (error) => problems.push(`page error: ${error.message}`));
  await page.goto(address);
  return { context, page };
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

// The first tap only dismisses the page's "Tap to play" (which lets sound start).
async function dismissTapToPlay(page) {
  await page.waitForSelector('#tap', { state: 'visible' });
  await page.touchscreen.tap(480, 270);
  await page.waitForSelector('#tap', { state: 'hidden' });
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

test('first visit: map selection as natively, GO to the car selection, a run whose distance grows', async () => {
  const { context, page } = await visit();
  try {
    await widgetPosition(page, 'Panel_Menu/Button_Go', 60000);
    await dismissTapToPlay(page);
    await page.waitForTimeout(1500);

    // The same screen drawn natively (offscreen), with the same configuration.
    const reference = path.join(work, 'native-map.png');
    const native = spawnSync(nativeGame, ['--headless', '--frames', '150', '--screenshot', reference,
      '--data-dir', path.join(work, 'native-data'), '--config-url', `${address}config/`], { encoding: 'utf8' });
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

    await tapWidget(page, 'Panel_Menu/Button_Go');
    await widgetPosition(page, 'Panel_Menu/Button_Back'); // only the car selection has it here
    await tapWidget(page, 'Panel_Menu/Button_Go');
    await widgetPosition(page, 'Button_Upgrade');
    await tapWidget(page, 'Panel_Menu/Button_Go');
    await widgetPosition(page, 'Panel_Menu/Button_Gas');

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
  } finally {
    await context.close();
  }
});

test('second visit with the same profile: the progress of the first, and the promotion row', async () => {
  assert.ok(firstRun, 'the first visit did not finish');
  const { context, page } = await visit();
  try {
    await widgetPosition(page, 'Panel_Menu/Button_Go', 60000);
    const coins = number(await widgetText(page, 'Text_Coin'));
    assert.equal(coins, firstRun.coins, 'the coin total of the first visit is not shown');
    await widgetPosition(page, 'Menu_Ads', 15000);
    // The run's best distance came along too.
    await dismissTapToPlay(page);
    await tapWidget(page, 'Panel_Menu/Button_Go');
    await widgetPosition(page, 'Panel_Menu/Button_Back');
    await tapWidget(page, 'Panel_Menu/Button_Go');
    await widgetPosition(page, 'Button_Upgrade');
    await tapWidget(page, 'Panel_Menu/Button_Go');
    await widgetPosition(page, 'Panel_Menu/Button_Gas');
    assert.equal(number(await widgetText(page, 'Text_Best')), firstRun.distance);
  } finally {
    await context.close();
  }
});

test('no error in the browser console', () => {
  assert.deepEqual(problems, []);
});
