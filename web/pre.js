// Runs inside the program's JavaScript before main: SDL's drivers for the page, and the settings folder
// /data on IndexedDB, loaded before main starts and written back right after every change to it.
Module['preRun'] = Module['preRun'] || [];
Module['preRun'].push(function () {
  ENV['SDL_VIDEODRIVER'] = 'emscripten';
  ENV['SDL_AUDIODRIVER'] = 'emscripten';
  FS.mkdir('/data');
  FS.mount(IDBFS, {}, '/data');

  // One FS.syncfs at a time, the load below included (emscripten warns when two are in flight, and their
  // IndexedDB transactions would interleave); changes made during a write-back are written by the next.
  var loading = true;
  // After a load that failed, the folder is empty but IndexedDB may still hold the player's progress and
  // key: writing the folder back would replace them, so nothing is written back in that session.
  var loadFailed = false;
  var saving = true;
  var again = false;
  var scheduled = false;
  function save() {
    scheduled = false;
    if (loadFailed) {
      return;
    }
    if (saving) {
      again = true;
      return;
    }
    saving = true;
    FS.syncfs(false, function (error) {
      saving = false;
      if (error) {
        console.warn('ridgerun: progress not saved to IndexedDB:', error);
      }
      if (again) {
        again = false;
        save();
      }
    });
  }
  Module['ridgerunSettingsSaved'] = function () {
    return !saving && !scheduled && !again;
  };
  // A settings write is one synchronous call (a committed SQLite transaction, journal removed), so a
  // write-back that starts once the call has returned sees the whole of it and no half-done journal.
  // The load's own writes into /data bring nothing new to write back.
  function changed(path) {
    if (loading) {
      return;
    }
    if (typeof path === 'string' && path.indexOf('/data/') === 0 && !scheduled) {
      scheduled = true;
      setTimeout(save, 0);
    }
  }
  function watch(name, pathOf) {
    var original = FS[name];
    if (typeof original !== 'function') {
      return;
    }
    FS[name] = function () {
      var result = original.apply(FS, arguments);
      changed(pathOf.apply(null, arguments));
      return result;
    };
  }
  watch('write', function (stream) { return stream && stream.path; });
  watch('unlink', function (path) { return path; });
  watch('rename', function (from, to) { return to; });
  watch('ftruncate', function (fd) { var s = FS.getStream(fd); return s && s.path; });
  watch('truncate', function (path) { return path; });

  addRunDependency('ridgerun-settings');
  FS.syncfs(true, function (error) {
    if (error) {
      loadFailed = true;
      console.warn('ridgerun: saved progress could not be read from IndexedDB, so this session writes ' +
                   'nothing back over it:', error);
    }
    loading = false;
    saving = false;
    removeRunDependency('ridgerun-settings');
    if (again) {
      again = false;
      save();
    }
  });
});

// Japanese and Korean draw with a font of their own, cut to the characters of their texts and kept out
// of the content package, so other languages never download it: it is fetched here, before main, only
// for the language the game will pick (--lang, else the browser's language, which the program reads as
// LANG). Without it those characters are left out, and the game goes on.
Module['preRun'].push(function () {
  var fonts = { ja: 'NotoSansCJKjp-Bold.otf', ko: 'NotoSansCJKkr-Bold.otf' };
  var args = Module['arguments'] || [];
  var tag = (typeof navigator === 'object' && navigator.languages && navigator.languages[0]) || '';
  var at = args.indexOf('--lang');
  if (at >= 0 && at + 1 < args.length) {
    tag = args[at + 1];
  }
  var name = fonts[tag.toLowerCase().split(/[-_.@]/)[0]];
  if (!name) {
    return;
  }
  addRunDependency('ridgerun-font');
  fetch('fonts/' + name).then(function (response) {
    if (!response.ok) {
      throw new Error('HTTP ' + response.status);
    }
    return response.arrayBuffer();
  }).then(function (bytes) {
    FS.mkdirTree('/content/fonts');
    FS.writeFile('/content/fonts/' + name, new Uint8Array(bytes));
  }).catch(function (error) {
    console.warn('ridgerun: font ' + name + ' not loaded:', error);
  }).finally(function () {
    removeRunDependency('ridgerun-font');
  });
});
