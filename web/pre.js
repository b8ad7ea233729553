// The page's start-up: mounts the saves folder on IndexedDB and loads it before the game
// starts, then copies it back out whenever the game asks and when the tab is hidden or left.
Module.preRun = Module.preRun || [];
Module.preRun.push(function () {
  FS.mkdir('/saves');
  FS.mount(IDBFS, {}, '/saves');
  addRunDependency('quobo-saves');
  FS.syncfs(true, function (err) {
    if (err) console.warn('quobo: saved progress could not be loaded:', err);
    removeRunDependency('quobo-saves');
  });
});

// One copy at a time; a request during a copy runs once more after it, so the last write
// always reaches IndexedDB. `quoboSaves` counts finished copies, `quoboSaving` tells one runs.
Module.quoboSaves = 0;
Module.quoboSaving = false;
var quoboSaveAgain = false;
Module.quoboSave = function () {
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
