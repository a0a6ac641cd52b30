// Runs inside the game's module: the game's archive downloads beside the
// module rather than packed into it, and the game starts as soon as the
// archive's table has arrived. The archive lays its files out in the order
// the game first reads them, so the intro's pictures come first and the
// level backgrounds and music last; a read of a file that has not arrived
// yet waits for it (page_archive_pending).
(function() {
  var Path = '/game/share/games/rainbowdrops';
  var HeaderSize = 12;
  // The archive's length, written in when the page is built.
  var size = @RD_WEB_DATA_SIZE@;
  var bytes = new Uint8Array(size);
  var state = { arrived: 0, size: size, failed: false, tableWaiting: false };

  function storedTableBytes() {
    return (bytes[8] | bytes[9] << 8 | bytes[10] << 16 | bytes[11] << 24) >>> 0;
  }

  function tableArrived() {
    return state.arrived >= HeaderSize && state.arrived >= HeaderSize + storedTableBytes();
  }

  function settle() {
    if (state.tableWaiting && (state.failed || tableArrived())) {
      state.tableWaiting = false;
      removeRunDependency('archive-table');
    }
  }

  function fail(why) {
    state.failed = true;
    console.warn('The game\'s data could not be loaded: ' + why);
    settle();
  }

  function take(part) {
    var room = Math.min(part.length, size - state.arrived);
    bytes.set(room < part.length ? part.subarray(0, room) : part, state.arrived);
    state.arrived += room;
    settle();
  }

  function download() {
    return fetch('rainbowdrops.data').then(function(response) {
      if (!response.ok) throw new Error('HTTP status ' + response.status);
      var reader = response.body.getReader();
      var pump = function() {
        return reader.read().then(function(part) {
          if (!part.done) {
            take(part.value);
            return pump();
          }
          if (state.arrived != size) fail('it ended after ' + state.arrived + ' of ' + size + ' bytes');
          else if (Module['onArchiveLoaded']) Module['onArchiveLoaded']();
        });
      };
      return pump();
    }).catch(function(error) {
      fail(error && error.message ? error.message : String(error));
    });
  }

  // Started with the module, beside the download of its code.
  download();

  Module['preRun'] = Module['preRun'] || [];
  Module['preRun'].push(function() {
    FS.mkdirTree(Path);
    // The file is the download's own buffer: what arrives is in it at once.
    FS.writeFile(Path + '/data.dat', bytes, { canOwn: true });
    if (!state.failed && !tableArrived()) {
      state.tableWaiting = true;
      addRunDependency('archive-table');
    }
  });
  Module['pageArchive'] = state;
})();
