// Runs inside the game's module before main: the save folder /data is kept
// in the browser's IndexedDB and read back before the game starts; saves are
// copied there as they happen and again when the page is hidden or closed.
// Under node (the autopilot's runs) nothing is kept.

var haulerInPage = typeof document !== 'undefined' && typeof indexedDB !== 'undefined';

// requested: saves the game made; durable: the saves a finished copy covers.
var haulerSaves = { requested: 0, durable: 0, failed: 0, running: false, again: false, lastError: '' };

function haulerCopyToStorage() {
  if (!haulerInPage) return;
  if (haulerSaves.running) {
    haulerSaves.again = true;
    return;
  }
  haulerSaves.running = true;
  var covers = haulerSaves.requested;
  FS.syncfs(false, function (err) {
    haulerSaves.running = false;
    if (err) {
      haulerSaves.failed++;
      haulerSaves.lastError = String(err);
      console.warn('hauler: the saves could not be kept in the browser: ' + err);
    } else {
      haulerSaves.durable = Math.max(haulerSaves.durable, covers);
    }
    if (haulerSaves.again) {
      haulerSaves.again = false;
      haulerCopyToStorage();
    }
  });
}

Module.haulerSyncSaves = function () {
  haulerSaves.requested++;
  haulerCopyToStorage();
};

Module.haulerFirstFrame = function () {
  Module.firstFrameMs = performance.now();
};

if (!Module.preRun) Module.preRun = [];
else if (typeof Module.preRun === 'function') Module.preRun = [Module.preRun];
Module.preRun.push(function () {
  if (!haulerInPage) return;
  FS.mkdir('/data');
  FS.mount(IDBFS, {}, '/data');
  addRunDependency('hauler-saves');
  FS.syncfs(true, function (err) {
    if (err) console.warn('hauler: the saves kept in the browser could not be read: ' + err);
    removeRunDependency('hauler-saves');
  });
  document.addEventListener('visibilitychange', function () {
    if (document.visibilityState === 'hidden') haulerCopyToStorage();
  });
  window.addEventListener('pagehide', haulerCopyToStorage);
});

// The page's read-only view of the game for tests and tools.
Module.haulerState = function () {
  if (!runtimeInitialized) return null;
  var state = JSON.parse(UTF8ToString(Module._hauler_state()));
  state.saves = { requested: haulerSaves.requested, durable: haulerSaves.durable, failed: haulerSaves.failed };
  state.firstFrameMs = Module.firstFrameMs === undefined ? null : Module.firstFrameMs;
  state.dataFiles = haulerInPage ? FS.readdir('/data').filter(function (n) { return n !== '.' && n !== '..'; }) : [];
  return state;
};
