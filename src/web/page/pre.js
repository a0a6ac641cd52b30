// Runs inside the game's module before its entry function: the player's
// files live in the browser's storage, mounted at /save and read back
// before the game starts.
Module['preRun'] = Module['preRun'] || [];
Module['preRun'].push(function() {
  FS.mkdir('/save');
  FS.mount(IDBFS, {}, '/save');
  addRunDependency('saved-files');
  FS.syncfs(true, function(error) {
    if (error) console.warn('The saved game could not be read from the browser: ' + error);
    removeRunDependency('saved-files');
  });
});
