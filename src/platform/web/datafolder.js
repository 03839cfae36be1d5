// The page's data folder: its own writer to IndexedDB, the one tab that owns the data, and the
// audio held while the page is hidden. Runs before the program starts (a --pre-js file).
//
// Writing. The program's files live in the in-memory file system under /data; SQLite commits
// there at once. After every frame (tick) and when the page is hidden or left (flush), the
// files changed since the last copy are put into IndexedDB in ONE readwrite transaction, so
// the browser's storage always holds one whole, committed state of the folder. A copy counts
// as written only at the transaction's `complete`; its `error`/`abort` (a quota refused, the
// storage gone) or a request that throws is a failed write. IndexedDB answers later than the
// program's write returns (the page has one thread), so an outcome reaches the program this
// way:
//   - the write itself returns as soon as SQLite has committed to the in-memory file (it is
//     pending: nothing is known to fail);
//   - the copy's outcome is handed to the preference store (bp_web_storage_result): a failure
//     starts its failing spell exactly as a native write failure does: the notice "Progress
//     can't be saved right now", one log line, and every later write answering false (the
//     protocol's "ok": false) until a copy lands;
//   - what was not copied stays in the in-memory file, and the next copy (at the next change,
//     or when the page is hidden) carries it with the rest; a landed copy ends the spell.
// Nothing is retried while nothing changes, so a full storage is not hammered every frame.
// `blockpuzzle.automationStored(line)` answers a protocol line once the copy its change needs
// has settled: "ok": false when that copy was refused.
//
// One owner. Exactly one tab of the game (per origin) owns the data: the one holding the Web
// Lock LOCK_NAME. A tab that cannot take it shows "The game is open in another tab" with a
// "Play here" button and does not start the program (it has nothing to write). "Play here"
// asks the owner to let go over a BroadcastChannel: the owner ends its game as when quitting
// (saved), writes its last copy, stops writing for good, shows the same screen, and only
// then lets the lock go; the new owner reads the data after that last copy. A tab that let go
// starts again (a reload) when its own "Play here" is pressed. Every copy also carries a
// generation number and is written only while the stored generation is the one this tab
// last read or wrote (checked inside the same transaction), so no tab ever writes a copy
// older than what is stored, whatever the locks do; a tab that finds a newer generation
// stops writing and shows the screen.
(function () {
  var DIR = '/data';
  var DB_NAME = 'blockpuzzle-data';
  var FILES = 'files';  // file name -> its bytes
  var META = 'meta';  // 'owner' -> { generation }
  var LOCK_NAME = 'blockpuzzle-data';
  var OLD_DB = '/data';  // the in-memory file system's own IndexedDB copy, read once if found
  var TAKE_OVER = 'blockpuzzle-take-over';  // session flag: this tab asked to play here
  var NOT_OWNER = 'the game is open in another tab';

  var page = 0;  // the program's page state, once it runs
  var state = 'asking';  // asking | elsewhere | owner | releasing | released
  var letGo = null;  // lets the lock go
  var channel = typeof BroadcastChannel === 'function' ? new BroadcastChannel(LOCK_NAME) : null;

  // Hands a copy's outcome to the program: true landed, false refused, 'gone' the data now
  // belongs to another tab.
  function report(ok, message) {
    if (!page || !Module['_bp_web_storage_result']) return;
    var ptr = allocateUTF8(message || '');
    Module['_bp_web_storage_result'](page, ok === 'gone' ? -1 : ok ? 1 : 0, ptr);
    _free(ptr);
  }
  function describe(e) {
    var name = (e && e.name) || 'Error';
    var text = (e && e.message) || String(e);
    return "the browser's storage refused the write (" + name + (text && text !== name ? ': ' + text : '') + ')';
  }

  // ---- IndexedDB ----------------------------------------------------------------------------
  var dbPromise = null;
  function openDb() {
    if (dbPromise) return dbPromise;
    dbPromise = new Promise(function (resolve, reject) {
      if (typeof indexedDB === 'undefined') throw new Error('this browser has no IndexedDB');
      var req = indexedDB.open(DB_NAME, 1);
      req.onupgradeneeded = function () {
        var db = req.result;
        if (!db.objectStoreNames.contains(FILES)) db.createObjectStore(FILES);
        if (!db.objectStoreNames.contains(META)) db.createObjectStore(META);
      };
      req.onsuccess = function () {
        var db = req.result;
        // Another page asking for a new version: this one closes and opens again when needed.
        db.onversionchange = function () { db.close(); dbPromise = null; };
        db.onclose = function () { dbPromise = null; };
        resolve(db);
      };
      req.onerror = function () { reject(req.error); };
      req.onblocked = function () { reject(new DOMException('the storage is held by an older page', 'InvalidStateError')); };
    });
    dbPromise.catch(function () { dbPromise = null; });
    return dbPromise;
  }

  // Every stored file and the stored generation.
  function readAll() {
    return openDb().then(function (db) {
      return new Promise(function (resolve, reject) {
        var tx = db.transaction([FILES, META], 'readonly');
        var out = { files: [], generation: 0, found: false };
        tx.objectStore(META).get('owner').onsuccess = function (e) {
          if (e.target.result) {
            out.generation = e.target.result.generation | 0;
            out.found = true;
          }
        };
        tx.objectStore(FILES).openCursor().onsuccess = function (e) {
          var c = e.target.result;
          if (!c) return;
          out.files.push([String(c.key), new Uint8Array(c.value)]);
          c.continue();
        };
        tx.oncomplete = function () { resolve(out); };
        tx.onerror = tx.onabort = function () { reject(tx.error); };
      });
    });
  }

  // The copy an earlier build kept (the file system's own IndexedDB format): its top-level
  // files, or none. Opening a database that does not exist would create it; that is undone.
  function readOld() {
    return new Promise(function (resolve) {
      var files = [];
      var req;
      try {
        req = indexedDB.open(OLD_DB);
      } catch (e) {
        resolve(files);
        return;
      }
      req.onupgradeneeded = function () { req.transaction.abort(); };
      req.onerror = function (e) {
        e.preventDefault();
        resolve(files);
      };
      req.onsuccess = function () {
        var db = req.result;
        if (!db.objectStoreNames.contains('FILE_DATA')) {
          db.close();
          resolve(files);
          return;
        }
        var tx = db.transaction(['FILE_DATA'], 'readonly');
        tx.objectStore('FILE_DATA').openCursor().onsuccess = function (e) {
          var c = e.target.result;
          if (!c) return;
          var key = String(c.key);
          var v = c.value;
          if (key.indexOf(DIR + '/') === 0 && key.indexOf('/', DIR.length + 1) < 0 && v && v.contents)
            files.push([key.slice(DIR.length + 1), new Uint8Array(v.contents)]);
          c.continue();
        };
        tx.oncomplete = function () { db.close(); resolve(files); };
        tx.onerror = tx.onabort = function () { db.close(); resolve(files); };
      };
    });
  }

  // ---- the writer ---------------------------------------------------------------------------
  // A file's mark: its timestamp when a copy was taken, and the time the copy was taken. The
  // file changed since when its timestamp differs, or when it was written in the very
  // millisecond of the copy (before or after it: the clock cannot tell).
  function differs(mark, node) { return !mark || node.timestamp !== mark.ts || node.timestamp >= mark.at; }
  function dataDir() {
    try {
      return FS.lookupPath(DIR).node;
    } catch (e) {
      return null;
    }
  }
  function changedSince(marks) {
    var dir = dataDir();
    if (!dir) return false;
    var name;
    for (name in dir.contents) {
      var n = dir.contents[name];
      if (FS.isFile(n.mode) && differs(marks[name], n)) return true;
    }
    for (name in marks)
      if (!(name in dir.contents)) return true;
    return false;
  }
  function bytesOf(node) {
    var c = node.contents;
    if (!c) return new Uint8Array(0);
    return c.subarray ? c.slice(0, node.usedBytes) : Uint8Array.from(c.slice(0, node.usedBytes));
  }

  var storage = {
    generation: 0,  // the generation this tab last read or wrote
    stored: {},  // the marks of what the browser's storage holds
    tried: {},  // the marks of the last copy attempted
    busy: false,
    again: false,
    lastError: '',  // why the last copy failed, or ''
    waiters: [],

    // After every frame: a copy when something changed since the last attempt.
    tick: function () {
      if (!this.busy && (state === 'owner' || state === 'releasing') && changedSince(this.tried)) this.flush();
    },
    // Copies every file that differs from what is stored (also after a failed copy: the page
    // is being hidden or left, or the program asks).
    flush: function () {
      var self = this;
      if (state !== 'owner' && state !== 'releasing') {
        self.settle();
        return;
      }
      if (self.busy) {
        self.again = true;
        return;
      }
      var dir = dataDir();
      if (!dir) return;
      var at = Date.now();
      var snap = {};
      var puts = [];
      var dels = [];
      var name;
      for (name in dir.contents) {
        var n = dir.contents[name];
        if (!FS.isFile(n.mode)) continue;
        snap[name] = { ts: n.timestamp, at: at };
        if (differs(self.stored[name], n)) puts.push([name, bytesOf(n)]);
      }
      for (name in self.stored)
        if (!(name in snap)) dels.push(name);
      self.tried = snap;
      if (!puts.length && !dels.length) {
        self.stored = snap;
        self.settle();
        return;
      }
      self.busy = true;
      write(self.generation, puts, dels).then(function (generation) {
        self.generation = generation;
        self.stored = snap;
        self.lastError = '';
        self.done(true, '');
      }, function (e) {
        if (e && e.name === 'StaleCopy') {
          // Another tab wrote since this one read: this copy is older than what is stored.
          self.lastError = NOT_OWNER;
          self.done('gone', NOT_OWNER);
          lost();
          return;
        }
        self.lastError = describe(e);
        self.done(false, self.lastError);
      });
    },
    done: function (ok, message) {
      this.busy = false;
      report(ok, message);
      if (this.again || changedSince(this.tried)) {
        this.again = false;
        this.flush();
        return;
      }
      this.settle();
    },
    settle: function () {
      if (this.busy) return;
      var w = this.waiters;
      this.waiters = [];
      for (var i = 0; i < w.length; ++i) w[i]();
    },
    // Resolves once no copy is running and nothing changed since the last attempt.
    settled: function () {
      var self = this;
      return new Promise(function (resolve) {
        self.waiters.push(resolve);
        if (!self.busy) {
          if (changedSince(self.tried) && (state === 'owner' || state === 'releasing')) self.flush();
          else self.settle();
        }
      });
    },
    // Every change has reached the browser's storage.
    idle: function () { return !this.busy && !changedSince(this.stored); },
  };
  Module.bpStorage = storage;

  // One copy in one transaction, written only over the generation this tab knows; resolves
  // with the new generation once the transaction has completed.
  function write(generation, puts, dels) {
    return openDb().then(function (db) {
      return new Promise(function (resolve, reject) {
        var failure = null;
        var tx = db.transaction([FILES, META], 'readwrite');
        tx.oncomplete = function () {
          if (failure) reject(failure);
          else resolve(generation + 1);
        };
        tx.onerror = function (e) {
          if (!failure) failure = tx.error || (e.target && e.target.error);
        };
        tx.onabort = function () { reject(failure || tx.error || new DOMException('the write was aborted', 'AbortError')); };
        var meta = tx.objectStore(META);
        meta.get('owner').onsuccess = function (e) {
          var stored = e.target.result ? e.target.result.generation | 0 : 0;
          try {
            if (stored !== generation) {
              var stale = new Error('a newer copy is stored');
              stale.name = 'StaleCopy';
              throw stale;
            }
            var files = tx.objectStore(FILES);
            for (var i = 0; i < puts.length; ++i) files.put(puts[i][1], puts[i][0]);
            for (var j = 0; j < dels.length; ++j) files.delete(dels[j]);
            meta.put({ generation: generation + 1 }, 'owner');
          } catch (err) {
            failure = err;
            try { tx.abort(); } catch (ignored) {}
          }
        };
      });
    });
  }

  // ---- the one owner ------------------------------------------------------------------------
  // Asks for the lock; resolves true when this tab holds it, false when another does.
  function requestLock(wait) {
    return new Promise(function (resolve) {
      var options = wait ? { mode: 'exclusive' } : { mode: 'exclusive', ifAvailable: true };
      navigator.locks.request(LOCK_NAME, options, function (lock) {
        if (!lock) {
          resolve(false);
          return undefined;
        }
        resolve(true);
        return new Promise(function (release) { letGo = release; });  // held until let go
      }).catch(function (e) {
        console.warn('Block Puzzle: the tab lock is not available (' + e + '); this tab writes on its own');
        resolve(true);
      });
    });
  }

  // Resolves once this tab owns the data.
  function claim() {
    return new Promise(function (resolve) {
      if (!navigator.locks) {
        resolve();  // the generation check alone keeps older copies out
        return;
      }
      var asked = false;
      try {
        asked = sessionStorage.getItem(TAKE_OVER) === '1';
        sessionStorage.removeItem(TAKE_OVER);
      } catch (e) {}
      if (asked) {
        askOwnerToLetGo();
        requestLock(true).then(function () { resolve(); });
        return;
      }
      // A page reloaded in the owner's tab may come before the lock of the page it replaces
      // is let go: asked again a few times before the screen shows.
      var tries = 4;
      (function ask() {
        requestLock(false).then(function (got) {
          if (got) resolve();
          else if (--tries > 0) setTimeout(ask, 250);
          else {
            state = 'elsewhere';
            screen.show(function () {
              askOwnerToLetGo();
              return requestLock(true).then(function () {
                screen.hide();
                resolve();
              });
            });
          }
        });
      })();
    });
  }
  function askOwnerToLetGo() {
    if (channel) channel.postMessage({ type: 'take-over' });
  }

  // The owner lets go: the game ends here as when quitting (saved), the last copy is
  // written, the lock let go, and the screen shown.
  function release() {
    state = 'releasing';
    if (page) Module['_bp_web_lifecycle'](page, 4);
    storage.flush();
    storage.settled().then(lost);
  }
  // This tab writes no more.
  function lost() {
    if (state === 'released') return;
    state = 'released';
    report('gone', NOT_OWNER);
    var ctx = Module['SDL2'] && Module['SDL2'].audioContext;
    if (ctx && ctx.state !== 'closed') ctx.close();
    screen.show(function () {
      try { sessionStorage.setItem(TAKE_OVER, '1'); } catch (e) {}
      location.reload();
      return new Promise(function () {});
    });
    if (letGo) letGo();
    letGo = null;
  }
  if (channel) {
    channel.onmessage = function (e) {
      if (e.data && e.data.type === 'take-over' && state === 'owner') release();
    };
  }

  // ---- the screen "The game is open in another tab" --------------------------------------------
  function pageLanguage() {
    var table = Module.bpPageStrings || {};
    var asked = new URLSearchParams(location.search).get('lang');
    var wanted = [asked].concat(navigator.languages || [navigator.language]);
    for (var i = 0; i < wanted.length; ++i) {
      var code = String(wanted[i] || '').toLowerCase().split('-')[0];
      if (table[code]) return code;
    }
    return 'en';
  }
  function words(key) {
    var table = Module.bpPageStrings || {};
    var lang = pageLanguage();
    return (table[lang] && table[lang][key]) || (table.en && table.en[key]) || key;
  }
  var screen = {
    root: null,
    show: function (onPlayHere) {
      if (!document.body) {
        document.addEventListener('DOMContentLoaded', this.show.bind(this, onPlayHere));
        return;
      }
      this.hide();
      var style = document.getElementById('bp-other-tab-style');
      if (!style) {
        style = document.createElement('style');
        style.id = 'bp-other-tab-style';
        style.textContent =
          '#bp-other-tab{position:fixed;inset:0;z-index:1000;display:flex;align-items:center;justify-content:center;' +
          'background:radial-gradient(circle at 50% 35%,#2b2070 0,#1c1452 60%,#120c38 100%);color:#fff;' +
          'font-family:system-ui,-apple-system,"Segoe UI",Roboto,"Noto Sans","Noto Sans CJK JP",sans-serif;' +
          'text-align:center;touch-action:manipulation;-webkit-user-select:none;user-select:none}' +
          '#bp-other-tab .bp-box{width:min(84vw,420px);display:flex;flex-direction:column;align-items:center;gap:28px}' +
          '#bp-other-tab .bp-blocks{display:grid;grid-template-columns:repeat(3,34px);grid-template-rows:repeat(2,34px);gap:5px}' +
          '#bp-other-tab .bp-blocks i{border-radius:8px;box-shadow:inset 0 -5px 0 rgba(0,0,0,.22),inset 0 4px 0 rgba(255,255,255,.3)}' +
          '#bp-other-tab p{margin:0;font-size:24px;line-height:1.35;font-weight:600;color:#fff;text-wrap:balance}' +
          '#bp-other-tab button{font:inherit;font-size:22px;font-weight:700;color:#fff;min-width:220px;padding:16px 36px;' +
          'border:0;border-radius:999px;background:linear-gradient(#7ee36a,#2fbf4a);box-shadow:0 6px 0 #1f8a3a,0 10px 18px rgba(0,0,0,.35);' +
          'text-shadow:0 2px 0 rgba(0,0,0,.2);cursor:pointer}' +
          '#bp-other-tab button:active{transform:translateY(4px);box-shadow:0 2px 0 #1f8a3a,0 4px 10px rgba(0,0,0,.35)}' +
          '#bp-other-tab button:disabled{opacity:.6}';
        document.head.appendChild(style);
      }
      var root = document.createElement('div');
      root.id = 'bp-other-tab';
      root.setAttribute('role', 'dialog');
      root.setAttribute('aria-modal', 'true');
      var box = document.createElement('div');
      box.className = 'bp-box';
      var blocks = document.createElement('div');
      blocks.className = 'bp-blocks';
      blocks.setAttribute('aria-hidden', 'true');
      ['#ffc83d', '#ffc83d', '', '', '#3fd067', '#4aa3ff'].forEach(function (c) {
        var b = document.createElement('i');
        if (c) b.style.background = c;
        blocks.appendChild(b);
      });
      var text = document.createElement('p');
      text.id = 'bp-other-tab-text';
      text.textContent = words('txt-other-tab');
      var button = document.createElement('button');
      button.id = 'bp-play-here';
      button.type = 'button';
      button.textContent = words('btn-play-here');
      button.addEventListener('click', function () {
        button.disabled = true;
        onPlayHere();
      });
      box.appendChild(blocks);
      box.appendChild(text);
      box.appendChild(button);
      root.appendChild(box);
      document.body.appendChild(root);
      this.root = root;
    },
    hide: function () {
      if (this.root) this.root.remove();
      this.root = null;
    },
  };

  // ---- start: own the data, read it in --------------------------------------------------------
  // Started at once, alongside the download of the program; the program starts once it is
  // done (a run dependency).
  var loaded = claim().then(function () {
    state = 'owner';
    return readAll().then(function (got) {
      if (got.found || got.files.length) return got;
      return readOld().then(function (files) { return { files: files, generation: 0, found: false, old: files.length > 0 }; });
    });
  }).catch(function (e) {
    console.warn('Block Puzzle: the saved data could not be read (' + describe(e) + ')');
    return { files: [], generation: 0, found: false };
  });

  Module['preRun'] = Module['preRun'] || [];
  Module['preRun'].push(function () {
    FS.mkdir(DIR);
    addRunDependency('bp-data');
    loaded.then(function (got) {
      got.files.forEach(function (f) { FS.writeFile(DIR + '/' + f[0], f[1]); });
      storage.generation = got.generation;
      var marks = {};
      var at = Date.now();
      var dir = dataDir();
      // Files read from an earlier build's copy are not in this store yet: all are written.
      if (!got.old) {
        for (var name in dir.contents) marks[name] = { ts: dir.contents[name].timestamp, at: at + 1 };
      }
      storage.stored = marks;
      storage.tried = marks;
    }).finally(function () {
      // A tab that let the data go before its program started never starts it.
      if (state !== 'released') removeRunDependency('bp-data');
    });
  });

  // The program runs: the writer reports to it from now on.
  Module.bpDataAttach = function (p) {
    page = p;
    if (state === 'released') {
      // Let go while the program was starting: it ends at once, after its first frame.
      report('gone', NOT_OWNER);
      setTimeout(function () { Module['_bp_web_lifecycle'](page, 4); }, 0);
    }
    window.blockpuzzle = window.blockpuzzle || {};
    // A protocol line answered once the copy of what it changed has settled.
    window.blockpuzzle.automationStored = function (line) {
      var answer = window.blockpuzzle.automation(line);
      return storage.settled().then(function () {
        var a = JSON.parse(answer);
        if (a.ok !== false && storage.lastError) {
          a.ok = false;
          a.error = 'the change is kept in memory: ' + storage.lastError;
        }
        return JSON.stringify(a);
      });
    };
    window.blockpuzzle.dataOwner = function () { return state; };
  };

  // ---- the audio held while the page is hidden --------------------------------------------
  // The audio context stops with the page hidden and goes on when it is shown, when this page
  // stopped it (a context the player never started stays as it is).
  var audioHeld = false;
  document.addEventListener('visibilitychange', function () {
    var ctx = Module['SDL2'] && Module['SDL2'].audioContext;
    if (!ctx) return;
    if (document.visibilityState === 'hidden') {
      if (ctx.state === 'running') {
        audioHeld = true;
        ctx.suspend();
      }
    } else if (audioHeld) {
      audioHeld = false;
      if (ctx.state === 'suspended' && state === 'owner') ctx.resume();
    }
  });
})();
