// The page's side of the browser build, run before the program starts: the options the
// address may carry, the browser's back button, and the functions the program calls back.
(function () {
  var page = 0;  // the program's page state, handed over by bpAttach

  // ?lang=de&seed=7&ad-fill=50 become the program's arguments; nothing else is passed on.
  var args = [];
  var query = new URLSearchParams(location.search);
  ['lang', 'seed', 'ad-fill'].forEach(function (name) {
    var v = query.get(name);
    if (v !== null && /^[A-Za-z0-9_-]{1,20}$/.test(v)) args.push('--' + name, v);
  });
  Module['arguments'] = args;
  // When the program has been downloaded and compiled (before main runs): a start-up figure.
  Module['onRuntimeInitialized'] = function () { Module.bpRuntimeReady = performance.now(); };

  // The data folder, its writer and the tab that owns it: datafolder.js.

  // The browser's back button is the phone's back key. The page keeps a few history entries
  // of its own on top of the one it was loaded in, each marked with its level (the loaded one
  // is level `base`). A press goes back one entry, which stays in this document (a popstate),
  // and the levels gone since the last one are the presses: the browser may go back several
  // entries before the page sees a popstate when presses come faster than it answers them.
  // The entries are put back on top only once the presses have paused: an entry added while
  // the browser is still going back would shift the levels under the next popstate (one
  // press counted twice). The entries are there from the first moment of the page, so a
  // press during loading stays in it too and reaches the game once it runs. A page loaded
  // again (a reload) is in an entry an earlier load of it made: its level tells how many of
  // the game's entries lie below.
  var backButton = {
    depth: 3,  // presses in a row that stay in the page
    settleMs: 120,  // a pause this long ends a run of presses
    base: 0,
    level: 0,  // the level of the entry the page is at
    waiting: 0,  // presses before the program is attached
    deliver: null,
    timer: 0,
    ours: function (state) {
      return state !== null && typeof state === 'object' && typeof state.blockpuzzle === 'number';
    },
    start: function () {
      if (this.ours(history.state)) this.base = history.state.blockpuzzle;
      else history.replaceState({ blockpuzzle: 0 }, '');
      this.level = this.base;
      this.topUp();
      window.addEventListener('popstate', this.popstate.bind(this));
    },
    topUp: function () {
      this.timer = 0;
      if (Module.bpLeaving) return;
      if (this.ours(history.state)) this.level = history.state.blockpuzzle;
      while (this.level < this.base + this.depth) {
        ++this.level;
        history.pushState({ blockpuzzle: this.level }, '');
      }
    },
    popstate: function (e) {
      // An entry not of ours (the address's fragment changed by hand) is no press.
      if (Module.bpLeaving || !this.ours(e.state)) return;
      var to = e.state.blockpuzzle;
      var presses = this.level - to;  // the forward button (none or less) is no key
      this.level = to;
      if (this.timer) clearTimeout(this.timer);
      this.timer = setTimeout(this.topUp.bind(this), this.settleMs);
      if (presses <= 0) return;
      if (this.deliver) this.deliver(presses);
      else this.waiting += presses;
    },
    attach: function (deliver) {
      this.deliver = deliver;
      var n = this.waiting;
      this.waiting = 0;
      if (n > 0) deliver(n);
    },
  };
  backButton.start();

  Module.bpAttach = function (p) {
    page = p;
    var automation = Module.cwrap('bp_web_automation', 'string', ['number', 'string']);
    // The page's lifecycle as the program gets it (the last few events, for tests).
    Module.bpLifecycleLog = [];
    var lifecycle = function (p, what) {
      Module.bpLifecycleLog.push(['hidden', 'shown', 'left', 'back'][what]);
      if (Module.bpLifecycleLog.length > 20) Module.bpLifecycleLog.shift();
      Module['_bp_web_lifecycle'](p, what);
    };
    // The automation protocol from the page: one JSON line in, one JSON line out.
    window.blockpuzzle = window.blockpuzzle || {};
    window.blockpuzzle.automation = function (line) {
      return automation(page, typeof line === 'string' ? line : JSON.stringify(line));
    };
    // True when every change of the data folder has reached the browser's storage.
    window.blockpuzzle.storageIdle = function () { return Module.bpStorage.idle(); };
    Module.bpDataAttach(p);
    window.blockpuzzle.timings = function () {
      return { runtimeReady: Module.bpRuntimeReady, firstFrame: Module.bpFirstFrame, lastFrameMs: Module.bpLastFrameMs };
    };
    document.addEventListener('visibilitychange', function () {
      lifecycle(page, document.visibilityState === 'hidden' ? 0 : 1);
    });
    // A page that may come back from the browser's cache only goes to the background.
    window.addEventListener('pagehide', function (e) { lifecycle(page, e.persisted ? 0 : 2); });
    window.addEventListener('pageshow', function (e) { if (e.persisted) lifecycle(page, 1); });
    // Browsers start a page's audio only from a user's gesture. The audio context (opened
    // suspended by SDL) is resumed at the end of a touch, a click or a key, as often as
    // needed: touchstart alone does not count as a gesture.
    var resumeAudio = function () {
      var ctx = Module['SDL2'] && Module['SDL2'].audioContext;
      if (ctx && ctx.state === 'suspended') ctx.resume();
    };
    ['touchend', 'pointerup', 'mousedown', 'keydown'].forEach(function (type) {
      document.addEventListener(type, resumeAudio, true);
    });
    // Presses of the back button made before the program was ready reach it now.
    backButton.attach(function (presses) {
      for (var i = 0; i < presses; ++i) lifecycle(page, 3);
    });
  };

  // The game has quit (the back key on the main menu): leave the page as a phone leaves the
  // app, back to where the player came from. With nowhere to go (a tab opened on the game's
  // address) the page stays and shows its end screen, which offers to play again.
  Module.bpLeave = function () {
    Module.bpLeaving = true;
    // Back past this page's entries and the ones its earlier loads left (entries above the
    // current one are the page's too, until the presses have settled).
    var b = backButton;
    if (history.length > b.base + b.depth + 1) history.go(-(b.level + 1));
    else if (window.bpPage && window.bpPage.showEnd) window.bpPage.showEnd();
  };
  // A page left that way may come back from the browser's cache with its game ended: it
  // starts again.
  window.addEventListener('pageshow', function (e) {
    if (e.persisted && Module.bpLeaving) location.reload();
  });
})();
