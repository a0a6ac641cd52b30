// The browser's side of the game's media layer (src/web/media): the
// canvas, the queue of input events the page script fills, the waits of the
// main loop, the sound through Web Audio and an audio element, and the
// saved files' sync to the browser's storage.
mergeInto(LibraryManager.library, {
  // The player's files live in an IDBFS folder at /save. They are written
  // to the browser's storage in one transaction whose requests all start at
  // once, without the read that IDBFS's own sync makes first: a page being
  // left gets no later turn to finish a sync that waits for a reply.
  $Page__deps: ['$FS', '$IDBFS'],
  $Page: {
    context: null,
    image: null,
    imageAt: 0,
    sync: function() {
      var db = IDBFS.dbs['/save'];
      if (!db) return;
      var mount = FS.lookupPath('/save').node.mount;
      var transaction = db.transaction([IDBFS.DB_STORE_NAME], 'readwrite');
      var store = transaction.objectStore(IDBFS.DB_STORE_NAME);
      transaction.onerror = function(e) {
        e.preventDefault();
        console.warn('Saving to the browser failed: ' + transaction.error);
      };
      if (Module['onSynced']) transaction.oncomplete = function() { Module['onSynced'](); };
      IDBFS.getLocalSet(mount, function(error, local) {
        if (error) return;
        Object.keys(local.entries).forEach(function(path) {
          IDBFS.loadLocalEntry(path, function(error, entry) {
            if (!error) IDBFS.storeRemoteEntry(store, path, entry, function() {});
          });
        });
      });
      if (transaction.commit) transaction.commit();
    },
  },
  $Page__postset: "Module['pageSync'] = function() { Page.sync(); };",

  page_present__deps: ['$Page'],
  page_present: function(rgba, x, y, w, h) {
    var canvas = Module['canvas'];
    if (!canvas) return;
    if (!Page.context) Page.context = canvas.getContext('2d');
    // One view of the game's pixels, made again only when the memory grew.
    if (!Page.image || Page.image.data.buffer !== HEAPU8.buffer || Page.imageAt != rgba) {
      Page.image = new ImageData(new Uint8ClampedArray(HEAPU8.buffer, rgba, 320 * 240 * 4), 320, 240);
      Page.imageAt = rgba;
    }
    Page.context.putImageData(Page.image, 0, 0, x, y, w, h);
    if (Module['onPresent']) Module['onPresent'](x, y, w, h);
    if (Module['onFrame']) Module['onFrame']();
  },

  // Writes the next queued page event as five ints; 0 when there is none.
  page_next_event: function(fields) {
    var queue = Module['pageEvents'];
    if (!queue || !queue.length) return 0;
    var e = queue.shift();
    for (var i = 0; i < 5; i++) HEAP32[(fields >> 2) + i] = e[i] | 0;
    return 1;
  },

  page_now: function() {
    return performance.now();
  },

  // The loop's wait: a yield to the browser that the page may cut short
  // (Module.pageWake) to finish the game at once. While the page is hidden
  // (Module.pageHidden) the wait lasts until the page wakes it.
  page_sleep__deps: ['$Asyncify'],
  page_sleep: function(ms) {
    Asyncify.handleSleep(function(wakeUp) {
      var woken = false;
      var timer = null;
      var wake = function() {
        if (woken) return;
        woken = true;
        if (timer !== null) clearTimeout(timer);
        Module['pageWake'] = null;
        wakeUp();
      };
      if (!Module['pageHidden']) timer = setTimeout(wake, ms);
      Module['pageWake'] = wake;
    });
  },

  page_files_saved__deps: ['$Page'],
  page_files_saved: function(game) {
    Page.sync();
    if (game && Module['onGameSaved']) Module['onGameSaved']();
  },

  // 1 while the archive's bytes up to end are still on their way (the
  // archive's download, archive.js); 0 once they are there, or once the
  // download has failed and they never will be.
  page_archive_pending: function(end) {
    var archive = Module['pageArchive'];
    return archive && !archive.failed && archive.arrived < end ? 1 : 0;
  },

  page_game_ended: function() {
    if (Module['onGameEnded']) Module['onGameEnded']();
  },

  page_take_step: function() {
    if (Module['pageSteps'] === undefined) return -1;
    Module['pageIdle'] = Module['pageSteps'] <= 0;
    if (Module['pageIdle']) return 0;
    Module['pageSteps']--;
    Module['pageTicks'] = (Module['pageTicks'] || 0) + 1;
    return 1;
  },

  page_fullscreen: function() {
    if (Module['toggleFullscreen']) Module['toggleFullscreen']();
  },

  $PageAudio: {
    context: null,
    // Every effect goes through this limiter on its way out.
    mix: null,
    buffers: {},
    channels: [],
    tracks: {},
    nextTrack: 1,
    current: 0,
    playing: false,
    paused: false,
    // The page is hidden: no music plays, whatever the game asks.
    hidden: false,
    volume: 1,
    element: function(id) {
      var track = PageAudio.tracks[id];
      return track ? track.element : null;
    },
    // The context rests (suspended) once no effect has sounded for a while,
    // so that the browser's audio process mixes no silence; an effect wakes
    // it.
    restTimer: null,
    resting: false,
    rest: function() {
      if (PageAudio.restTimer) clearTimeout(PageAudio.restTimer);
      PageAudio.restTimer = setTimeout(function() {
        PageAudio.restTimer = null;
        var busy = PageAudio.channels.some(function(c) { return !!c; });
        if (busy || !PageAudio.context || PageAudio.context.state != 'running') return;
        PageAudio.resting = true;
        var done = PageAudio.context.suspend();
        if (done && done.catch) done.catch(function() {});
      }, 2000);
    },
    wake: function() {
      if (!PageAudio.resting || PageAudio.hidden) return;
      PageAudio.resting = false;
      var done = PageAudio.context.resume();
      if (done && done.catch) done.catch(function() {});
    },
    start: function() {
      var e = PageAudio.element(PageAudio.current);
      if (!e || !PageAudio.context || PageAudio.paused || PageAudio.hidden) return;
      var played = e.play();
      if (played && played.catch) played.catch(function() {});
    },
  },
  $PageAudio__postset: "Module['pageUnlockAudio'] = function() {" +
    " if (PageAudio.context) { if (PageAudio.context.state != 'running' && !PageAudio.resting)" +
    " PageAudio.context.resume();" +
    " if (PageAudio.playing) PageAudio.start(); return; }" +
    " var Context = window.AudioContext || window.webkitAudioContext;" +
    " if (!Context) return;" +
    " PageAudio.context = new Context();" +
    " var limiter = PageAudio.context.createDynamicsCompressor();" +
    " limiter.threshold.value = -1.5; limiter.knee.value = 0; limiter.ratio.value = 20;" +
    " limiter.attack.value = 0.001; limiter.release.value = 0.05;" +
    " limiter.connect(PageAudio.context.destination); PageAudio.mix = limiter;" +
    " if (PageAudio.context.resume) PageAudio.context.resume();" +
    " PageAudio.rest(); if (PageAudio.playing) PageAudio.start(); };" +
    " Module['pageAudioHold'] = function(held) { PageAudio.hidden = held;" +
    " var e = PageAudio.element(PageAudio.current);" +
    " if (held && e) e.pause(); else if (!held && PageAudio.playing) PageAudio.start();" +
    " var c = PageAudio.context; if (!c || (!held && PageAudio.resting)) return;" +
    " var done = held ? c.suspend() : c.resume();" +
    " if (done && done.catch) done.catch(function() {}); };" +
    " Module['pageAudioState'] = function() { var e = PageAudio.element(PageAudio.current);" +
    " return { running: !!PageAudio.context && (PageAudio.context.state == 'running' || PageAudio.resting)," +
    " musicTime: e ? e.currentTime : -1, musicPlaying: !!e && !e.paused }; };",

  // Plays 16-bit samples (frames x channels, interleaved) on a channel.
  page_channel_play__deps: ['$PageAudio'],
  page_channel_play: function(channel, id, samples, frames, channels, rate, volume) {
    var audio = PageAudio.context;
    if (!audio) return;
    PageAudio.wake();
    var buffer = PageAudio.buffers[id];
    if (!buffer) {
      buffer = audio.createBuffer(channels, Math.max(frames, 1), rate);
      for (var c = 0; c < channels; c++) {
        var out = buffer.getChannelData(c);
        for (var i = 0; i < frames; i++) out[i] = HEAP16[(samples >> 1) + i * channels + c] / 32768;
      }
      PageAudio.buffers[id] = buffer;
    }
    var old = PageAudio.channels[channel];
    if (old) {
      old.source.onended = null;
      try { old.source.stop(); } catch (e) {}
    }
    var source = audio.createBufferSource();
    var gain = audio.createGain();
    gain.gain.value = volume / 128;
    source.buffer = buffer;
    source.connect(gain);
    gain.connect(PageAudio.mix || audio.destination);
    var entry = { source: source };
    source.onended = function() {
      if (PageAudio.channels[channel] === entry) PageAudio.channels[channel] = null;
      PageAudio.rest();
    };
    PageAudio.channels[channel] = entry;
    source.start();
  },

  page_channel_playing__deps: ['$PageAudio'],
  page_channel_playing: function(channel) {
    return PageAudio.channels[channel] ? 1 : 0;
  },

  page_channel_halt__deps: ['$PageAudio'],
  page_channel_halt: function(channel) {
    var entry = PageAudio.channels[channel];
    if (!entry) return;
    PageAudio.channels[channel] = null;
    entry.source.onended = null;
    try { entry.source.stop(); } catch (e) {}
  },

  page_chunk_forget__deps: ['$PageAudio'],
  page_chunk_forget: function(id) {
    delete PageAudio.buffers[id];
  },

  page_music_load__deps: ['$PageAudio'],
  page_music_load: function(bytes, length) {
    if (typeof Audio == 'undefined') return 0;
    var data = HEAPU8.slice(bytes, bytes + length);
    var url = URL.createObjectURL(new Blob([data], { type: 'audio/ogg' }));
    var element = new Audio();
    element.preload = 'auto';
    element.src = url;
    var id = PageAudio.nextTrack++;
    element.onended = function() {
      if (PageAudio.current == id) PageAudio.playing = false;
    };
    PageAudio.tracks[id] = { element: element, url: url };
    return id;
  },

  page_music_play__deps: ['$PageAudio'],
  page_music_play: function(id, loop) {
    var e = PageAudio.element(id);
    if (!e) return -1;
    PageAudio.current = id;
    PageAudio.playing = true;
    PageAudio.paused = false;
    e.loop = !!loop;
    e.volume = PageAudio.volume;
    e.currentTime = 0;
    PageAudio.start();
    return 0;
  },

  page_music_halt__deps: ['$PageAudio'],
  page_music_halt: function() {
    var e = PageAudio.element(PageAudio.current);
    if (e) e.pause();
    PageAudio.playing = false;
    PageAudio.paused = false;
  },

  page_music_pause__deps: ['$PageAudio'],
  page_music_pause: function(pause) {
    if (!PageAudio.playing) return;
    var e = PageAudio.element(PageAudio.current);
    PageAudio.paused = !!pause;
    if (!e) return;
    if (pause) e.pause();
    else PageAudio.start();
  },

  page_music_state__deps: ['$PageAudio'],
  page_music_state: function() {
    return (PageAudio.playing ? 1 : 0) | (PageAudio.paused ? 2 : 0);
  },

  page_music_volume__deps: ['$PageAudio'],
  page_music_volume: function(volume) {
    PageAudio.volume = volume / 128;
    var e = PageAudio.element(PageAudio.current);
    if (e) e.volume = PageAudio.volume;
  },

  page_music_free__deps: ['$PageAudio'],
  page_music_free: function(id) {
    var track = PageAudio.tracks[id];
    if (!track) return;
    track.element.pause();
    track.element.removeAttribute('src');
    URL.revokeObjectURL(track.url);
    delete PageAudio.tracks[id];
    if (PageAudio.current == id) {
      PageAudio.current = 0;
      PageAudio.playing = false;
    }
  },
});
