// Runs inside the game's module: the page as an installed app. Once the
// archive has downloaded, a service worker (sw.js) keeps every file of this
// build for playing offline. A newer build found while the game runs only
// shows a notice; it takes over at the next start, before the game begins,
// so a level in progress never changes version. The first saved game asks
// the browser to keep the page's storage.
(function() {
  var TakeOverWaitMs = 3000;
  var GameSavedKey = 'rainbowdrops.gameSaved';
  var workers = 'serviceWorker' in navigator ? navigator.serviceWorker : null;
  // The registration as it stood when the page opened (null without one).
  var registered = workers ? workers.getRegistration().catch(function() { return null; }) : Promise.resolve(null);

  function showNotice(text) {
    var notice = document.getElementById('update');
    if (!notice) {
      notice = document.createElement('div');
      notice.id = 'update';
      notice.setAttribute('role', 'status');
      notice.style.cssText = 'position:fixed;left:50%;bottom:8px;transform:translateX(-50%);z-index:10;' +
        'padding:4px 12px;border-radius:4px;background:rgba(20,24,34,0.85);color:#e8ecf4;' +
        'font:13px/1.4 sans-serif;pointer-events:none;';
      document.body.appendChild(notice);
    }
    notice.textContent = text;
  }

  function noticeNewVersion() {
    showNotice('A new version is ready: it starts the next time the game opens.');
  }

  // Installed beside the worker that serves this page: a new version.
  function watchWorker(worker) {
    worker.addEventListener('statechange', function() {
      if (worker.state == 'installed' && workers.controller) noticeNewVersion();
    });
  }

  function watchForUpdates(registration) {
    if (!registration) return;
    if (registration.waiting && workers.controller) noticeNewVersion();
    else if (registration.installing) watchWorker(registration.installing);
    registration.addEventListener('updatefound', function() {
      if (registration.installing) watchWorker(registration.installing);
    });
  }

  // A page served by the worker already has it (the browser looks for a
  // newer one at each visit, and offline there is none to find).
  function register() {
    if (!workers || Module['pageWorkerRegistered']) return;
    Module['pageWorkerRegistered'] = true;
    var registration = workers.controller ? workers.getRegistration() : workers.register('sw.js');
    registration.then(watchForUpdates).catch(function(error) {
      console.warn('The page cannot be kept for playing offline: ' + error);
    });
  }

  // A newer build waiting from an earlier visit takes over before the game
  // starts; the page then opens again with it. Should it not take over in
  // time, this version plays.
  function takeWaitingVersion(registration, start) {
    if (!registration || !registration.waiting || !workers.controller) return start();
    var late = setTimeout(start, TakeOverWaitMs);
    workers.addEventListener('controllerchange', function() {
      clearTimeout(late);
      location.reload();
    });
    registration.waiting.postMessage('take-over');
  }

  Module['preRun'] = Module['preRun'] || [];
  Module['preRun'].push(function() {
    addRunDependency('page-version');
    var started = false;
    var start = function() {
      if (started) return;
      started = true;
      removeRunDependency('page-version');
    };
    registered.then(function(registration) { takeWaitingVersion(registration, start); });
  });

  var loaded = Module['onArchiveLoaded'];
  Module['onArchiveLoaded'] = function() {
    if (loaded) loaded();
    register();
  };

  function keepStorage() {
    if (Module['pageStorageAsked'] || !navigator.storage || !navigator.storage.persist) return;
    Module['pageStorageAsked'] = true;
    navigator.storage.persisted().then(function(kept) {
      return kept || navigator.storage.persist();
    }).then(function(kept) {
      console.log(kept ? 'The browser keeps the saved game.' :
        'The browser may clear the saved game when it runs short of space.');
    }).catch(function() {});
  }

  function note(key, value) {
    try {
      if (value === undefined) return localStorage.getItem(key);
      localStorage.setItem(key, value);
    } catch (e) {}
    return null;
  }

  var saved = Module['onGameSaved'];
  Module['onGameSaved'] = function() {
    if (saved) saved();
    note(GameSavedKey, '1');
    keepStorage();
  };
  // A game is mostly saved as the page goes, too late for the answer: the
  // next visit asks again until the browser keeps the storage.
  if (note(GameSavedKey)) keepStorage();
})();
