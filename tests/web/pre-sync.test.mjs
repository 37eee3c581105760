// web/pre.js on its own, in Node: a stand-in for emscripten's FS whose syncfs takes a few milliseconds and
// counts how many are in flight, as IDBFS's do. The load writes the saved files into /data (as IDBFS
// does); then the game writes its settings in bursts.
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { test } from 'node:test';
import vm from 'node:vm';

const source = readFileSync(new URL('../../web/pre.js', import.meta.url), 'utf8');

function loadPage({ loadFails = false } = {}) {
  const stats = { inFlight: 0, most: 0, syncs: [], warnings: [] };
  const FS = {
    mkdir() {},
    mount() {},
    getStream() { return { path: '/data/settings.db' }; },
    write(stream) { return stream ? 1 : 0; },
    unlink() {},
    rename() {},
    syncfs(populate, done) {
      stats.inFlight += 1;
      stats.most = Math.max(stats.most, stats.inFlight);
      stats.syncs.push(populate ? 'load' : 'save');
      if (populate) {
        // IDBFS fills the folder file by file while the load is in flight.
        setTimeout(() => FS.write({ path: '/data/settings.db' }), 1);
        setTimeout(() => FS.write({ path: '/data/settings.db-journal' }), 2);
      }
      setTimeout(() => {
        stats.inFlight -= 1;
        done(populate && loadFails ? new Error('the database could not be opened') : null);
      }, 10);
    },
  };
  const page = {
    Module: {}, FS, IDBFS: {}, ENV: {}, setTimeout,
    console: { warn: (...args) => stats.warnings.push(args.join(' ')), log() {} },
    dependencies: 0,
    addRunDependency() { page.dependencies += 1; },
    removeRunDependency() { page.dependencies -= 1; },
  };
  vm.createContext(page);
  vm.runInContext(source, page);
  page.Module.preRun.forEach((run) => run());
  return { page, FS, stats };
}

const settle = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

test('the settings folder is never synced twice at once, and every change is written back', async () => {
  const { page, FS, stats } = loadPage();
  await settle(30);
  assert.equal(page.dependencies, 0, 'the load has finished');
  assert.deepEqual(stats.syncs, ['load'], 'the load itself brings nothing to write back');
  for (let burst = 0; burst < 3; burst += 1) {
    for (let i = 0; i < 5; i += 1) {
      FS.write({ path: '/data/settings.db' });
      await settle(3);
    }
  }
  await settle(60);
  assert.equal(stats.most, 1, 'at most one FS.syncfs in flight');
  assert.ok(stats.syncs.length > 2, 'the changes were written back');
  assert.ok(page.Module.ridgerunSettingsSaved(), 'nothing is left unsaved');
});

// A load that failed leaves the folder empty while IndexedDB may still hold the progress and the key:
// the session writes nothing back, so what is stored is not replaced by the empty folder.
test('after a load that failed, nothing is written back over the stored progress', async () => {
  const { page, FS, stats } = loadPage({ loadFails: true });
  await settle(30);
  assert.equal(page.dependencies, 0, 'the game starts anyway');
  for (let i = 0; i < 5; i += 1) {
    FS.write({ path: '/data/settings.db' });
    await settle(3);
  }
  await settle(60);
  assert.deepEqual(stats.syncs, ['load'], 'no write-back');
  assert.ok(stats.warnings.some((w) => w.includes('writes nothing back')), stats.warnings.join('; '));
});
