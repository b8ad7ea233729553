// The page's start-up: takes the save folder for this tab (one tab of the game saves at a time),
// mounts it on IndexedDB and loads it before the game starts, then copies it back out whenever
// the game asks and when the tab is hidden or left.
var QUOBO_SAVES_LOCK = 'quobo-saves';
// How long a tab waits for the lock before it counts the folder as another tab's: a reload's
// old page may still hold it for a moment while the new one starts.
var QUOBO_LOCK_WAIT_MS = 1500;

// Calls `done(true)` once this tab holds the saves' lock for as long as it lives, or
// `done(false)` when another tab of the game has it.
function quoboTakeSavesLock(done) {
  if (!navigator.locks) {
    // Plain http to another machine, or an old browser: saves as before, one tab or not.
    console.warn('quobo: this browser has no Web Locks here; a second tab of the game would ' +
      'save over this one');
    done(true);
    return;
  }
  var held = function () {
    done(true);
    return new Promise(function () {});  // never settles: the lock goes with the tab
  };
  navigator.locks.request(QUOBO_SAVES_LOCK, { ifAvailable: true }, function (lock) {
    if (lock) return held();
    var wait = new AbortController();
    setTimeout(function () { wait.abort(); }, QUOBO_LOCK_WAIT_MS);
    return navigator.locks.request(QUOBO_SAVES_LOCK, { signal: wait.signal }, held)
      .catch(function () { done(false); });
  }).catch(function (e) {
    console.warn('quobo: the saves lock could not be asked for (' + e + '); saving anyway');
    done(true);
  });
}

Module.quoboHoldsSaves = false;
Module.preRun = Module.preRun || [];
Module.preRun.push(function () {
  FS.mkdir('/saves');
  FS.mount(IDBFS, {}, '/saves');
  addRunDependency('quobo-saves');
  quoboTakeSavesLock(function (holds) {
    Module.quoboHoldsSaves = holds;
    if (!holds) {
      console.log('quobo: the game is open in another tab; this tab saves nothing');
      var notice = typeof document !== 'undefined' && document.getElementById('notice');
      if (notice) {
        notice.textContent = 'Quobo is open in another tab: this tab does not save your ' +
          'progress. Close it, or close the other tab and reload this one.';
        notice.style.display = 'block';
      }
    }
    // The other tab's progress is read all the same, so the player sees where they are.
    FS.syncfs(true, function (err) {
      if (err) console.warn('quobo: saved progress could not be loaded:', err);
      removeRunDependency('quobo-saves');
    });
  });
});

// One copy at a time; a request during a copy runs once more after it, so the last write
// always reaches IndexedDB. `quoboSaves` counts finished copies, `quoboSaving` tells one runs.
// A tab without the lock never copies: the other tab's progress stays as it wrote it.
Module.quoboSaves = 0;
Module.quoboSaving = false;
var quoboSaveAgain = false;
Module.quoboSave = function () {
  if (!Module.quoboHoldsSaves) return;
  if (Module.quoboSaving) {
    quoboSaveAgain = true;
    return;
  }
  Module.quoboSaving = true;
  FS.syncfs(false, function (err) {
    if (err) console.warn('quobo: progress could not be saved:', err);
    Module.quoboSaves++;
    Module.quoboSaving = false;
    if (quoboSaveAgain) {
      quoboSaveAgain = false;
      Module.quoboSave();
    }
  });
};
if (typeof document !== 'undefined') {
  document.addEventListener('visibilitychange', function () {
    if (document.visibilityState === 'hidden') Module.quoboSave();
  });
  window.addEventListener('pagehide', function () { Module.quoboSave(); });
}
