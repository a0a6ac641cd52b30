// The page's life around the running game. Hidden, the page pauses the game
// and its sound, saves the game as the player sees it and stops the loop;
// everything stays in memory, and showing the page again goes on from the
// same frame. Frozen or left, the page saves the game the same way; only a
// game in the middle of its turn is then finished hidden, as a quit does,
// and a page that comes back after that starts again from the saved game.
// While the game runs in a shown page the screen is kept awake.
'use strict';

(function() {
  var ActiveEvent = 1, InputFocus = 2, Active = 4;
  var wakeLock = null;

  function wakeLoop() {
    if (Module.pageWake) Module.pageWake();
  }

  // True when the game as the player sees it is in the browser's storage.
  function saveGame() {
    if (!Module._page_save_game || Module.pageEnded) return true;
    return Module._page_save_game() != 0;
  }

  function keepAwake() {
    if (wakeLock || !navigator.wakeLock || !Module.pageStarted || Module.pageEnded || document.hidden) return;
    wakeLock = navigator.wakeLock.request('screen');
    wakeLock.then(function(lock) {
      lock.addEventListener('release', function() { wakeLock = null; });
    }, function() { wakeLock = null; });
  }

  function hide() {
    if (Module.pageHidden) return;
    Module.pageHidden = true;
    Module.pageEvents.push([ActiveEvent, 0, InputFocus | Active]);
    if (Module.pageAudioHold) Module.pageAudioHold(true);
    saveGame();
    // The loop takes the pause, draws it and then waits for the page.
    wakeLoop();
  }

  function show() {
    if (Module.pageEnded && Module.pageLeaving) {
      location.reload();
      return;
    }
    if (!Module.pageHidden) return;
    Module.pageHidden = false;
    Module.pageEvents.push([ActiveEvent, 1, Active]);
    if (Module.pageStarted && Module.pageAudioHold) Module.pageAudioHold(false);
    keepAwake();
    wakeLoop();
  }

  // Frozen or left: a game caught in the middle of its turn finishes it
  // hidden and ends.
  function leave() {
    if (saveGame() || !Module._page_finish_game || Module.pageEnded) return;
    Module.pageLeaving = true;
    Module.pageEvents.push([ActiveEvent, 0, InputFocus | Active]);
    Module._page_finish_game();
    wakeLoop();
  }

  document.addEventListener('visibilitychange', function() {
    if (document.visibilityState == 'hidden') hide();
    else show();
  });
  document.addEventListener('freeze', leave);
  window.addEventListener('pagehide', function() {
    hide();
    leave();
  });
  window.addEventListener('pageshow', function(e) {
    if (e.persisted) show();
  });

  // Some mobile browsers let sound start only at the end of a touch.
  window.addEventListener('touchend', function() {
    if (Module.pageStarted && Module.pageUnlockAudio) Module.pageUnlockAudio();
  });
  document.addEventListener('pointerdown', keepAwake);
  Module.pageKeepAwake = keepAwake;
})();
