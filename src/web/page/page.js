// The page around the game: the player's pointer, touch and keys turned
// into the game's events (positions in game pixels, keys as the game's key
// symbols), focus changes, the first click that lets the sound start, and
// the game's end. The picture's size is screen.js's, the page's hiding and
// leaving life.js's.
'use strict';

var Module = (function() {
  var Width = 320;
  var Height = 240;
  var canvas = document.getElementById('screen');
  var stage = document.getElementById('stage');
  var notice = document.getElementById('notice');
  var events = [];

  // Event kinds and values of SDL 1.2, as the game reads them.
  var ActiveEvent = 1, KeyDown = 2, KeyUp = 3, Motion = 4, ButtonDown = 5, ButtonUp = 6;
  var InputFocus = 2;
  var LeftShift = 0x1, LeftCtrl = 0x40, LeftAlt = 0x100;
  var keys = {
    Backspace: 8, Tab: 9, Enter: 13, Pause: 19, Escape: 27, Space: 32, Quote: 39, Comma: 44, Minus: 45,
    Period: 46, Slash: 47, Semicolon: 59, Equal: 61, BracketLeft: 91, Backslash: 92, BracketRight: 93,
    Backquote: 96, Delete: 127, NumpadDecimal: 266, NumpadDivide: 267, NumpadMultiply: 268,
    NumpadSubtract: 269, NumpadAdd: 270, NumpadEnter: 271, ArrowUp: 273, ArrowDown: 274, ArrowRight: 275,
    ArrowLeft: 276, Insert: 277, Home: 278, End: 279, PageUp: 280, PageDown: 281, ShiftRight: 303,
    ShiftLeft: 304, ControlRight: 305, ControlLeft: 306, AltRight: 307, AltLeft: 308
  };
  for (var d = 0; d <= 9; d++) {
    keys['Digit' + d] = 48 + d;
    keys['Numpad' + d] = 256 + d;
  }
  for (var c = 0; c < 26; c++) keys['Key' + String.fromCharCode(65 + c)] = 97 + c;
  for (var f = 1; f <= 15; f++) keys['F' + f] = 281 + f;
  // Keys the browser would otherwise act on.
  var gameKeys = { Space: 1, Enter: 1, NumpadEnter: 1, Escape: 1, Tab: 1, Backspace: 1, F1: 1, F4: 1,
    ArrowUp: 1, ArrowDown: 1, ArrowLeft: 1, ArrowRight: 1 };

  var started = false;
  var ended = false;

  function gamePoint(e) {
    var r = canvas.getBoundingClientRect();
    var x = Math.floor((e.clientX - r.left) * Width / r.width);
    var y = Math.floor((e.clientY - r.top) * Height / r.height);
    return [Math.min(Math.max(x, 0), Width - 1), Math.min(Math.max(y, 0), Height - 1)];
  }

  // A press or a key wakes a loop that rests while nothing moves.
  function push(event) {
    events.push(event);
    if (Module.pageWake && event[0] != Motion) Module.pageWake();
  }

  function modifiers(e) {
    return (e.shiftKey ? LeftShift : 0) | (e.ctrlKey ? LeftCtrl : 0) | (e.altKey ? LeftAlt : 0);
  }

  // The first click or key lets the page start its sound; it is not passed on.
  function start() {
    if (started) return false;
    started = true;
    Module.pageStarted = true;
    notice.hidden = true;
    if (Module.pageUnlockAudio) Module.pageUnlockAudio();
    return true;
  }

  function showEnd(text) {
    notice.textContent = text;
    notice.hidden = false;
    notice.onclick = function() { location.reload(); };
  }

  canvas.addEventListener('pointerdown', function(e) {
    e.preventDefault();
    if (start() || ended) return;
    if (canvas.setPointerCapture) canvas.setPointerCapture(e.pointerId);
    var p = gamePoint(e);
    var button = e.button == 2 ? 3 : e.button == 1 ? 2 : 1;
    events.push([Motion, p[0], p[1]]);
    push([ButtonDown, button, p[0], p[1]]);
  });
  canvas.addEventListener('pointermove', function(e) {
    if (!started || ended) return;
    var p = gamePoint(e);
    events.push([Motion, p[0], p[1]]);
  });
  canvas.addEventListener('pointerup', function(e) {
    if (!started || ended) return;
    var p = gamePoint(e);
    var button = e.button == 2 ? 3 : e.button == 1 ? 2 : 1;
    push([ButtonUp, button, p[0], p[1]]);
  });
  canvas.addEventListener('contextmenu', function(e) { e.preventDefault(); });
  canvas.addEventListener('wheel', function(e) {
    e.preventDefault();
    var p = gamePoint(e);
    var button = e.deltaY < 0 ? 4 : 5;
    events.push([ButtonDown, button, p[0], p[1]]);
    push([ButtonUp, button, p[0], p[1]]);
  }, { passive: false });
  notice.addEventListener('pointerdown', function(e) {
    e.preventDefault();
    start();
  });

  window.addEventListener('keydown', function(e) {
    var key = keys[e.code];
    if (key === undefined) return;
    if (gameKeys[e.code]) e.preventDefault();
    if (start() || ended || e.repeat) return;
    push([KeyDown, key, modifiers(e)]);
  });
  window.addEventListener('keyup', function(e) {
    var key = keys[e.code];
    if (key === undefined || !started || ended) return;
    push([KeyUp, key, modifiers(e)]);
  });

  window.addEventListener('blur', function() { events.push([ActiveEvent, 0, InputFocus]); });
  window.addEventListener('focus', function() { events.push([ActiveEvent, 1, InputFocus]); });
  document.getElementById('fullscreen').addEventListener('click', function() {
    Module.toggleFullscreen();
  });

  return {
    canvas: canvas,
    pageEvents: events,
    // With "?steps" in the address the game's clock moves only by the
    // ticks granted here (tests that compare frames with the desktop's).
    pageSteps: /[?&]steps\b/.test(location.search) ? 0 : undefined,
    print: function(text) { console.log(text); },
    printErr: function(text) { console.log(text); },
    toggleFullscreen: function() {
      if (document.fullscreenElement) document.exitFullscreen();
      else if (stage.requestFullscreen) stage.requestFullscreen().catch(function() {});
    },
    onFrame: function() {
      if (!Module.firstFrameTime) Module.firstFrameTime = performance.now();
    },
    onGameEnded: function() {
      ended = true;
      Module.pageEnded = true;
      if (Module.pageSync) Module.pageSync();
      if (!Module.pageLeaving) showEnd('Your game is saved. Click to play again');
    }
  };
})();
