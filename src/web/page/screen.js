// The picture as large as the page allows. Where twice the game's size or
// more fits, the canvas is enlarged by the largest whole factor, each game
// pixel a square of screen pixels. Where less fits (a phone), the picture
// fills the room with sharp scaling: the game's pixels are copied, each as
// a square, onto a second canvas at the whole factor just above, and the
// browser smooths that down to the size that fits. The game's canvas then
// lies unseen over that picture and still takes the pointer. On a phone the
// page's own texts take no room, the first touch also asks for full screen,
// and a phone held upright shows a quiet hint to turn it.
'use strict';

(function() {
  var Width = 320;
  var Height = 240;
  var canvas = document.getElementById('screen');
  var stage = document.getElementById('stage');
  var sharp = document.getElementById('sharp');
  var hint = document.getElementById('turn');
  var sharpContext = null;
  // The whole factor of the sharp canvas; 0 while the game's canvas shows.
  var factor = 0;

  // The room the page's visible texts leave.
  function room() {
    var w = window.innerWidth;
    var h = window.innerHeight;
    if (document.fullscreenElement) return [w, h];
    var children = document.body.children;
    for (var i = 0; i < children.length; i++) {
      var e = children[i];
      if (e === stage || e.tagName == 'SCRIPT') continue;
      var style = getComputedStyle(e);
      if (style.display == 'none' || style.position == 'absolute' || style.position == 'fixed') continue;
      h -= e.getBoundingClientRect().height + parseFloat(style.marginTop) + parseFloat(style.marginBottom);
    }
    return [w, Math.max(h, 1)];
  }

  function copy(x, y, w, h) {
    if (!factor) return;
    sharpContext.drawImage(canvas, x, y, w, h, x * factor, y * factor, w * factor, h * factor);
  }

  function fit() {
    var touch = window.matchMedia && window.matchMedia('(pointer: coarse)').matches;
    if (hint) hint.hidden = !(touch && window.innerHeight > window.innerWidth);
    var r = room();
    var scale = Math.min(r[0] / Width, r[1] / Height);
    var whole = scale >= 2;
    if (whole) scale = Math.floor(scale);
    var cssW = Math.floor(Width * scale) + 'px';
    var cssH = Math.floor(Height * scale) + 'px';
    canvas.style.width = cssW;
    canvas.style.height = cssH;
    var wanted = whole ? 0 : Math.max(1, Math.ceil(scale * (window.devicePixelRatio || 1)));
    if (wanted != factor) {
      factor = wanted;
      sharp.hidden = !factor;
      canvas.classList.toggle('over', !!factor);
      if (factor) {
        sharp.width = Width * factor;
        sharp.height = Height * factor;
        sharpContext = sharp.getContext('2d');
        sharpContext.imageSmoothingEnabled = false;
        copy(0, 0, Width, Height);
      }
    }
    sharp.style.width = cssW;
    sharp.style.height = cssH;
  }

  // The touch that starts the game also asks for full screen and the
  // landscape view (a later one would move the picture under the finger).
  function fillScreen(e) {
    if (Module.pageStarted) {
      document.removeEventListener('pointerdown', fillScreen, true);
      return;
    }
    if (e.pointerType != 'touch') return;
    document.removeEventListener('pointerdown', fillScreen, true);
    if (document.fullscreenElement || !stage.requestFullscreen) return;
    stage.requestFullscreen().then(function() {
      if (screen.orientation && screen.orientation.lock) return screen.orientation.lock('landscape');
    }).catch(function() {});
  }

  Module.onPresent = copy;
  Module.pictureFactor = function() { return factor; };
  document.addEventListener('pointerdown', fillScreen, true);
  window.addEventListener('resize', fit);
  document.addEventListener('fullscreenchange', fit);
  fit();
})();
