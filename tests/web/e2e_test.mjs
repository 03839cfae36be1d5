// End-to-end test of the browser build: serves build/web on 127.0.0.1, opens it in Debian's
// headless Chromium at a phone's size (390 x 844 CSS pixels, device pixel ratio 3, touch),
// drives the game through the page's automation function over the DevTools protocol, and
// checks that a saved game and a setting survive a reload. Then the page's own part: the
// server's types and compressed copies, the manifest and installability, the service worker
// and an offline start, a next build taking over, the loading screen and its failures, the
// end screen and the hint for a phone held sideways. Writes screenshots (the menu, a play
// field, the loading, failure, end and landscape screens), and prints the measured figures
// (download size, navigation to the loading screen and to the first drawn frame, a busy
// frame's main-thread time).
//
// usage: node --experimental-websocket tests/web/e2e_test.mjs [--web DIR] [--out DIR]
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import zlib from 'node:zlib';

import { serveFolder } from '../../tools/web/serve.mjs';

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

// ---- the build folder, served as tools/web/serve.mjs serves it --------------------------
// (a test may stand in a next build's service worker for the one in the folder)
const serveBuild = serveFolder(webDir);
let nextWorker = null;
const server = http.createServer((req, res) => {
  if (nextWorker && new URL(req.url, 'http://localhost').pathname === '/sw.js') {
    res.writeHead(200, { 'Content-Type': 'text/javascript', 'Cache-Control': 'no-cache' });
    res.end(nextWorker);
  } else {
    serveBuild(req, res);
  }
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
    if (msg.method === 'Runtime.consoleAPICalled' && msg.sessionId === session) {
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

// ==== the page's own part: serving, install, offline, the loading screen and its failures,
// the end screen and the hint for a phone held sideways ======================================
// Each check runs in a browser context of its own (its service worker, caches and storage
// start empty), in tabs driven through their own DevTools session.

// The page's words as the string tables have them (the page must show these).
function tableText(lang, key) {
  const xml = fs.readFileSync(path.join(webDir, '..', '..', 'assets', `strings-${lang}.xml`), 'utf8');
  const m = new RegExp(`<string name="${key}" text="([^"]*)"`).exec(xml);
  if (!m) throw new Error(`no ${key} in strings-${lang}.xml`);
  return m[1].replace(/\\n/g, '\n').replace(/&#160;/g, '\u00a0').replace(/&amp;/g, '&').replace(/&quot;/g, '"');
}
const PHONE = { width: 390, height: 844, deviceScaleFactor: 3, mobile: true };
const MARKS = ['IsTutorCompleted', 'isBasicHelpShown', 'isHelpShown_TIMED', 'isHelpShown_BLAST', 'isHelpShown_ADVANCE', 'isHelpShown_ROTATE'];

// A tab in the context, at a phone's size; `direct`: opened on `url` itself (no page before it).
async function openTab(url, browserContextId, { metrics = PHONE, direct = false } = {}) {
  const { targetId } = await send('Target.createTarget', { url: direct ? url : 'about:blank', browserContextId });
  const { sessionId } = await send('Target.attachToTarget', { targetId, flatten: true });
  const tab = {
    targetId,
    cmd: (method, params = {}) => send(method, params, sessionId),
    on(method, fn) {
      const l = (msg) => { if (msg.sessionId === sessionId && msg.method === method) fn(msg.params); };
      listeners.push(l);
    },
    async eval(expr) {
      const r = await tab.cmd('Runtime.evaluate', { expression: expr, returnByValue: true, awaitPromise: true });
      if (r.exceptionDetails) throw new Error('page: ' + JSON.stringify(r.exceptionDetails.exception?.description ?? r.exceptionDetails.text));
      return r.result.value;
    },
    async ask(c) {
      const answer = await tab.eval(`window.blockpuzzle && window.blockpuzzle.automation(${JSON.stringify(JSON.stringify(c))})`);
      return answer ? JSON.parse(answer) : null;
    },
    async go(where, how = 'Page.navigate') {
      const done = new Promise((resolve) => {
        const l = (msg) => {
          if (msg.sessionId === sessionId && msg.method === 'Page.loadEventFired') {
            listeners.splice(listeners.indexOf(l), 1);
            resolve();
          }
        };
        listeners.push(l);
      });
      await tab.cmd(how, how === 'Page.navigate' ? { url: where } : {});
      await done;
    },
    async shot(name) {
      const r = await tab.cmd('Page.captureScreenshot', { format: 'png' });
      const file = path.join(outDir, name);
      fs.writeFileSync(file, Buffer.from(r.data, 'base64'));
      return file;
    },
    // The page's screen named by id: [shown, its data-state, its text].
    screenOf: (id) => tab.eval(`(() => { const e = document.getElementById(${JSON.stringify(id)});
      return e ? [!e.hidden && getComputedStyle(e).display !== 'none' && !e.classList.contains('bp-gone'), e.getAttribute('data-state'), e.innerText.trim()] : null; })()`),
    firstFrame: () => tab.eval('window.blockpuzzle && window.blockpuzzle.timings().firstFrame'),
    atMenu: async () => {
      const s = await tab.ask({ cmd: 'state' });
      return s && s.ok && s.splash === false && JSON.stringify(s.stack) === '["MainScreen"]' ? s : null;
    },
  };
  await tab.cmd('Page.enable');
  await tab.cmd('Runtime.enable');
  if (metrics) {
    await tab.cmd('Emulation.setDeviceMetricsOverride', metrics);
    await tab.cmd('Emulation.setTouchEmulationEnabled', { enabled: metrics.mobile, maxTouchPoints: 1 });
  }
  if (url && !direct) await tab.go(url);
  return tab;
}
const newContext = async () => (await send('Target.createBrowserContext', {})).browserContextId;

// The static server: the type, the encoding the request accepts (brotli before gzip), a copy
// that is the file itself, a 304 for a file the browser has, and nothing outside the folder.
async function checkServing() {
  const get = (name, headers = {}) => new Promise((resolve, reject) => {
    http.get(base + name, { headers }, (res) => {
      const parts = [];
      res.on('data', (d) => parts.push(d));
      res.on('end', () => resolve({ status: res.statusCode, headers: res.headers, body: Buffer.concat(parts) }));
    }).on('error', reject);
  });
  const unpack = { br: zlib.brotliDecompressSync, gzip: zlib.gunzipSync, undefined: (b) => b };
  const cases = [
    ['index.wasm', 'gzip, deflate, br', 200, 'application/wasm', 'br'],
    ['index.data', 'gzip, deflate', 200, 'application/octet-stream', 'gzip'],
    ['index.js', '', 200, 'text/javascript', undefined],
    ['manifest.webmanifest', 'br;q=0, gzip', 200, 'application/manifest+json', 'gzip'],
    ['sw.js', 'br', 200, 'text/javascript', 'br'],
    ['icon-192.png', 'gzip, br', 200, 'image/png', undefined],
    ['', 'gzip', 200, 'text/html', 'gzip'],
    ['index.wasm.br', 'br', 404],
    ['..%2f..%2fassets%2fstrings-en.xml', '', 404],
    ['favicon.ico', '', 404],
  ];
  const wrong = [];
  for (const [name, accept, status, type, encoding] of cases) {
    const r = await get(name, accept ? { 'accept-encoding': accept } : {});
    let fine = r.status === status;
    if (fine && status === 200) {
      const file = fs.readFileSync(path.join(webDir, name || 'index.html'));
      fine = r.headers['content-type'].startsWith(type) && r.headers['content-encoding'] === encoding &&
        r.headers['cache-control'] === 'no-cache' && unpack[encoding](r.body).equals(file);
    }
    if (!fine) wrong.push(`${name || '/'} (${accept || 'no encoding'}): ${r.status} ${r.headers['content-type']} ${r.headers['content-encoding']}`);
  }
  const first = await get('index.wasm', { 'accept-encoding': 'br' });
  const again = await get('index.wasm', { 'accept-encoding': 'br', 'if-none-match': first.headers.etag });
  if (again.status !== 304 || again.body.length) wrong.push(`a known file: ${again.status}`);
  check(wrong.length === 0, 'the server sends each file with its type, its compressed copy and revalidation', wrong.join('; '));
}

// First visit: the manifest parses and lists the icons, the page is installable, no request
// fails (the favicon included), the game's log lines are information, no deprecation. Then
// the service worker controls the page after one reload, and a reload offline starts.
async function checkInstallAndOffline() {
  const ctx = await newContext();
  const tab = await openTab(null, ctx);
  const failed = [], levels = [], deprecations = [];
  tab.on('Network.responseReceived', (p) => { if (p.response.status >= 400) failed.push(`${p.response.status} ${p.response.url}`); });
  tab.on('Network.loadingFailed', (p) => { if (!p.canceled) failed.push(`${p.errorText} ${p.requestId}`); });
  tab.on('Runtime.consoleAPICalled', (p) => levels.push([p.type, p.args.map((a) => a.value ?? '').join(' ')]));
  tab.on('Audits.issueAdded', (p) => { if (p.issue.code === 'DeprecationIssue') deprecations.push(JSON.stringify(p.issue.details.deprecationIssueDetails)); });
  await tab.cmd('Network.enable');
  await tab.cmd('Audits.enable');
  await tab.go(base + 'index.html?lang=en&seed=3');
  await waitFor('the first frame (install)', tab.firstFrame);
  for (const key of MARKS) await tab.ask({ cmd: 'set_pref', key, int: 1 });
  const firstVisit = await tab.firstFrame();

  const m = await tab.cmd('Page.getAppManifest');
  const icons = (JSON.parse(m.data || '{}').icons || []).map((i) => `${i.src} ${i.sizes} ${i.purpose}`);
  check(m.errors.length === 0 && JSON.stringify(icons) === JSON.stringify(['icon-192.png 192x192 any', 'icon-512.png 512x512 any', 'icon-maskable-512.png 512x512 maskable']),
    'the manifest parses without errors and lists the icons', JSON.stringify(m.errors) + ' ' + icons.join(', '));

  const controlled = () => tab.eval('!!(navigator.serviceWorker && navigator.serviceWorker.controller)');
  await waitFor('the service worker to be ready', () => tab.eval('navigator.serviceWorker.ready.then((r) => !!r.active)'), 20000);
  const fcp = await tab.eval("(performance.getEntriesByName('first-contentful-paint')[0] || {}).startTime");
  await waitFor('the marks to be stored', () => tab.eval('window.blockpuzzle.storageIdle()'));
  await tab.go(null, 'Page.reload');
  await waitFor('the first frame (second visit)', tab.firstFrame);
  const secondVisit = await tab.firstFrame();
  const build = /var BUILD = "([0-9a-f]+)"/.exec(fs.readFileSync(path.join(webDir, 'sw.js'), 'utf8'))[1];
  const stored = await tab.eval('caches.keys().then(async (k) => [k, (await (await caches.open(k[0])).keys()).length])');
  check((await controlled()) && JSON.stringify(stored[0]) === JSON.stringify([`blockpuzzle-${build}`]) && stored[1] === 8,
    'the service worker controls the page after one reload, from one cache named after the build', `caches ${JSON.stringify(stored)}`);

  await tab.cmd('Network.emulateNetworkConditions', { offline: true, latency: 0, downloadThroughput: -1, uploadThroughput: -1 });
  await tab.go(null, 'Page.reload');
  const offline = await waitFor('the menu offline', tab.atMenu, 30000).catch((e) => e.message);
  const offlineFrame = await tab.firstFrame().catch(() => null);
  check(typeof offline === 'object', 'a reload with the network offline reaches the menu', typeof offline === 'object' ? '' : offline);
  await tab.cmd('Network.emulateNetworkConditions', { offline: false, latency: 0, downloadThroughput: -1, uploadThroughput: -1 });

  // A next build: its worker installs beside the running game, which goes on with the old
  // one; the next launch (the tab closed, another opened) runs on it, the old cache gone.
  nextWorker = fs.readFileSync(path.join(webDir, 'sw.js'), 'utf8').replace(`var BUILD = "${build}"`, `var BUILD = "next${build}"`);
  const waiting = await tab.eval(`navigator.serviceWorker.getRegistration().then((r) => r.update().then(() => new Promise((done) => {
    const t = Date.now(), poll = () => (r.waiting || Date.now() - t > 15000 ? done(!!r.waiting) : setTimeout(poll, 100));
    poll();
  })))`);
  const during = [await tab.eval('caches.keys()'), !!(await tab.atMenu()), await tab.eval('navigator.serviceWorker.controller.scriptURL')];
  await send('Target.closeTarget', { targetId: tab.targetId });
  const next = await openTab(base + 'index.html?lang=en&seed=3', ctx);
  const nextMenu = await waitFor('the menu (next build)', next.atMenu).catch(() => null);
  const after = await waitFor('the old cache to go', async () => {
    const k = await next.eval('caches.keys()');
    return k.length === 1 ? k : null;
  }, 10000).catch(() => next.eval('caches.keys()'));
  nextWorker = null;
  check(waiting && during[0].length === 2 && during[1] && JSON.stringify(after) === JSON.stringify([`blockpuzzle-next${build}`]) && nextMenu !== null,
    'a next build waits beside the running game and replaces the cache on the next launch', JSON.stringify([waiting, during, after]));

  check(failed.length === 0, 'no request of the page fails (a favicon is served)', failed.join('; '));
  const info = levels.filter(([, t]) => /^\[info\] /.test(t));
  check(info.length > 0 && info.every(([type]) => type === 'info') && !levels.some(([type]) => type === 'warning'),
    "the game's information lines are information, and the page warns of nothing", JSON.stringify(levels.filter(([type]) => type !== 'info').slice(0, 5)));
  check(deprecations.length === 0, 'the page uses nothing deprecated', deprecations.join('; '));
  console.log(`     loading screen painted ${Math.round(fcp)} ms after navigation; first frame ${Math.round(firstVisit)} ms after navigation on a first visit, ${Math.round(secondVisit)} ms from the service worker, ${offlineFrame ? Math.round(offlineFrame) + ' ms' : 'none'} offline`);
  await send('Target.disposeBrowserContext', { browserContextId: ctx });
}

// Installing needs the browser's own profile (a separate context is a private one).
async function checkInstallable() {
  const tab = await openTab(base + 'index.html?lang=en', undefined);
  // This tab shares the default profile with the main tab, which owns the game's data: it
  // shows the other-tab screen instead of starting. Either way the page has loaded.
  const otherTab = () => tab.eval('(() => { const e = document.getElementById("bp-other-tab"); return !!e && e.getBoundingClientRect().height > 0; })()');
  await waitFor('the first frame or the other-tab screen (installable)', async () => (await tab.firstFrame()) || (await otherTab()));
  const inst = await tab.cmd('Page.getInstallabilityErrors').catch((e) => ({ installabilityErrors: [{ errorId: e.message }] }));
  check(inst.installabilityErrors.length === 0, 'the page meets the installability criteria', JSON.stringify(inst.installabilityErrors));
  await send('Target.closeTarget', { targetId: tab.targetId });
}

// The loading screen: the bytes received on a slow network, then a failed download of the
// program (a server error, a lost connection) and a browser without WebAssembly each show the
// message in the device's language with a retry, and a retry after a failed download plays.
async function checkLoadingScreen() {
  const ctx = await newContext();
  const tab = await openTab(null, ctx);
  await tab.cmd('Network.enable');
  await tab.cmd('Network.emulateNetworkConditions', { offline: false, latency: 40, downloadThroughput: 400 * 1024, uploadThroughput: -1 });
  const seen = new Set();
  let paintedAt = null, shotTaken = false;
  const navigated = tab.cmd('Page.navigate', { url: base + 'index.html?lang=en&seed=3' });
  await navigated;
  const progress = await waitFor('the download to end', async () => {
    const s = await tab.eval(`(() => { const e = document.getElementById('bp-loading');
      return e ? [e.getAttribute('aria-valuenow'), !e.hidden && !e.classList.contains('bp-gone'), (performance.getEntriesByName('first-contentful-paint')[0] || {}).startTime] : null; })()`).catch(() => null);
    if (!s) return null;
    if (s[2] !== undefined && paintedAt === null) paintedAt = s[2];
    if (s[1]) seen.add(Number(s[0]));
    if (!shotTaken && Number(s[0]) >= 30) {
      shotTaken = true;
      await tab.shot('web-loading.png');
    }
    return !s[1] ? [...seen].sort((a, b) => a - b) : null;
  }, 60000).catch((e) => e.message);
  const steps = Array.isArray(progress) ? progress.filter((p) => p > 0 && p < 100) : [];
  check(steps.length >= 3, 'the loading screen shows the bytes received under a slow network', `${JSON.stringify(progress)}; painted ${Math.round(paintedAt)} ms after navigation`);
  await tab.cmd('Network.emulateNetworkConditions', { offline: false, latency: 0, downloadThroughput: -1, uploadThroughput: -1 });

  // A failed program download, then the same download working again (from the network: the
  // service worker, installed by now, would answer from its cache).
  await tab.cmd('Network.setBypassServiceWorker', { bypass: true });
  let failWith = null;
  tab.on('Fetch.requestPaused', (p) => {
    if (failWith) failWith(p);
    else tab.cmd('Fetch.continueRequest', { requestId: p.requestId });
  });
  await tab.cmd('Fetch.enable', { patterns: [{ urlPattern: '*index.wasm*' }] });
  const cases = [
    ['a server error', 'de', (p) => tab.cmd('Fetch.fulfillRequest', { requestId: p.requestId, responseCode: 500, body: '' })],
    ['a lost connection', 'ja', (p) => tab.cmd('Fetch.failRequest', { requestId: p.requestId, errorReason: 'ConnectionReset' })],
  ];
  for (const [what, lang, how] of cases) {
    failWith = how;
    await tab.go(base + `index.html?lang=${lang}&seed=3`);
    const shown = await waitFor(`the failure screen (${what})`, async () => {
      const s = await tab.screenOf('bp-loading');
      return s && s[0] && s[1] === 'failed' ? s : null;
    }, 15000).catch((e) => e.message);
    const expected = [tableText(lang, 'txt-page-load-failed'), tableText(lang, 'txt-page-retry')];
    check(Array.isArray(shown) && expected.every((t) => shown[2].includes(t)), `${what} on the program's download shows the message in ${lang} and a retry`,
      Array.isArray(shown) ? shown[2].replace(/\n/g, ' / ') : shown);
    if (lang === 'de') await tab.shot('web-load-failed.png');
    failWith = null;
    await tab.eval(`document.querySelector('#bp-loading .bp-button').click(), true`);
    const played = await waitFor(`the game after the retry (${what})`, tab.firstFrame, 30000).catch((e) => e.message);
    check(typeof played === 'number', `after ${what}, the retry starts the game`, typeof played === 'number' ? '' : played);
  }
  await tab.cmd('Fetch.disable');

  const script = await tab.cmd('Page.addScriptToEvaluateOnNewDocument', { source: 'delete window.WebAssembly;' });
  await tab.go(base + 'index.html?lang=fr');
  const unsupported = await waitFor('the unsupported screen', async () => {
    const s = await tab.screenOf('bp-loading');
    return s && s[1] === 'unsupported' ? s : null;
  }, 10000).catch((e) => e.message);
  check(Array.isArray(unsupported) && unsupported[0] && unsupported[2].includes(tableText('fr', 'txt-page-unsupported')) && unsupported[2].includes(tableText('fr', 'txt-page-retry')),
    'a browser without WebAssembly gets the message in French and a retry', Array.isArray(unsupported) ? unsupported[2].replace(/\n/g, ' / ') : unsupported);
  await tab.cmd('Page.removeScriptToEvaluateOnNewDocument', { identifier: script.identifier });
  await send('Target.disposeBrowserContext', { browserContextId: ctx });
}

// A tab opened on the game's address: the back key on the menu quits to an end screen that
// offers to play again (the page is not loaded again); and a phone held sideways shows the
// hint over the game, which goes on running under it.
async function checkEndAndLandscape() {
  const ctx = await newContext();
  const first = await openTab(base + 'index.html?lang=es&seed=3', ctx);
  await waitFor('the first frame (end screen)', first.firstFrame);
  for (const key of MARKS) await first.ask({ cmd: 'set_pref', key, int: 1 });
  await waitFor('the marks to be stored', () => first.eval('window.blockpuzzle.storageIdle()'));
  await send('Target.closeTarget', { targetId: first.targetId });
  const tab = await openTab(base + 'index.html?lang=es&seed=3', ctx, { metrics: null, direct: true });
  await waitFor('the menu (end screen)', tab.atMenu);
  const history = await tab.eval('window.bpSamePage = true; history.length');
  const ended = await waitFor('the end screen', async () => {
    const s = await tab.screenOf('bp-end');
    if (s && s[0]) return s;
    if (!(await tab.eval('!!Module.bpLeaving'))) await tab.eval('history.back(), true');
    await sleep(500);
    return null;
  }, 30000).catch((e) => e.message);
  const same = await tab.eval('window.bpSamePage === true').catch(() => false);
  check(Array.isArray(ended) && same && ended[2].includes(tableText('es', 'txt-page-goodbye')) && ended[2].includes(tableText('es', 'txt-replay')),
    'the back key on the menu of a tab with no page before shows the end screen, in Spanish, without a reload',
    `${Array.isArray(ended) ? ended[2].replace(/\n/g, ' / ') : ended}; same page ${same}; history ${history}`);
  await sleep(400);
  const endShot = await tab.shot('web-end.png');
  await tab.eval(`document.querySelector('#bp-end .bp-button').click(), true`);
  // (the ended game's page answers until the new one replaces it)
  const again = await waitFor('the game again', async () => !(await tab.eval('window.bpSamePage === true')) && tab.atMenu(), 30000).catch((e) => e.message);
  check(typeof again === 'object', 'play again starts the game again', typeof again === 'object' ? endShot : again);

  // Sideways: the hint over the column, the game's frames going on; upright again: no hint.
  await tab.cmd('Emulation.setDeviceMetricsOverride', { width: 844, height: 390, deviceScaleFactor: 3, mobile: true, screenOrientation: { type: 'landscapePrimary', angle: 90 } });
  await tab.cmd('Emulation.setTouchEmulationEnabled', { enabled: true, maxTouchPoints: 1 });
  const hint = await waitFor('the hint', async () => {
    const s = await tab.screenOf('bp-turn');
    return s && s[0] ? s : null;
  }, 5000).catch((e) => e.message);
  const framesBefore = await tab.eval('Module.bpFrames');
  await sleep(500);
  const frames = (await tab.eval('Module.bpFrames')) - framesBefore;
  check(Array.isArray(hint) && hint[2].includes(tableText('es', 'txt-page-turn-phone')) && frames > 5,
    'a phone held sideways shows the hint in Spanish over the running game', `${Array.isArray(hint) ? hint[2] : hint}; ${frames} frames in 0.5 s under it`);
  check(true, 'landscape hint', await tab.shot('web-landscape.png'));
  await tab.cmd('Emulation.setDeviceMetricsOverride', PHONE);
  const upright = await waitFor('no hint upright', async () => {
    const s = await tab.screenOf('bp-turn');
    return s && !s[0] ? true : null;
  }, 5000).catch(() => false);
  check(upright, 'upright again, the hint is gone');
  await send('Target.disposeBrowserContext', { browserContextId: ctx });
}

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

  // ---- the page's own part (the functions above) ------------------------------------------
  await checkServing();
  await checkInstallAndOffline();
  await checkInstallable();
  await checkLoadingScreen();
  await checkEndAndLandscape();

  // ---- download size: every file a visit fetches (the service worker's list and itself), as
  // the server sends it: the gzip or the brotli copy, the icons as they are --------------------
  const listed = JSON.parse(/var FILES = (\[[^\]]*\]);/.exec(fs.readFileSync(path.join(webDir, 'sw.js'), 'utf8'))[1]);
  const sent = { '': 0, '.gz': 0, '.br': 0 };
  for (const f of [...listed, 'sw.js']) {
    for (const suffix of Object.keys(sent)) {
      const file = path.join(webDir, f + suffix);
      sent[suffix] += fs.existsSync(file) ? fs.statSync(file).size : fs.statSync(path.join(webDir, f)).size;
    }
  }
  const mb = (n) => (n / 1e6).toFixed(3);
  console.log(`     download: ${mb(sent[''])} MB (${mb(sent['.gz'])} MB gzip-compressed, ${mb(sent['.br'])} MB brotli); first drawn frame ${Math.round(firstFrameMs)} ms after navigation`);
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
