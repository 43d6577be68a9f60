// Runs inside the game's module before main: the save folder /data is kept
// in the browser's IndexedDB and read back before the game starts; saves are
// copied there as they happen and again when the page is hidden or closed.
// Under node (the autopilot's runs) nothing is kept.
//
// Each environment's content comes in a package of its own (haulerPackageFiles,
// made by the build, names their files), fetched when the game first needs a
// file of it. Under node every package is read before main.

var haulerInPage = typeof document !== 'undefined' && typeof indexedDB !== 'undefined';

// requested: saves the game made; durable: the saves a finished copy covers.
// hiddenFlushes: copies started because the page was hidden or closed.
var haulerSaves = { requested: 0, durable: 0, failed: 0, hiddenFlushes: 0, running: false, again: false, lastError: '' };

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

// name -> { state: 'loading' | 'ready' | 'failed', loaded, total, error, failedAt }
var haulerPackages = {};
var kHaulerRetryMs = 3000;  // a failed package is fetched again after this pause

function haulerPackageHolding(path) {
  for (var name in haulerPackageFiles) if (haulerPackageFiles[name].indexOf(path) >= 0) return name;
  return null;
}

function haulerUnpack(name, metadata, data) {
  if (data.byteLength !== metadata.remote_package_size)
    throw new Error('content-' + name + '.data has ' + data.byteLength + ' bytes, its table says ' + metadata.remote_package_size);
  metadata.files.forEach(function (f) {
    FS.mkdirTree(f.filename.substring(0, f.filename.lastIndexOf('/')));
    FS.writeFile(f.filename, new Uint8Array(data, f.start, f.end - f.start));
  });
}

function haulerFetchBytes(url, onProgress) {
  return new Promise(function (resolve, reject) {
    var xhr = new XMLHttpRequest();
    xhr.open('GET', url);
    xhr.responseType = 'arraybuffer';
    xhr.onprogress = function (e) { if (onProgress) onProgress(e.loaded, e.lengthComputable ? e.total : 0); };
    xhr.onload = function () {
      if (xhr.status === 200) resolve(xhr.response);
      else reject(new Error(url + ': HTTP ' + xhr.status));
    };
    xhr.onerror = function () { reject(new Error(url + ': the download failed')); };
    xhr.send();
  });
}

function haulerShowProgress(text) {
  if (Module.haulerProgress) Module.haulerProgress(text);
}

// Starts fetching a package; `done` (optional) is called when it is ready or has failed.
function haulerFetchPackage(name, done) {
  var p = { state: 'loading', loaded: 0, total: 0, error: '', failedAt: 0 };
  haulerPackages[name] = p;
  var base = 'content-' + name;
  var progress = function (loaded, total) {
    p.loaded = loaded;
    p.total = total;
    haulerShowProgress('Loading the ' + name + (total ? ' ' + Math.floor(100 * loaded / total) + '%' : '') + '…');
  };
  progress(0, 0);
  Promise.all([haulerFetchBytes(base + '.json'), haulerFetchBytes(base + '.data', progress)])
    .then(function (got) {
      haulerUnpack(name, JSON.parse(new TextDecoder().decode(got[0])), got[1]);
      p.state = 'ready';
      haulerShowProgress('');
    })
    .catch(function (err) {
      p.state = 'failed';
      p.error = String(err);
      p.failedAt = performance.now();
      console.warn('hauler: the ' + name + ' content could not be loaded: ' + err);
      haulerShowProgress('The ' + name + ' could not be loaded; trying again…');
    })
    .then(function () { if (done) done(); });
}

// Whether the content file is at hand (1) or still to come (0); asking for
// a file of a package not yet here starts fetching it.
Module.haulerContentReady = function (path) {
  var name = haulerPackageHolding(path);
  if (name === null) return 1;
  var p = haulerPackages[name];
  if (!p || (p.state === 'failed' && performance.now() - p.failedAt > kHaulerRetryMs)) haulerFetchPackage(name);
  return haulerPackages[name].state === 'ready' ? 1 : 0;
};

// The packages a page's start-up options need before main: the autopilot's
// environments (?autoplay=city:0), every package for a scene given by name.
function haulerPackagesForArguments(args) {
  var all = Object.keys(haulerPackageFiles), wanted = [];
  for (var i = 0; i + 1 < args.length; ++i) {
    if (args[i] === '--scene') return all;
    if (args[i] !== '--autoplay') continue;
    if (args[i + 1] === 'all') return all;
    var env = args[i + 1].split(':')[0];
    if (all.indexOf(env) >= 0 && wanted.indexOf(env) < 0) wanted.push(env);
  }
  return wanted;
}

function haulerReadPackagesFromDisk() {
  var fs = require('fs'), path = require('path');
  Object.keys(haulerPackageFiles).forEach(function (name) {
    var base = path.join(__dirname, 'content-' + name);
    var data = fs.readFileSync(base + '.data');
    var bytes = data.buffer.slice(data.byteOffset, data.byteOffset + data.byteLength);
    haulerUnpack(name, JSON.parse(fs.readFileSync(base + '.json', 'utf8')), bytes);
    haulerPackages[name] = { state: 'ready', loaded: bytes.byteLength, total: bytes.byteLength, error: '', failedAt: 0 };
  });
}

Module.haulerFirstFrame = function () {
  Module.firstFrameMs = performance.now();
};

if (!Module.preRun) Module.preRun = [];
else if (typeof Module.preRun === 'function') Module.preRun = [Module.preRun];
Module.preRun.push(function () {
  if (!haulerInPage) {
    if (typeof process === 'object' && typeof require === 'function') haulerReadPackagesFromDisk();
    return;
  }
  haulerPackagesForArguments(Module.arguments || []).forEach(function (name) {
    addRunDependency('hauler-package-' + name);
    haulerFetchPackage(name, function () { removeRunDependency('hauler-package-' + name); });
  });
  FS.mkdir('/data');
  FS.mount(IDBFS, {}, '/data');
  addRunDependency('hauler-saves');
  FS.syncfs(true, function (err) {
    if (err) console.warn('hauler: the saves kept in the browser could not be read: ' + err);
    removeRunDependency('hauler-saves');
  });
  var flushHidden = function () {
    haulerSaves.hiddenFlushes++;
    haulerCopyToStorage();
  };
  document.addEventListener('visibilitychange', function () {
    if (document.visibilityState === 'hidden') flushHidden();
  });
  window.addEventListener('pagehide', flushHidden);
});

// The page's read-only view of the game for tests and tools.
Module.haulerState = function () {
  if (!runtimeInitialized) return null;
  var state = JSON.parse(UTF8ToString(Module._hauler_state()));
  state.saves = { requested: haulerSaves.requested, durable: haulerSaves.durable, failed: haulerSaves.failed,
                  hiddenFlushes: haulerSaves.hiddenFlushes };
  state.packages = {};
  Object.keys(haulerPackageFiles).forEach(function (name) {
    var p = haulerPackages[name];
    state.packages[name] = p ? { state: p.state, loaded: p.loaded, error: p.error } : { state: 'absent' };
  });
  var sdl = Module.SDL2;
  state.audio = sdl && sdl.audioContext ? sdl.audioContext.state : 'none';
  state.firstFrameMs = Module.firstFrameMs === undefined ? null : Module.firstFrameMs;
  state.dataFiles = haulerInPage ? FS.readdir('/data').filter(function (n) { return n !== '.' && n !== '..'; }) : [];
  return state;
};
