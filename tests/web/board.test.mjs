// The web build and the world board: a real ridgerun-board on 127.0.0.1 (its SQLite store, its workers
// proving with the native game of the same tree), the page served from another port, which the board
// allows (--allow-origin). A short run in the page is signed with the page's own key, uploaded, proven
// by the native core and shown on the board, and the name typed in the page is claimed by that key; a
// second start of the page keeps the same key; a damaged key file is left as it is and signs nothing.
//   node --test tests/web/board.test.mjs      (after scripts/build-web; scripts/test-web does both)
import { chromium } from 'playwright-core';
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { existsSync, mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { after, before, test } from 'node:test';
import { fileURLToPath } from 'node:url';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
const site = process.env.RIDGERUN_WEB_SITE || path.join(root, 'build/web');
const boardProgram = process.env.RIDGERUN_BOARD || path.join(root, 'build/web-native/ridgerun-board');
const work = mkdtempSync(path.join(tmpdir(), 'ridgerun-web-board.'));
const profile = path.join(work, 'profile');

function onPath(name) {
  for (const dir of (process.env.PATH || '').split(':')) {
    if (dir && existsSync(path.join(dir, name))) {
      return path.join(dir, name);
    }
  }
  throw new Error(`${name} not found on PATH (scripts/install-deps --web installs it)`);
}

const chromiumArgs = [
  '--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--disable-background-networking',
  '--disable-component-update', '--disable-sync', '--no-first-run', '--disable-quic',
  '--disable-background-timer-throttling', '--disable-renderer-backgrounding',
  '--disable-backgrounding-occluded-windows',
];
if (process.getuid && process.getuid() === 0) {
  chromiumArgs.push('--no-sandbox');
}

// A child whose first line matching `pattern` carries the address it serves.
function startServer(program, args, pattern) {
  const child = spawn(program, args, { stdio: ['ignore', 'pipe', 'inherit'] });
  const address = new Promise((resolve, reject) => {
    let text = '';
    child.stdout.on('data', (chunk) => {
      text += chunk;
      const found = text.match(pattern);
      if (found) {
        resolve(found[1]);
      }
    });
    child.on('exit', (code) => reject(new Error(`${program} ended (${code})`)));
  });
  return { child, address };
}

async function stop(child) {
  if (child && child.exitCode === null) {
    const ended = new Promise((resolve) => child.once('exit', resolve));
    child.kill();
    await ended;
  }
}

let web, board, pageAddress, boardAddress;

before(async () => {
  assert.ok(existsSync(path.join(site, 'index.html')), `no web build in ${site}: run scripts/build-web`);
  assert.ok(existsSync(boardProgram), `no ${boardProgram}: scripts/test-web builds it`);
  web = startServer('python3', [path.join(root, 'scripts/web/serve.py'), site, path.join(root, 'samples/config'), '0'],
                    /^(http:\/\/\S+)\n/);
  pageAddress = await web.address;
  board = startServer(boardProgram, ['--data', path.join(work, 'board'), '--listen', '127.0.0.1:0', '--workers', '1',
                                     '--allow-origin', new URL(pageAddress).origin], /listening on (http:\/\/\S+\/)/);
  boardAddress = await board.address;
});

after(async () => {
  await stop(web && web.child);
  await stop(board && board.child);
  rmSync(work, { recursive: true, force: true });
});

async function boardJson(at) {
  const response = await fetch(new URL(at, boardAddress));
  assert.equal(response.status, 200, `${at}: HTTP ${response.status}`);
  return response.json();
}

// Asks until `check` gives a truthy value.
async function until(what, check, timeout = 120000) {
  const end = Date.now() + timeout;
  for (;;) {
    const value = await check();
    if (value) {
      return value;
    }
    assert.ok(Date.now() < end, `waited ${timeout} ms for ${what}`);
    await new Promise((resolve) => setTimeout(resolve, 250));
  }
}

// A start of the page with the player's browser profile and the board's address.
async function visit(query) {
  const context = await chromium.launchPersistentContext(profile, {
    executablePath: onPath('chromium'), headless: true, args: chromiumArgs,
    viewport: { width: 844, height: 390 },
  });
  const page = context.pages()[0] || (await context.newPage());
  const problems = [];
  const lines = [];
  page.on('console', (message) => {
    lines.push(message.text());
    if (message.type() === 'error') {
      problems.push(message.text());
    }
  });
  page.on('pageerror', (error) => problems.push(`page error: ${error.message}`));
  await page.goto(`${pageAddress}?board-url=${encodeURIComponent(boardAddress)}${query}`);
  await page.waitForFunction(() => window.Module && Module.calledRun, null, { timeout: 60000 });
  return { context, page, problems, lines };
}

// The page's public key: the second half of the secret key in its key file, as libsodium keeps it.
const pagePublicKey = (page) => page.evaluate(() => {
  const text = FS.analyzePath('/data/player-key').exists ? FS.readFile('/data/player-key', { encoding: 'utf8' }) : '';
  const found = text.match(/^ridgerun player key 1\n([0-9a-f]{128})\n$/);
  return found ? found[1].slice(64) : null;
});

let firstKey;

test('a run in the page is signed with its own key, uploaded, proven by the native core, on the board under the typed name',
  async () => {
    // Full gas on map 6 until the driver goes down: a short run that ends, so it is the best and is sent.
    // The page's frames fall where they may, so the run is not the same twice; the script (whose end
    // ends the program) waits long enough for the slowest of them to end.
    const script = 'wait 0.3\npress Panel_Menu/Button_Gas\nwait 120\n';
    const { context, page, problems, lines } =
      await visit(`&config-url=&run=6%201&script-text=${encodeURIComponent(script)}`);
    try {
      // "Tap to play": the page's keys reach the game from then on (the name dialog's typing).
      await page.waitForSelector('#tap', { state: 'visible', timeout: 60000 });
      await page.mouse.click(422, 195);
      await page.waitForSelector('#cover', { state: 'hidden' });
      const run = await until('the board to settle the run', async () => {
        const response = await fetch(new URL('runs/1', boardAddress));
        const json = response.status === 200 ? await response.json() : null;
        return json && json.state !== 'queued' && json.state !== 'verifying' ? json : null;
      }, 240000);
      firstKey = await pagePublicKey(page);
      assert.ok(firstKey, 'the page has no key file in /data');
      assert.equal(run.key, firstKey, 'the board has the run under another key than the page\'s');
      // A browser recording is taken when the native core proves it, else refused with the reason.
      assert.equal(run.state, 'proven', `the board refused the page's run: ${run.reason}`);
      assert.ok(run.distance > 0, `the proven run has ${run.distance} m`);
      const shown = await boardJson(`boards/6/1?top=10&key=${firstKey}`);
      assert.equal(shown.top.length, 1, JSON.stringify(shown));
      assert.deepEqual([shown.top[0].key, shown.top[0].run, shown.top[0].distance, shown.top[0].name],
                       [firstKey, 1, run.distance, `Player ${firstKey.slice(0, 6)}`]);
      assert.equal(shown.player.rank, 1, JSON.stringify(shown));

      // The name typed in the dialog of the first upload is claimed by the key, signed in the page.
      await page.waitForFunction(() => Module.ccall('ridgerun_widget_position', 'string', ['string'],
        ['Panel_Message/Button_Ok']), null, { timeout: 60000, polling: 100 });
      await page.keyboard.type('Web Ann');
      await page.keyboard.press('Enter');
      await until('the board to show the claimed name', async () =>
        (await boardJson('boards/6/1?top=1')).top[0].name === 'Web Ann', 30000);
      // The key is its own entry in the page's saved folder, never a setting or a log line.
      await page.waitForFunction(() => Module.ridgerunSettingsSaved(), null, { timeout: 10000 });
      const seedHex = await page.evaluate(() => FS.readFile('/data/player-key', { encoding: 'utf8' }).split('\n')[1].slice(0, 64));
      assert.ok(!lines.some((line) => line.includes(seedHex.slice(0, 16))), 'a log line shows the secret key');
      const settings = Buffer.from(await page.evaluate(() => Array.from(FS.readFile('/data/settings.db'))));
      assert.ok(!settings.toString('latin1').includes(seedHex.slice(0, 16)) &&
                !settings.includes(Buffer.from(seedHex, 'hex').subarray(0, 8)), 'the secret key is in the settings store');
      assert.deepEqual(problems, []);
    } catch (error) {
      error.message += `\nthe page's last lines:\n${lines.slice(-30).join('\n')}`;
      throw error;
    } finally {
      await context.close();
    }
  });

test('a second start of the page keeps its key: the board is asked for that player\'s rank', async () => {
  assert.ok(firstKey, 'the first start did not finish');
  const { context, page, problems } = await visit('&config-url=');
  try {
    // The map page asks the board for the record and the player's rank, naming the player's key.
    const asked = await page.waitForRequest((request) => request.url().startsWith(boardAddress) &&
      request.url().includes('/boards/'), { timeout: 60000 });
    assert.equal(await pagePublicKey(page), firstKey, 'the page made another key');
    assert.ok(asked.url().includes(`key=${firstKey}`), `the board was asked with another key: ${asked.url()}`);
    const shown = await boardJson(`boards/6/1?top=10&key=${firstKey}`);
    assert.equal(shown.player.rank, 1, 'the board knows the key of the second start');
    assert.deepEqual(problems, []);
  } finally {
    await context.close();
  }
});

test('a damaged key file is left as it is: the page signs nothing and asks the board without a key', async () => {
  assert.ok(firstKey, 'the first start did not finish');
  const damaged = 'ridgerun player key 1\nnot hex\n';
  let visited = await visit('&config-url=');
  await visited.page.evaluate((text) => FS.writeFile('/data/player-key', text), damaged);
  await visited.page.waitForFunction(() => Module.ridgerunSettingsSaved(), null, { timeout: 10000 });
  await visited.context.close();

  visited = await visit('&config-url=');
  const { context, page, lines } = visited;
  try {
    const asked = await page.waitForRequest((request) => request.url().startsWith(boardAddress) &&
      request.url().includes('/boards/'), { timeout: 60000 });
    assert.ok(!asked.url().includes('key='), `the board was asked with a key: ${asked.url()}`);
    assert.equal(await page.evaluate(() => FS.readFile('/data/player-key', { encoding: 'utf8' })), damaged);
    assert.ok(lines.some((line) => /no player key, so no uploads: .*not a player key file/.test(line)),
              lines.join('\n'));
  } finally {
    await context.close();
  }
});
