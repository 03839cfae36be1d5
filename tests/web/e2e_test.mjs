// End-to-end test of the browser build: serves build/web on 127.0.0.1, opens it in Debian's
// headless Chromium at a phone's size (390 x 844 CSS pixels, device pixel ratio 3, touch),
// drives the game through the page's automation function over the DevTools protocol, and
// checks that a saved game and a setting survive a reload. Writes screenshots of the menu and
// of a play field, and prints the measured figures (download size, navigation to the first
// drawn frame, a busy frame's main-thread time).
//
// usage: node --experimental-websocket tests/web/e2e_test.mjs [--web DIR] [--out DIR]
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import zlib from 'node:zlib';

const args = process.argv.slice(2);
const opt = (name, def) => {
  const i = args.indexOf(name);
  return i >= 0 ? args[i + 1] : def;
};
const webDir = path.resolve(opt('--web', 'build/web'));
const outDir = path.resolve(opt('--out', 'build/web-test'));
fs.mkdirSync(outDir, { recursive: true });

let failures = 0;
function check(ok, what, detail = '') {
  console.log(`${ok ? 'ok  ' : 'FAIL'} ${what}${detail ? ': ' + detail : ''}`);
  if (!ok) failures++;
  return ok;
}
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// ---- a static server for the build folder -------------------------------------------------
const types = { '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm', '.data': 'application/octet-stream' };
const server = http.createServer((req, res) => {
  const url = new URL(req.url, 'http://127.0.0.1');
  const name = path.normalize(decodeURIComponent(url.pathname)).replace(/^([/\\])+/, '') || 'index.html';
  const file = path.join(webDir, name);
  if (!file.startsWith(webDir + path.sep) || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
    res.writeHead(404);
    res.end();
    return;
  }
  res.writeHead(200, { 'Content-Type': types[path.extname(file)] || 'application/octet-stream', 'Cache-Control': 'no-store' });
  fs.createReadStream(file).pipe(res);
});
await new Promise((r) => server.listen(0, '127.0.0.1', r));
const base = `http://127.0.0.1:${server.address().port}/`;

// ---- headless Chromium and its DevTools protocol ------------------------------------------
const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'bp-chromium-'));
const chromeArgs = ['--headless=new', '--enable-unsafe-swiftshader', '--remote-debugging-port=0', `--user-data-dir=${profile}`,
  '--no-first-run', '--no-default-browser-check', '--disable-extensions', '--window-size=390,844', 'about:blank'];
// Chromium's sandbox refuses to start as root; only then is it switched off.
if (process.getuid && process.getuid() === 0) chromeArgs.unshift('--no-sandbox');
const chrome = spawn(process.env.CHROMIUM || 'chromium', chromeArgs, { stdio: ['ignore', 'ignore', 'pipe'] });
let chromeLog = '';
const wsUrl = await new Promise((resolve, reject) => {
  const t = setTimeout(() => reject(new Error('Chromium did not start:\n' + chromeLog)), 30000);
  chrome.stderr.on('data', (d) => {
    chromeLog += d;
    const m = /DevTools listening on (ws:\/\/\S+)/.exec(chromeLog);
    if (m) {
      clearTimeout(t);
      resolve(m[1]);
    }
  });
  chrome.on('exit', () => reject(new Error('Chromium exited:\n' + chromeLog)));
});

const ws = new WebSocket(wsUrl);
await new Promise((r, j) => {
  ws.onopen = r;
  ws.onerror = j;
});
let nextId = 1;
const pending = new Map();
const listeners = [];
const consoleLines = [];
ws.onmessage = (ev) => {
  const msg = JSON.parse(ev.data);
  if (msg.id && pending.has(msg.id)) {
    const { resolve, reject } = pending.get(msg.id);
    pending.delete(msg.id);
    if (msg.error) reject(new Error(JSON.stringify(msg.error)));
    else resolve(msg.result);
  } else if (msg.method) {
    if (msg.method === 'Runtime.consoleAPICalled') {
      consoleLines.push(msg.params.args.map((a) => a.value ?? a.description ?? '').join(' '));
    }
    if (msg.method === 'Runtime.exceptionThrown') consoleLines.push('exception: ' + JSON.stringify(msg.params.exceptionDetails.exception?.description ?? msg.params.exceptionDetails.text));
    for (const l of listeners) l(msg);
  }
};
function send(method, params = {}, sessionId) {
  const id = nextId++;
  ws.send(JSON.stringify({ id, method, params, sessionId }));
  return new Promise((resolve, reject) => pending.set(id, { resolve, reject }));
}

let session;
const page = (method, params) => send(method, params, session);
async function evaluate(expr) {
  const r = await page('Runtime.evaluate', { expression: expr, returnByValue: true, awaitPromise: true });
  if (r.exceptionDetails) throw new Error('page: ' + JSON.stringify(r.exceptionDetails.exception?.description ?? r.exceptionDetails.text));
  return r.result.value;
}
// One automation line through the page's function.
async function ask(cmd) {
  const answer = await evaluate(`window.blockpuzzle && window.blockpuzzle.automation(${JSON.stringify(JSON.stringify(cmd))})`);
  return answer ? JSON.parse(answer) : null;
}
async function waitFor(what, test, timeoutMs = 30000) {
  const start = Date.now();
  let last;
  while (Date.now() - start < timeoutMs) {
    try {
      last = await test();
      if (last) return last;
    } catch (e) {
      last = e.message;
    }
    await sleep(50);
  }
  try {
    last = await ask({ cmd: 'state' });
    if (last) delete last.themes;
  } catch {}
  throw new Error(`timed out waiting for ${what} (last: ${JSON.stringify(last)})`);
}
// Taps `target` until `done` holds: a screen takes touches only once its entrance has
// ended, which in real time the test cannot know in advance.
async function tapUntil(what, target, done) {
  return waitFor(what, async () => {
    const d = await done();
    if (d) return d;
    await ask({ cmd: 'tap', target });
    await sleep(400);
    return null;
  });
}
async function screenshot(name) {
  const r = await page('Page.captureScreenshot', { format: 'png' });
  const file = path.join(outDir, name);
  fs.writeFileSync(file, Buffer.from(r.data, 'base64'));
  return file;
}
const loaded = () => new Promise((resolve) => {
  const l = (msg) => {
    if (msg.method === 'Page.loadEventFired') {
      listeners.splice(listeners.indexOf(l), 1);
      resolve();
    }
  };
  listeners.push(l);
});
// The main menu, past the splash.
const atMenu = async () => {
  const s = await ask({ cmd: 'state' });
  return s && s.ok && s.splash === false && JSON.stringify(s.stack) === '["MainScreen"]' ? s : null;
};
// A classic game whose three shapes have arrived.
const inGame = async () => {
  const s = await ask({ cmd: 'state' });
  return s && s.ok && JSON.stringify(s.stack) === '["GamePlay"]' && s.playfield && s.playfield.shapes.every((id) => id >= 0) ? s : null;
};

// ==== the data folder in the browser: a full storage, two tabs, the audio of a hidden page ====
// Each check drives real browser behaviour: a quota set by DevTools, a second tab of the same
// origin, a page hidden behind another tab.
function tabOf(sessionId, targetId) {
  const call = (method, params) => send(method, params, sessionId);
  const evalIn = async (expr) => {
    const r = await call('Runtime.evaluate', { expression: expr, returnByValue: true, awaitPromise: true });
    if (r.exceptionDetails) throw new Error('page: ' + JSON.stringify(r.exceptionDetails.exception?.description ?? r.exceptionDetails.text));
    return r.result.value;
  };
  const askIn = async (cmd) => {
    const answer = await evalIn(`window.blockpuzzle && window.blockpuzzle.automation && window.blockpuzzle.automation(${JSON.stringify(JSON.stringify(cmd))})`);
    return answer ? JSON.parse(answer) : null;
  };
  const shot = async (name) => {
    const r = await call('Page.captureScreenshot', { format: 'png' });
    const file = path.join(outDir, name);
    fs.writeFileSync(file, Buffer.from(r.data, 'base64'));
    return file;
  };
  const menu = async () => {
    const t = await askIn({ cmd: 'state' });
    return t && t.ok && t.splash === false && JSON.stringify(t.stack) === '["MainScreen"]' ? t : null;
  };
  return { sessionId, targetId, call, evaluate: evalIn, ask: askIn, screenshot: shot, atMenu: menu };
}
// The next load of this tab's page.
const loadedIn = (t) => new Promise((resolve) => {
  const l = (msg) => {
    if (msg.method === 'Page.loadEventFired' && msg.sessionId === t.sessionId) {
      listeners.splice(listeners.indexOf(l), 1);
      resolve();
    }
  };
  listeners.push(l);
});
async function openPhoneTab(url) {
  const { targetId } = await send('Target.createTarget', { url: 'about:blank' });
  const { sessionId } = await send('Target.attachToTarget', { targetId, flatten: true });
  const t = tabOf(sessionId, targetId);
  await t.call('Page.enable');
  await t.call('Runtime.enable');
  await t.call('Emulation.setDeviceMetricsOverride', { width: 390, height: 844, deviceScaleFactor: 3, mobile: true });
  await t.call('Emulation.setTouchEmulationEnabled', { enabled: true, maxTouchPoints: 1 });
  await t.call('Page.navigate', { url });
  return t;
}
async function touchAt(t, point) {
  await t.call('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [point] });
  await sleep(60);
  await t.call('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
}
// A real touch on the take-over screen's button.
async function pressPlayHere(t) {
  await send('Target.activateTarget', { targetId: t.targetId });  // a touch reaches the tab in front
  const r = await t.evaluate('(() => { const b = document.getElementById("bp-play-here"); if (!b) return null; const q = b.getBoundingClientRect(); return { x: q.left + q.width / 2, y: q.top + q.height / 2 }; })()');
  if (r) await touchAt(t, r);
  return r !== null;
}
const takeOverText = (t) => t.evaluate('(() => { const e = document.getElementById("bp-other-tab"); return e && e.getBoundingClientRect().height > 0 ? document.getElementById("bp-other-tab-text").textContent : null; })()');
// The classic game, resumed or started, with its shapes in place.
async function classicGame(t) {
  const s = await waitFor('a classic game', async () => {
    const g = await t.ask({ cmd: 'state' });
    if (g && JSON.stringify(g.stack) === '["GamePlay"]' && g.playfield && g.playfield.shapes.some((id) => id >= 0)) return g;
    if (g && g.stack.at(-1) === 'MainScreen') await t.ask({ cmd: 'tap', target: 'btn-classic' });
    await sleep(400);
    return null;
  });
  await sleep(800);  // the shapes slide into their containers
  return s;
}
// One shape placed on the first free spot; resolves with the settled state. (A screen that
// just closed, an undo still animating, may refuse the first drags: tried until one lands.)
async function placeOne(t) {
  const before = (await t.ask({ cmd: 'state' })).playfield.moves;
  const settled = async () => {
    const g = await t.ask({ cmd: 'state' });
    return g.playfield && g.playfield.moves > before ? g : null;
  };
  for (let attempt = 0; attempt < 20; ++attempt) {
    const g = await t.ask({ cmd: 'state' });
    const container = g.playfield.shapes.findIndex((id) => id >= 0);
    let placed = false;
    for (let cell = 0; container >= 0 && cell < g.playfield.rows * g.playfield.columns; ++cell) {
      const row = Math.floor(cell / g.playfield.columns), column = cell % g.playfield.columns;
      if (g.playfield.cells[row][column] >= 0) continue;
      placed = (await t.ask({ cmd: 'drag_shape', container, row, column })).placed === true;
      if (placed) break;
    }
    if (placed) return waitFor('the move to settle', settled, 5000);
    await sleep(500);
  }
  throw new Error(`no shape could be placed (${JSON.stringify((await t.ask({ cmd: 'state' })).playfield)})`);
}
const storageIdleIn = (t) => waitFor('the data to reach the browser storage', () => t.evaluate('window.blockpuzzle.storageIdle()'));
const prefsIn = async (t) => (await t.ask({ cmd: 'prefs' })).prefs;

// With a real quota on the origin, a write that does not fit answers ok:false and the player
// sees the notice; the change is kept, and once there is room the next move carries it to the
// storage, where a reload finds it with everything written before. The browser works out an
// origin's room when its storage is first opened, so the quota is set on an origin this test
// has not used yet (localhost, the same server) before its first visit.
async function checkFullStorage(main) {
  const origin = base.replace('127.0.0.1', 'localhost').replace(/\/$/, '');
  const { targetId } = await send('Target.createTarget', { url: 'about:blank' });
  const { sessionId } = await send('Target.attachToTarget', { targetId, flatten: true });
  const t = tabOf(sessionId, targetId);
  try {
    await fullStorageIn(t, origin);
  } finally {
    await send('Target.closeTarget', { targetId });
    await send('Target.activateTarget', { targetId: main.targetId });
  }
}
async function fullStorageIn(t, origin) {
  await t.call('Page.enable');
  await t.call('Runtime.enable');
  await t.call('Emulation.setDeviceMetricsOverride', { width: 390, height: 844, deviceScaleFactor: 3, mobile: true });
  await t.call('Storage.overrideQuotaForOrigin', { origin, quotaSize: 3 * 1024 * 1024 });
  await t.call('Page.navigate', { url: origin + '/index.html?lang=en&seed=11' });
  await waitFor('the game on a new origin', async () => (await t.ask({ cmd: 'state' }))?.ok);
  for (const key of ['IsTutorCompleted', 'isBasicHelpShown']) await t.ask({ cmd: 'set_pref', key, int: 1 });
  await storageIdleIn(t);
  let onLoad = loadedIn(t);
  await t.call('Page.reload', { ignoreCache: true });
  await onLoad;
  await waitFor('the main menu on the new origin', t.atMenu);
  let r = await t.ask({ cmd: 'set_pref', key: 'web-before-quota', int: 7 });
  await classicGame(t);
  const first = await placeOne(t);
  await storageIdleIn(t);
  check(r.ok, 'writes land while there is room');

  // Writes of random text (the browser compresses what it can) until one does not fit.
  let fills = 0;
  let refused = null;
  const heads = [];
  for (; fills < 40 && !refused; ++fills) {
    const sent = await t.evaluate(`(async () => {
      const abc = 'ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789';
      let x = (Math.random() * 0x7fffffff) | 1;
      const text = Array.from({ length: 300000 }, () => { x ^= x << 13; x ^= x >>> 17; x ^= x << 5; return abc[(x >>> 0) % 62]; }).join('');
      const line = JSON.stringify({ cmd: 'set_pref', key: 'web-fill-${fills}', string: text });
      return { head: text.slice(0, 40), answer: JSON.parse(await window.blockpuzzle.automationStored(line)) };
    })()`);
    heads.push(sent.head);
    if (!sent.answer.ok) refused = sent;
  }
  check(refused !== null && fills > 1 && /quota/i.test(refused.answer.error || ''), 'a write that does not fit the storage answers ok:false',
    refused ? `write ${fills}: ${refused.answer.error}` : `${fills} writes all answered ok`);
  if (!refused) return;
  const notice = await waitFor('the notice', async () => (await t.ask({ cmd: 'find', name: 'txt-save-failed' })).active || null, 5000).catch(() => false);
  await sleep(400);  // the notice fades in
  check(notice === true, 'the player sees that progress cannot be saved', await t.screenshot('web-storage-full.png'));
  r = await t.ask({ cmd: 'set_pref', key: 'web-during-quota', int: 3 });
  check(r.ok === false, 'a later write answers ok:false too while the storage is full', JSON.stringify(r));
  check((await prefsIn(t))['web-during-quota'] === 3, 'the refused change is kept in memory');

  // Room again: the next move is stored, with the changes kept in memory.
  await t.call('Storage.overrideQuotaForOrigin', { origin });
  const moved = await placeOne(t);
  await storageIdleIn(t);
  r = await t.ask({ cmd: 'set_pref', key: 'web-after-quota', int: 5 });
  check(r.ok, 'writes land again once the storage has room', JSON.stringify(r));
  await storageIdleIn(t);
  onLoad = loadedIn(t);
  await t.call('Page.reload', { ignoreCache: true });
  await onLoad;
  await waitFor('the main menu after the reload', t.atMenu);
  const p = await prefsIn(t);
  const fillsBack = heads.filter((h, i) => (p['web-fill-' + i] || '').startsWith(h)).length;
  check(p['web-before-quota'] === 7 && p['web-during-quota'] === 3 && p['web-after-quota'] === 5 && fillsBack === heads.length,
    'after a reload: what was written before, the refused changes and the later ones are all there',
    JSON.stringify({ before: p['web-before-quota'], during: p['web-during-quota'], after: p['web-after-quota'], fills: `${fillsBack}/${heads.length}` }));
  const g = await classicGame(t);
  check(g.playfield.moves === moved.playfield.moves && moved.playfield.moves === first.playfield.moves + 1 &&
    JSON.stringify(g.playfield.cells) === JSON.stringify(moved.playfield.cells),
  'the move made once the storage had room survived the reload', `${g.playfield.moves} vs ${moved.playfield.moves} moves`);
}

// One tab owns the data. A second tab shows the take-over screen and writes nothing; "Play
// here" moves the game to it (the first tab saves and shows the screen); the older tab
// brought to the front loses nothing of the newer one's game; its own "Play here" takes the
// game back with the newer progress.
async function checkTwoTabs(main) {
  const url = base + 'index.html?lang=en&seed=11';
  let a = await classicGame(main);
  a = await placeOne(main);
  await storageIdleIn(main);
  const tabB = await openPhoneTab(url);
  const text = await waitFor('the take-over screen in the second tab', () => takeOverText(tabB), 15000).catch(() => null);
  await sleep(300);
  check(text === 'The game is open in another tab', 'a second tab shows the take-over screen', `${text} ${await tabB.screenshot('web-other-tab.png')}`);
  // The second tab is brought to the front and back: it writes nothing, and the first tab's
  // writes still land (a copy of the second over them would stop the first one).
  await send('Target.activateTarget', { targetId: tabB.targetId });
  await sleep(1500);
  await send('Target.activateTarget', { targetId: main.targetId });
  await waitFor('the first tab shown', async () => (await main.evaluate('document.visibilityState')) === 'visible', 5000).catch(() => null);
  const bState = await tabB.evaluate('[!!(window.blockpuzzle && window.blockpuzzle.automation), window.blockpuzzle && window.blockpuzzle.dataOwner ? window.blockpuzzle.dataOwner() : "no program"]');
  let r = await main.ask({ cmd: 'set_pref', key: 'web-two-tabs', int: 1 });
  await storageIdleIn(main);
  check(bState[0] === false && r.ok && (await main.evaluate('window.blockpuzzle.dataOwner()')) === 'owner',
    "the second tab's program does not run, and the first tab goes on writing", JSON.stringify(bState));

  // "Play here" in the second tab: the first one saves, stops and shows the screen.
  await pressPlayHere(tabB);
  const released = await waitFor('the first tab to let go', async () => ((await takeOverText(main)) ? true : null), 15000).catch(() => false);
  check(released && (await main.evaluate('window.blockpuzzle.dataOwner()')) === 'released', 'taking over shows the screen in the first tab');
  let b = await waitFor('the game in the second tab', tabB.atMenu, 30000).catch((e) => e.message);
  check(typeof b === 'object' && b.coins === a.coins, 'the second tab starts with the first tab\'s progress', typeof b === 'object' ? `${b.coins} coins` : b);
  const genBefore = await tabB.evaluate(idbGeneration);
  r = await main.ask({ cmd: 'set_pref', key: 'web-two-tabs', int: 2 });
  await sleep(500);
  check(r && r.ok === false && (await tabB.evaluate(idbGeneration)) === genBefore && (await prefsIn(tabB))['web-two-tabs'] === 1,
    'a write in the tab that let go answers ok:false and changes nothing', JSON.stringify(r));

  // The newer tab plays on: a move, and a coin spent on undoing it.
  b = await classicGame(tabB);
  check(b.playfield.moves === a.playfield.moves, 'the game came over to the second tab', `${b.playfield.moves} vs ${a.playfield.moves} moves`);
  b = await placeOne(tabB);
  await sleep(1000);
  const spent = await waitFor('a coin spent on the undo', async () => {
    if ((await tabB.ask({ cmd: 'state' })).coins < a.coins) return true;
    await tabB.ask({ cmd: 'tap', target: 'btn-undo' });
    await sleep(400);
    return null;
  }, 10000).catch((e) => e.message);
  await sleep(1500);
  b = await tabB.ask({ cmd: 'state' });
  // (the undo may be refused, as after a restored game: the move alone is then the progress)
  check(b.playfield.moves > a.playfield.moves || b.coins < a.coins, 'the second tab makes progress of its own',
    `${a.coins} -> ${b.coins} coins${spent === true ? '' : ' (no undo)'}, ${a.playfield.moves} -> ${b.playfield.moves} moves`);
  await storageIdleIn(tabB);

  // The older tab comes to the front (and goes again): nothing of the newer game is lost.
  await send('Target.activateTarget', { targetId: main.targetId });
  await waitFor('the older tab shown', async () => (await main.evaluate('document.visibilityState')) === 'visible', 5000).catch(() => null);
  await sleep(1500);
  await send('Target.activateTarget', { targetId: tabB.targetId });
  await sleep(1000);
  let onLoad = loadedIn(tabB);
  await tabB.call('Page.reload', { ignoreCache: true });
  await onLoad;
  const again = await waitFor('the second tab after a reload', tabB.atMenu, 30000).catch((e) => e.message);
  const resumed = typeof again === 'object' ? await classicGame(tabB) : null;
  check(typeof again === 'object' && again.coins === b.coins && resumed.playfield.moves === b.playfield.moves &&
    JSON.stringify(resumed.playfield.cells) === JSON.stringify(b.playfield.cells),
  'an older tab brought to the front loses nothing of the newer tab\'s game',
  typeof again === 'object' ? `${again.coins}/${b.coins} coins, ${resumed.playfield.moves}/${b.playfield.moves} moves` : again);

  // "Play here" in the tab that let go: it starts again with the newer progress.
  await send('Target.activateTarget', { targetId: main.targetId });
  onLoad = loadedIn(main);
  await pressPlayHere(main);
  await onLoad;
  const back = await waitFor('the game back in the first tab', main.atMenu, 30000).catch((e) => e.message);
  const bLetGo = await waitFor('the second tab to let go', async () => ((await takeOverText(tabB)) ? true : null), 15000).catch(() => false);
  check(typeof back === 'object' && back.coins === b.coins && bLetGo, 'the first tab takes the game back with the newer progress',
    typeof back === 'object' ? `${back.coins} coins` : back);
  await send('Target.closeTarget', { targetId: tabB.targetId });
  await main.ask({ cmd: 'delete_pref', key: 'web-two-tabs' });
  await storageIdleIn(main);
}
// The generation of the stored copy, read from the browser's storage.
const idbGeneration = `new Promise((resolve) => {
  const q = indexedDB.open('blockpuzzle-data');
  q.onsuccess = () => {
    const g = q.result.transaction('meta').objectStore('meta').get('owner');
    g.onsuccess = () => { resolve(g.result ? g.result.generation : 0); q.result.close(); };
  };
})`;

// A player's data from a build that kept the folder in the file system's own IndexedDB copy
// is read by this one (on an origin of its own: a second server on another port).
async function checkOldCopyIsRead(main) {
  const want = await main.ask({ cmd: 'state' });
  const bytes = await main.evaluate('Array.from(Module.FS.readFile("/data/prefs.db"))');
  const second = http.createServer(server.listeners('request')[0]);
  await new Promise((r) => second.listen(0, '127.0.0.1', r));
  const t = await openPhoneTab(`http://127.0.0.1:${second.address().port}/index.js`  /* a page of that origin that is not the game */);
  try {
    await waitFor('a page of that origin', () => t.evaluate('document.readyState === "complete"'), 10000);
    await t.evaluate(`new Promise((resolve, reject) => {
      const q = indexedDB.open('/data', 21);
      q.onupgradeneeded = () => q.result.createObjectStore('FILE_DATA').createIndex('timestamp', 'timestamp', { unique: false });
      q.onsuccess = () => {
        const tx = q.result.transaction('FILE_DATA', 'readwrite');
        const files = tx.objectStore('FILE_DATA');
        files.put({ timestamp: new Date(), mode: 16877 }, '/data');
        files.put({ timestamp: new Date(), mode: 33188, contents: new Uint8Array(${JSON.stringify(bytes)}) }, '/data/prefs.db');
        tx.oncomplete = () => { q.result.close(); resolve(true); };
        tx.onabort = () => reject(tx.error);
      };
    })`);
    const onLoad = loadedIn(t);
    await t.call('Page.navigate', { url: `http://127.0.0.1:${second.address().port}/index.html?lang=en&seed=11` });
    await onLoad;
    const got = await waitFor('the menu with the old copy', t.atMenu, 30000).catch((e) => e.message);
    check(typeof got === 'object' && got.coins === want.coins && got.sound === want.sound, "an earlier build's saved data is read",
      typeof got === 'object' ? `${got.coins}/${want.coins} coins` : got);
    await storageIdleIn(t);
  } finally {
    await send('Target.closeTarget', { targetId: t.targetId });
    await send('Target.activateTarget', { targetId: main.targetId });
    second.close();
  }
}

// A hidden page holds its music and effects: the audio context is suspended, and runs again
// when the page is shown.
async function checkHiddenAudio(main) {
  const audio = () => main.evaluate('(window.Module && Module.SDL2 && Module.SDL2.audioContext) ? Module.SDL2.audioContext.state : "none"');
  // A touch on an empty part of the menu lets the audio start.
  const running = await waitFor('the audio to run', async () => {
    if ((await audio()) === 'running') return true;
    await touchAt(main, { x: 12, y: 380 });
    await sleep(300);
    return null;
  }, 5000).catch(() => false);
  const other = await send('Target.createTarget', { url: 'about:blank' });
  await send('Target.activateTarget', { targetId: other.targetId });
  const hidden = await waitFor('the page to be hidden', async () => (await main.evaluate('document.visibilityState')) === 'hidden', 5000).catch(() => false);
  await sleep(200);
  const whileHidden = await audio();
  const seen = await main.evaluate('Module.bpLifecycleLog.slice(-1)[0]');
  await send('Target.closeTarget', { targetId: other.targetId });
  await send('Target.activateTarget', { targetId: main.targetId });
  await waitFor('the page to be shown', async () => (await main.evaluate('document.visibilityState')) === 'visible', 5000).catch(() => false);
  const shown = await waitFor('the audio again', async () => ((await audio()) === 'running' ? 'running' : null), 3000).catch(audio);
  check(running === true && hidden && whileHidden === 'suspended' && seen === 'hidden' && shown === 'running',
    'a hidden page suspends the audio and goes to the background; shown, the audio runs again',
    `running before ${running}, ${whileHidden} and "${seen}" while hidden, ${shown} when shown`);
}

let exitCode = 1;
try {
  const { targetId } = await send('Target.createTarget', { url: 'about:blank' });
  ({ sessionId: session } = await send('Target.attachToTarget', { targetId, flatten: true }));
  await page('Page.enable');
  await page('Runtime.enable');
  await page('Emulation.setDeviceMetricsOverride', { width: 390, height: 844, deviceScaleFactor: 3, mobile: true });
  await page('Emulation.setTouchEmulationEnabled', { enabled: true, maxTouchPoints: 1 });

  // ---- first visit: the menu, a classic game, one shape placed, sound switched off -------
  let onLoad = loaded();
  await page('Page.navigate', { url: base + 'index.html?lang=en&seed=11' });
  await onLoad;
  await waitFor('the first drawn frame', () => evaluate('window.blockpuzzle && window.blockpuzzle.timings().firstFrame'));
  const timings = await evaluate('window.blockpuzzle.timings()');
  const firstFrameMs = timings.firstFrame;
  console.log(`     program downloaded and compiled ${Math.round(timings.runtimeReady)} ms after navigation`);
  const canvas = await evaluate('(() => { const c = document.getElementById("canvas"); return [c.width, c.height, c.clientWidth, c.clientHeight]; })()');
  check(canvas[0] === 1170 && canvas[1] === 2532 && canvas[2] === 390 && canvas[3] === 844,
    'the canvas fills the phone screen at the device pixel ratio', JSON.stringify(canvas));
  console.log(`     first frame drawn ${Math.round(firstFrameMs)} ms after navigation (${consoleLines.filter((l) => /Sounds synthesised|First frame drawn/.test(l)).join('; ')})`);
  // A first launch opens the tutorial; it and the first-time helps are marked as seen, and
  // the page is loaded again so that the walk below starts from the menu (the marks come back
  // from the browser's storage).
  for (const key of ['IsTutorCompleted', 'isBasicHelpShown', 'isHelpShown_TIMED', 'isHelpShown_BLAST', 'isHelpShown_ADVANCE', 'isHelpShown_ROTATE']) {
    const r = await ask({ cmd: 'set_pref', key, int: 1 });
    check(r.ok, `set ${key}`);
  }
  await waitFor('the marks to reach the browser storage', () => evaluate('window.blockpuzzle.storageIdle()'));
  onLoad = loaded();
  await page('Page.reload', { ignoreCache: true });
  await onLoad;
  await waitFor('the main menu', atMenu);
  console.log(`     menu shown past the splash ${Math.round(await evaluate('performance.now()'))} ms after the second navigation`);
  await sleep(500);  // the menu's entrance animation
  check(true, 'main menu', await screenshot('web-menu.png'));

  // A real touch (the browser's touch events, not the protocol) opens the settings, and the
  // first touch lets the page's audio start.
  const audioState = () => evaluate('(window.Module && Module.SDL2 && Module.SDL2.audioContext) ? Module.SDL2.audioContext.state : "none"');
  const audioBefore = await audioState();
  const settingsOpen = async () => JSON.stringify((await ask({ cmd: 'state' })).stack) === '["MainScreen","Settings"]';
  const touched = await waitFor('the settings to open by touch', async () => {
    if (await settingsOpen()) return true;
    const r = (await ask({ cmd: 'find', name: 'btn-settings' })).rect;
    const dpr = await evaluate('window.devicePixelRatio');
    const point = { x: (r[0] + r[2] / 2) / dpr, y: (r[1] + r[3] / 2) / dpr };
    await page('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [point] });
    await sleep(60);
    await page('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
    await sleep(500);
    return false;
  }, 10000).catch((e) => e.message);
  check(touched === true, 'a touch on the settings button opens them', touched === true ? '' : touched);
  const audioAfter = await waitFor('the audio to run', async () => ((await audioState()) === 'running' ? 'running' : null), 3000).catch(() => audioState());
  check(audioAfter === 'running', 'the audio runs after the first touch', `${audioBefore} before, ${await audioAfter} after`);
  // The switch takes taps once the dialog has opened: tap until the setting follows.
  await waitFor('the sound switched off', async () => {
    if ((await ask({ cmd: 'state' })).sound === false) return true;
    await ask({ cmd: 'tap', target: 'Settings/btn-sound' });
    await sleep(400);
    return false;
  });
  await tapUntil('the settings to close', 'Settings/btn-close', atMenu);

  let s = await tapUntil('a classic game', 'btn-classic', inGame);
  check(s.mode === 'CLASSIC', 'the mode is classic', s.mode);
  await sleep(800);  // the shapes slide into their containers
  const placed = await ask({ cmd: 'drag_shape', container: 0, row: 0, column: 0 });
  check(placed.ok && placed.placed === true, 'a shape placed through the protocol', JSON.stringify(placed));
  s = await waitFor('the move to settle', async () => {
    const t = await ask({ cmd: 'state' });
    return t.playfield && t.playfield.moves === 1 ? t : null;
  });
  const board = s.playfield;
  check(board.cells.flat().some((c) => c >= 0), 'the board has blocks');
  await sleep(700);
  check(true, 'play field', await screenshot('web-playfield.png'));

  // Busy frames: the pointer drags the shape of the second container over the board, one
  // frame per move (each with the drop preview), and drops it on free cells; then the same
  // drag while the clear-field hint empties the board (its blocks animating away).
  const dragFrames = `(() => {
    const a = (c) => JSON.parse(window.blockpuzzle.automation(JSON.stringify(c)));
    const c = document.getElementById('canvas'), W = c.width, H = c.height;
    const x0 = W * 0.5, y0 = H * 0.79, x1 = W * 0.62, y1 = H * 0.62;
    const times = [];
    a({cmd: 'pointer', action: 'down', x: x0, y: y0});
    for (let i = 1; i <= 60; ++i) {
      const f = i / 60, wiggle = (i % 12) * W * 0.02;
      const t0 = performance.now();
      a({cmd: 'pointer', action: 'move', x: x0 + (x1 - x0) * f + (i < 60 ? wiggle : 0), y: y0 + (y1 - y0) * f});
      times.push(performance.now() - t0);
    }
    a({cmd: 'pointer', action: 'up', x: x1, y: y1});
    times.sort((p, q) => p - q);
    return {median: times[30], p90: times[54], max: times[59]};
  })()`;
  const report = (what, t) => console.log(`     busy frame (${what}): median ${t.median.toFixed(2)} ms, 90th percentile ${t.p90.toFixed(2)} ms, slowest ${t.max.toFixed(2)} ms of main-thread time`);
  const busy = await evaluate(dragFrames);
  s = await waitFor('the dragged shape to land', async () => {
    const t = await ask({ cmd: 'state' });
    return t.playfield && t.playfield.moves === 2 ? t : null;
  }, 5000).catch(() => null);
  check(s !== null, 'a shape dragged by pointer events lands on the board');
  report('a drag over the board', busy);
  await sleep(1500);  // the next shapes arrive
  const coinsBefore = (await ask({ cmd: 'state' })).coins;
  const cleared = await ask({ cmd: 'tap', target: 'btn-clear-field' });
  const busyClear = await evaluate(dragFrames);
  const coinsAfter = (await ask({ cmd: 'state' })).coins;
  check(cleared.ok && coinsAfter < coinsBefore, 'the clear-field hint runs', `${coinsBefore} -> ${coinsAfter} coins`);
  report('a drag during the clear-field animation', busyClear);
  await sleep(1500);
  s = await ask({ cmd: 'state' });
  const saved = s.playfield;

  await waitFor('the data to reach the browser storage', () => evaluate('window.blockpuzzle.storageIdle()'));
  const files = await evaluate('Module.FS.readdir("/data").filter((n) => n !== "." && n !== "..")');
  check(files.includes('prefs.db') && !files.some((n) => /-(wal|shm)$/.test(n)), 'the store is one database file with a rollback journal', files.join(' '));

  // ---- reload: the setting and the game come back ---------------------------------------
  onLoad = loaded();
  await page('Page.reload', { ignoreCache: true });
  await onLoad;
  await waitFor('the main menu after the reload', atMenu);
  s = await ask({ cmd: 'state' });
  check(s.sound === false, 'the sound setting survived the reload', String(s.sound));
  s = await tapUntil('the restored game', 'btn-classic', async () => {
    const t = await ask({ cmd: 'state' });
    return t && JSON.stringify(t.stack) === '["GamePlay"]' && t.playfield && t.playfield.moves === saved.moves ? t : null;
  });
  check(JSON.stringify(s.playfield.cells) === JSON.stringify(saved.cells), 'the board came back after the reload');
  check(s.playfield.score === saved.score && s.playfield.moves === saved.moves, 'score and moves came back',
    `${s.playfield.score}/${s.playfield.moves} vs ${saved.score}/${saved.moves}`);

  // ---- the browser's back button is the back key: in a game it opens the pause screen ------
  const paused = async () => (await ask({ cmd: 'state' })).active.includes('Paused');
  // (a screen takes the key once its entrance has ended: pressed until it answers)
  const backed = await waitFor('the pause screen from the back button', async () => {
    if (await paused()) return true;
    await evaluate('history.back()');
    await sleep(500);
    return false;
  }, 30000).catch(() => false);
  check(backed, "the browser's back button pauses the game", await evaluate('Module.bpLifecycleLog.join(" ")'));
  await tapUntil('the game again', 'Paused/btn-continue', async () => !(await paused()));

  // Two presses faster than the page answers them (both sent before it sees the first): two
  // back keys, and the page stays with its entries back on top.
  const level = await evaluate('history.state && history.state.blockpuzzle');
  await evaluate('Module.bpLifecycleLog.length = 0; window.bpSamePage = true; history.back(); history.back(); true');
  const twoBacks = await waitFor('two back keys', async () => (await evaluate('Module.bpLifecycleLog.join(" ")')) === 'back back', 5000).catch(() => false);
  await sleep(500);  // a third key or a navigation would show by now
  const after = await evaluate('[Module.bpLifecycleLog.join(" "), window.bpSamePage === true, history.state && history.state.blockpuzzle]');
  s = await ask({ cmd: 'state' });
  check(twoBacks && after[0] === 'back back' && after[1] && after[2] === level && s.stack[0] === 'GamePlay',
    'two quick presses of the back button are two back keys and the game stays', JSON.stringify(after) + ' ' + JSON.stringify(s.active));
  await tapUntil('the game after two backs', 'Paused/btn-continue', async () => !(await paused()));

  // ---- a hidden page is the app in the background, shown again the foreground ---------------
  const other = await send('Target.createTarget', { url: 'about:blank' });
  await send('Target.activateTarget', { targetId: other.targetId });
  const hidden = await waitFor('the page to be hidden', async () => (await evaluate('document.visibilityState')) === 'hidden', 5000).catch(() => false);
  await send('Target.closeTarget', { targetId: other.targetId });
  await send('Target.activateTarget', { targetId });
  if (hidden) {
    await waitFor('the page to be shown', async () => (await evaluate('document.visibilityState')) === 'visible', 5000).catch(() => false);
    const seen = await evaluate('Module.bpLifecycleLog.join(" ")');
    check(/hidden shown$/.test(seen), 'hiding and showing the page reach the game as background and foreground', seen);
    s = await ask({ cmd: 'state' });
    check(JSON.stringify(s.stack) === '["GamePlay"]' && s.playfield && s.playfield.moves === saved.moves, 'the game is still there after the page was hidden');
  } else {
    console.log('     (this browser keeps a background tab visible; the hidden-page check is skipped)');
  }

  // ---- every mode plays: start it, close its help, place a shape, go home --------------------
  const stackIs = (names) => async () => {
    const t = await ask({ cmd: 'state' });
    return t && JSON.stringify(t.stack) === JSON.stringify(names) ? t : null;
  };
  await tapUntil('the pause screen', 'btn-pause', paused);
  await tapUntil('the menu from the pause screen', 'Paused/btn-home', stackIs(['GamePlay', 'MainScreen']));
  const spots = [[0, 0], [5, 5], [0, 5], [5, 0], [3, 3], [7, 2], [2, 7]];
  for (const [button, mode] of [['btn-timed', 'TIMED'], ['btn-blast', 'BLAST'], ['btn-other-figures', 'ADVANCE'], ['btn-rotate-figures', 'ROTATE'], ['btn-classic', 'CLASSIC']]) {
    const started = await tapUntil(`the ${button} game`, button, async () => {
      const t = await ask({ cmd: 'state' });
      return t && t.stack[0] === 'GamePlay' && t.stack.length === 1 && t.playfield ? t : null;
    }).catch((e) => e.message);
    if (!check(typeof started === 'object', `${button} starts a game`, typeof started === 'string' ? started : started.mode)) continue;
    // A first game of a mode opens its help over the field; closing it starts the play.
    const helpGone = await waitFor(`${button}: the help closed`, async () => {
      const t = await ask({ cmd: 'state' });
      if (!t.help) return t;
      await ask({ cmd: 'tap', target: `${t.help}/btn-close` });
      await sleep(400);
      return null;
    }).catch((e) => e.message);
    await waitFor(`${button}: the shapes`, async () => {
      const t = await ask({ cmd: 'state' });
      return t.playfield && t.playfield.shapes.some((id) => id >= 0) ? t : null;
    }).catch(() => null);
    await sleep(800);
    let answer = null;
    const before = (await ask({ cmd: 'state' })).playfield.moves;
    const container = (await ask({ cmd: 'state' })).playfield.shapes.findIndex((id) => id >= 0);
    if (mode === 'ROTATE') {
      const turned = await ask({ cmd: 'tap_shape', container });
      check(turned.ok, 'rotate: a tap turns the shape', JSON.stringify(turned));
      await sleep(400);
    }
    for (const [row, column] of spots) {
      answer = await ask({ cmd: 'drag_shape', container, row, column });
      if (answer.placed) break;
      await sleep(300);
    }
    const after = await waitFor(`${button}: the move`, async () => {
      const t = await ask({ cmd: 'state' });
      return t.playfield && t.playfield.moves > before ? t : null;
    }, 5000).catch(() => null);
    check(answer && answer.placed && after && (mode === 'CLASSIC' || after.mode === mode),
      `${mode.toLowerCase()}: a shape placed`, JSON.stringify(answer) + (typeof helpGone === 'string' ? ' ' + helpGone : ''));
    await tapUntil(`${button}: the pause screen`, 'btn-pause', async () => (await ask({ cmd: 'state' })).active.includes('Paused')).catch(() => null);
    await tapUntil(`${button}: home`, 'Paused/btn-home', async () => (await ask({ cmd: 'state' })).stack.at(-1) === 'MainScreen').catch(() => null);
  }

  // ---- the data folder: the audio of a hidden page, a full storage, two tabs ------------------
  {
    const main = tabOf(session, targetId);
    onLoad = loaded();
    await page('Page.reload', { ignoreCache: true });
    await onLoad;
    await waitFor('the main menu', atMenu);
    // The classic games below start afresh (the one played so far may be near its end).
    check((await ask({ cmd: 'delete_pref', key: 'GameProgressCLASSIC' })).ok, 'the saved classic game set aside');
    await checkHiddenAudio(main);
    await checkFullStorage(main);
    await checkTwoTabs(main);
    await checkOldCopyIsRead(main);
    await waitFor('the main menu', atMenu);
  }

  // ---- a full browser storage: one log line, and the game goes on ------------------------
  await ask({ cmd: 'drain' });
  await evaluate(`(() => { IDBObjectStore.prototype.put = function () { throw new DOMException('The quota has been exceeded.', 'QuotaExceededError'); }; })()`);
  for (let i = 0; i < 3; ++i) {
    await ask({ cmd: 'set_pref', key: 'web-test-' + i, int: i });
    await sleep(300);
  }
  const drained = await ask({ cmd: 'drain' });
  const storageLines = drained.log.filter((l) => /browser's storage/.test(l.text));
  check(storageLines.length === 1, 'a full storage is logged once', JSON.stringify(storageLines));
  s = await ask({ cmd: 'step', frames: 5 });
  check(s.ok, 'the game goes on with a full storage');

  // ---- the fonts, cut to the string tables, still draw Japanese and Korean ------------------
  for (const lang of ['ja', 'ko']) {
    onLoad = loaded();
    await page('Page.navigate', { url: base + `index.html?lang=${lang}&seed=11` });
    await onLoad;
    const m = await waitFor(`the ${lang} menu`, atMenu).catch((e) => e.message);
    check(typeof m === 'object' && m.language === lang.toUpperCase(), `the menu in ${lang}`, typeof m === 'object' ? m.language : m);
    await sleep(500);
    check(true, `${lang} menu`, await screenshot(`web-menu-${lang}.png`));
  }

  // ---- the back button right after a load, and the back key on the menu leaving the page ------
  // A press as soon as the page has loaded (the program may still be starting) is one back
  // key, handed to the game once it runs. On the menu that quits the game, and the page goes
  // back to the one before it (here the Korean one), past its own entries and no further.
  // Where the page lands: the Korean page's entry, as the history had it before the page
  // puts its own entries back on top (a page loaded afresh) or as it stays (one the browser
  // kept in its cache).
  const koTop = await evaluate('window.bpKoPage = true; history.state && history.state.blockpuzzle');
  await page('Page.addScriptToEvaluateOnNewDocument', { source: 'window.bpArrival = history.state;' });
  onLoad = loaded();
  await page('Page.navigate', { url: base + 'index.html?lang=de&seed=11' });
  await onLoad;
  const early = await evaluate('window.bpSamePage = true; const ready = !!window.blockpuzzle; history.back(); ready');
  // (a press the menu took during its entrance is pressed again, once the first is seen)
  const gone = await waitFor('the page to be left', async () => {
    if (!(await evaluate('window.bpSamePage === true'))) return true;
    const seen = await evaluate('[!!Module.bpLeaving, Module.bpLifecycleLog ? Module.bpLifecycleLog.join(" ") : ""]').catch(() => [true, '']);
    if (!seen[0] && /back/.test(seen[1]) && await atMenu()) await evaluate('if (!Module.bpLeaving) history.back(); true');
    await sleep(500);
    return null;
  }, 30000).catch((e) => e.message);
  await waitFor('the page before', () => evaluate('document.readyState === "complete"'), 10000).catch(() => null);
  const landed = await evaluate('[location.search, window.bpKoPage === true, ((window.bpKoPage ? history.state : window.bpArrival) || {}).blockpuzzle]')
    .catch((e) => [e.message]);
  check(gone === true && /lang=ko/.test(landed[0]) && landed[2] === koTop,
    'a press right after the load reaches the game; on the menu it leaves to the page before',
    `${gone === true ? '' : gone + ' '}${JSON.stringify(landed)}, Korean page's top ${koTop} (program ${early ? 'running' : 'still starting'} at the press)`);

  // ---- a desktop window: a centred 3:4 column at full height ------------------------------
  await page('Emulation.setTouchEmulationEnabled', { enabled: false });
  await page('Emulation.setDeviceMetricsOverride', { width: 1280, height: 800, deviceScaleFactor: 1, mobile: false });
  const desk = await waitFor('the canvas to follow the window', async () => {
    const c = await evaluate('(() => { const c = document.getElementById("canvas"); const r = c.getBoundingClientRect(); return [c.width, c.height, r.left, r.width, r.height]; })()');
    return c[0] === 600 && c[1] === 800 ? c : null;
  }, 5000).catch((e) => e.message);
  check(Array.isArray(desk) && desk[2] === 340 && desk[3] === 600 && desk[4] === 800, 'letterboxed on a desktop window', JSON.stringify(desk));
  await sleep(500);
  check(true, 'desktop window', await screenshot('web-desktop.png'));

  // ---- download size -------------------------------------------------------------------------
  let raw = 0, gz = 0;
  for (const f of ['index.wasm', 'index.js', 'index.data']) {
    const b = fs.readFileSync(path.join(webDir, f));
    raw += b.length;
    gz += zlib.gzipSync(b, { level: 9 }).length;
  }
  console.log(`     download: ${(raw / 1e6).toFixed(2)} MB (${(gz / 1e6).toFixed(2)} MB gzip-compressed); first drawn frame ${Math.round(firstFrameMs)} ms after navigation`);
  const pageErrors = consoleLines.filter((l) => /error|exception|abort/i.test(l) && !/browser's storage refused/.test(l));
  check(pageErrors.length === 0, 'no errors on the page', pageErrors.join(' | '));
  exitCode = failures ? 1 : 0;
} catch (e) {
  console.log('FAIL ' + e.message);
} finally {
  const errors = consoleLines.filter((l) => /error|exception|abort/i.test(l) && !/browser's storage refused/.test(l));
  if (exitCode !== 0 || errors.length) console.log('page console:\n  ' + consoleLines.slice(-40).join('\n  '));
  try { ws.close(); } catch {}
  const exited = new Promise((r) => chrome.once('exit', r));
  chrome.kill('SIGKILL');
  await exited;
  server.close();
  try { fs.rmSync(profile, { recursive: true, force: true }); } catch {}
}
console.log(exitCode === 0 ? 'web end-to-end test passed' : 'web end-to-end test FAILED');
process.exit(exitCode);
