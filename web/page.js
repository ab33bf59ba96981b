// The page side of the browser build, run by broadside.js before the game starts (emcc --pre-js).
// It keeps the profile on IndexedDB, unlocks and pauses sound, hands the game visibility and WebGL
// context changes, lays a text box over a focused text field and gives tests a console hook:
//   Module.broadside('get GameManager.GameManager.money')  ->  '{"ok":true,"value":...}'
(function () {
  'use strict';
  var params = new URLSearchParams(location.search);
  // ?args=--lang%20ar passes a command line, as on the desktop.
  Module.arguments = (params.get('args') || '').split(' ').filter(Boolean);
  Module.canvas = Module.canvas || document.getElementById('canvas');
  var game = 0;              // the BrowserGame, once main has started it
  var dataDir = '/libsdl';   // SDL_GetPrefPath's root in a browser: the profile lives below it

  // ---- the profile on IndexedDB ----
  // The files live in memory and are copied to IndexedDB. SQLite syncs a file at the end of every
  // transaction it acknowledges (synchronous=FULL), and that sync writes the file to IndexedDB in the
  // same moment: the IndexedDB transaction is queued and asked to commit before the game goes on to
  // show the write as done, so a reload right after it finds it. A whole-folder copy (FS.syncfs) then
  // follows for new files and folders; one runs at a time, and writes during it get one more.
  var syncing = false, again = false;
  Module.broadsideSyncs = 0;   // whole-folder copies finished (tests wait on it)
  function sync(reason) {
    if (typeof FS === 'undefined' || !FS.syncfs) return;
    if (syncing) { again = true; return; }
    syncing = true;
    FS.syncfs(false, function (err) {
      syncing = false;
      if (err) console.warn('profile: copy to IndexedDB failed (' + reason + '): ' + err);
      else Module.broadsideSyncs++;
      if (again) { again = false; sync('writes during the last copy'); }
    });
  }
  function writeFileNow(node) {
    var db = IDBFS.dbs[node.mount.mountpoint];
    if (!db) return;   // not open before the first copy ends; that copy takes the file
    try {
      var tx = db.transaction([IDBFS.DB_STORE_NAME], 'readwrite');
      // The record as FS.syncfs keeps it; the contents are copied as they are now.
      tx.objectStore(IDBFS.DB_STORE_NAME).put({ timestamp: new Date(node.timestamp), mode: node.mode,
        contents: MEMFS.getFileDataAsTypedArray(node).slice() }, FS.getPath(node));
      if (tx.commit) tx.commit();
    } catch (e) {
      console.warn('profile: cannot write ' + FS.getPath(node) + ' to IndexedDB: ' + e);
    }
  }
  Module.broadsideSync = sync;

  Module.preRun = (Module.preRun || []).concat([function () {
    ENV.SDL_VIDEODRIVER = 'emscripten';   // the game opens a window only where a display is named
    ENV.BROADSIDE_GLES = '1';             // OpenGL ES 3.0 is WebGL 2
    FS.mkdir(dataDir);
    FS.mount(IDBFS, {}, dataDir);
    var fileOps = MEMFS.ops_table.file.stream;
    fileOps.fsync = function (stream) {
      if (stream.node.mount.type !== IDBFS) return 0;
      // The copy skips files whose time it has already stored; two writes in one millisecond must
      // not look like one.
      stream.node.timestamp = Math.max(Date.now(), stream.node.timestamp + 1);
      writeFileNow(stream.node);
      sync('fsync');
      return 0;
    };
    addRunDependency('profile');
    FS.syncfs(true, function (err) {
      if (err) console.warn('profile: cannot read IndexedDB (' + err + '); starting from what is there');
      removeRunDependency('profile');
    });
    // Asks the browser not to evict the profile under storage pressure (granted or not, it plays on).
    if (navigator.storage && navigator.storage.persist) navigator.storage.persist();
  }]);

  // ---- sound: unlocked by the first touch, silent while hidden ----
  function audioContext() { return Module.SDL2 && Module.SDL2.audioContext; }
  var unlocked = false;
  function unlock() {
    var ctx = audioContext();
    if (!ctx) return;
    if (ctx.state === 'suspended' && !document.hidden) ctx.resume();
    unlocked = true;
  }
  ['touchend', 'mouseup', 'keydown'].forEach(function (type) {
    document.addEventListener(type, unlock, true);
  });

  // ---- a hidden page: the game pauses itself (visibility callback); sound stops, the profile is copied ----
  document.addEventListener('visibilitychange', function () {
    var ctx = audioContext();
    if (document.hidden) {
      if (ctx && ctx.state === 'running') ctx.suspend();
      sync('page hidden');
    } else if (ctx && unlocked) {
      ctx.resume();
    }
  });
  window.addEventListener('pagehide', function () { sync('page closed'); });

  // ---- WebGL context loss: the browser may take the context away; asking keeps it coming back ----
  Module.canvas.addEventListener('webglcontextlost', function (e) {
    e.preventDefault();
    if (game) Module._broadside_web_context(game, 1);
  }, false);
  Module.canvas.addEventListener('webglcontextrestored', function () {
    // Extensions are per context: enable them again before the game remakes its objects.
    if (GL.currentContext) { GL.currentContext.initExtensionsDone = false; GL.initExtensions(GL.currentContext); }
    if (game) Module._broadside_web_context(game, 0);
  }, false);

  // ---- a text box over a focused text field (a phone raises its keyboard only for page elements) ----
  var box = null;
  function textBox() {
    if (box) return box;
    box = document.createElement('input');
    box.type = 'text';
    box.id = 'textbox';
    box.autocomplete = 'off';
    box.setAttribute('autocapitalize', 'off');
    box.style.cssText = 'position:fixed;display:none;box-sizing:border-box;margin:0;padding:0 0.4em;' +
      'border:2px solid #f2c14e;border-radius:6px;background:#fff;color:#000;font:16px sans-serif;z-index:2';
    box.addEventListener('input', function () {
      if (game) Module.ccall('broadside_web_typed', null, ['number', 'string'], [game, box.value]);
    });
    box.addEventListener('keydown', function (e) {
      e.stopPropagation();   // keys belong to the box, not to the game's keyboard handling
      if (e.key === 'Enter') { e.preventDefault(); box.blur(); }
    });
    box.addEventListener('blur', function () {
      if (game && box.style.display !== 'none') Module._broadside_web_typing_done(game);
    });
    document.body.appendChild(box);
    return box;
  }
  Module.broadsideShowTextBox = function (x, y, w, h, text, limit) {
    var b = textBox(), c = Module.canvas, r = c.getBoundingClientRect();
    var sx = r.width / c.width, sy = r.height / c.height;   // canvas pixels to CSS pixels
    b.style.left = (r.left + x * sx) + 'px';
    b.style.top = (r.top + y * sy) + 'px';
    b.style.width = Math.max(w * sx, 80) + 'px';
    b.style.height = Math.max(h * sy, 32) + 'px';
    b.maxLength = limit > 0 ? limit : 524288;
    b.value = text;
    b.style.display = 'block';
    b.focus();
  };
  Module.broadsideHideTextBox = function () {
    if (!box) return;
    box.style.display = 'none';
    box.blur();
  };

  // ---- start ----
  Module.broadsideStarted = function (ptr) {
    game = ptr;
    console.log('broadside: started');
  };
  // The console hook: one command line in, its JSON answer out (as `broadside --headless --console`).
  Module.broadside = function (line) {
    if (!game) return '{"ok":false,"error":"the game has not started"}';
    return Module.ccall('broadside_web_command', 'string', ['number', 'string'], [game, line]);
  };
  // Where an interface object is, in CSS pixels: {"x":..,"y":..,"w":..,"h":..}, or {} when not shown.
  Module.broadsideWhere = function (name) {
    if (!game) return {};
    return JSON.parse(Module.ccall('broadside_web_where', 'string', ['number', 'string'], [game, name]));
  };
  Module.print = Module.print || function (t) { console.log(t); };
  Module.printErr = Module.printErr || function (t) { console.warn(t); };
})();
