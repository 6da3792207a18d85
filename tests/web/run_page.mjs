// The web build's page end to end in Debian's headless Chromium, driven over
// the DevTools protocol: the page is served from 127.0.0.1 by this script
// alone, in a browser of its own (a fresh profile), and both end with it.
//
//   node --experimental-websocket run_page.mjs PAGE_DIR PROJECT1_WEB_FRAMES CHROMIUM
//
// PROJECT1_WEB_FRAMES (a program of the Linux build) says what the canvas
// read back shows. Each check prints a line; the last line counts them.
// Before the page's own scripts run, the test counts the pictures put onto
// the canvas (the putImageData calls of one task are one picture) and
// numbers the browser's animation frames, so that two pictures within one
// refresh can be told.

import {spawn, execFileSync} from 'node:child_process';
import {mkdtempSync, readFileSync, rmSync, writeFileSync} from 'node:fs';
import {createServer} from 'node:http';
import {tmpdir} from 'node:os';
import {extname, join, normalize} from 'node:path';

const [pageDir, framesTool, chromiumPath] = process.argv.slice(2);
if (!pageDir || !framesTool || !chromiumPath) {
    console.error('usage: run_page.mjs PAGE_DIR PROJECT1_WEB_FRAMES CHROMIUM');
    process.exit(2);
}
const scratch = mkdtempSync(join(tmpdir(), 'project1-web-'));
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
let passed = 0, failed = 0;
function check(what, ok, detail = '') {
    if (ok) ++passed;
    else ++failed;
    console.log(`${ok ? 'ok  ' : 'FAIL'} ${what}${detail ? ': ' + detail : ''}`);
}

// ---- the page's server, on the loopback address only ----------------------------
const types = {'.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm', '.png': 'image/png'};
const server = createServer((request, response) => {
    const path = normalize(decodeURIComponent(new URL(request.url, 'http://x').pathname)).replace(/^\/+/, '');
    let body;
    try {
        body = readFileSync(join(pageDir, path || 'index.html'));
    } catch {
        response.writeHead(404).end();
        return;
    }
    response.writeHead(200, {'Content-Type': types[extname(path || 'index.html')] || 'application/octet-stream',
                             'Cache-Control': 'no-store'});
    response.end(body);
});
await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
const origin = `http://127.0.0.1:${server.address().port}`;

// ---- the browser -----------------------------------------------------------------
const browser = spawn(chromiumPath, [
    '--headless=new', '--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
    '--disable-background-networking', '--disable-component-update', '--disable-sync',
    '--disable-extensions', '--no-default-browser-check', '--mute-audio',
    `--user-data-dir=${join(scratch, 'profile')}`, '--remote-debugging-port=0', 'about:blank',
], {stdio: ['ignore', 'ignore', 'pipe']});
const cpuOfBrowser = browser.pid;
const endpoint = await new Promise((resolve, reject) => {
    let seen = '';
    const timer = setTimeout(() => reject(new Error('Chromium did not start: ' + seen)), 30000);
    browser.stderr.on('data', (chunk) => {
        seen += chunk;
        const m = /DevTools listening on (ws:\/\/\S+)/.exec(seen);
        if (m) {
            clearTimeout(timer);
            resolve(m[1]);
        }
    });
    browser.on('exit', () => reject(new Error('Chromium ended: ' + seen)));
});

// ---- the DevTools protocol, one socket, sessions by id ---------------------------
const socket = new WebSocket(endpoint);
await new Promise((resolve, reject) => {
    socket.onopen = resolve;
    socket.onerror = reject;
});
let nextId = 1;
const waiting = new Map();
const listeners = new Set();
socket.onmessage = (event) => {
    const message = JSON.parse(event.data);
    if (message.id && waiting.has(message.id)) {
        const {resolve, reject} = waiting.get(message.id);
        waiting.delete(message.id);
        if (message.error) reject(new Error(JSON.stringify(message.error)));
        else resolve(message.result);
        return;
    }
    for (const listener of listeners) listener(message);
};
function send(method, params = {}, sessionId) {
    const id = nextId++;
    socket.send(JSON.stringify({id, method, params, sessionId}));
    return new Promise((resolve, reject) => waiting.set(id, {resolve, reject}));
}

const instrument = `(() => {
    const t = window.__project1Test = {presents: [], frame: 0};
    const put = CanvasRenderingContext2D.prototype.putImageData;
    let open = false;
    CanvasRenderingContext2D.prototype.putImageData = function (...args) {
        if (!open) {
            open = true;
            t.presents.push({at: performance.now(), frame: t.frame});
            queueMicrotask(() => { open = false; });
        }
        return put.apply(this, args);
    };
    const tick = () => { ++t.frame; requestAnimationFrame(tick); };
    requestAnimationFrame(tick);
})();`;

// A tab with the page at a size and device-pixel ratio; its console's errors collected.
async function openPage(width, height, ratio) {
    const {targetId} = await send('Target.createTarget', {url: 'about:blank'});
    const {sessionId} = await send('Target.attachToTarget', {targetId, flatten: true});
    const errors = [];
    listeners.add((m) => {
        if (m.sessionId !== sessionId) return;
        if (m.method === 'Runtime.exceptionThrown')
            errors.push(m.params.exceptionDetails.exception?.description || m.params.exceptionDetails.text);
        else if (m.method === 'Runtime.consoleAPICalled' && (m.params.type === 'error' || m.params.type === 'assert'))
            errors.push(m.params.args.map((a) => a.value ?? a.description).join(' '));
        else if (m.method === 'Log.entryAdded' && m.params.entry.level === 'error')
            errors.push(m.params.entry.text + (m.params.entry.url ? ' ' + m.params.entry.url : ''));
        else if (m.method === 'Page.javascriptDialogOpening') {
            errors.push('a dialog: ' + m.params.message);
            send('Page.handleJavaScriptDialog', {accept: true}, sessionId);
        }
    });
    const call = (method, params) => send(method, params, sessionId);
    await call('Runtime.enable');
    await call('Log.enable');
    await call('Page.enable');
    await call('Emulation.setFocusEmulationEnabled', {enabled: true});
    await call('Emulation.setDeviceMetricsOverride', {width, height, deviceScaleFactor: ratio, mobile: false});
    await call('Page.addScriptToEvaluateOnNewDocument', {source: instrument});
    await call('Page.navigate', {url: origin + '/'});
    const evaluate = async (expression) => {
        const r = await call('Runtime.evaluate', {expression, returnByValue: true, awaitPromise: true});
        if (r.exceptionDetails) throw new Error(r.exceptionDetails.text + ' in ' + expression);
        return r.result.value;
    };
    return {targetId, sessionId, call, evaluate, errors};
}

async function until(page, expression, ms) {
    const end = Date.now() + ms;
    while (Date.now() < end) {
        if (await page.evaluate(expression)) return true;
        await sleep(50);
    }
    return false;
}

// The canvas as read back, compared by the Linux build's program.
async function compare(page, mode) {
    const {width, height, data} = await page.evaluate(`(() => {
        const c = document.getElementById('canvas');
        const d = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
        let s = '';
        for (let i = 0; i < d.length; i += 0x8000) s += String.fromCharCode.apply(null, d.subarray(i, i + 0x8000));
        return {width: c.width, height: c.height, data: btoa(s)};
    })()`);
    const file = join(scratch, `screen-${width}x${height}-${mode}.rgba`);
    writeFileSync(file, Buffer.from(data, 'base64'));
    const said = execFileSync(framesTool, [file, String(width), String(height), mode], {encoding: 'utf8'});
    const result = {width, height, file};
    for (const line of said.trim().split('\n')) {
        const [key, value] = line.split(' ');
        result[key] = value === 'none' ? null : Number(value);
    }
    return result;
}

const key = (page, type, code, keyName, vk, extra = {}) =>
    page.call('Input.dispatchKeyEvent', {type, code, key: keyName, windowsVirtualKeyCode: vk, ...extra});
const presents = (page) => page.evaluate('window.__project1Test.presents.length');

try {
    // ---- 800x600 at ratio 1: the start picture, driving, the pace, a hidden tab ----
    const page = await openPage(800, 600, 1);
    check('the page shows a picture', await until(page, 'window.__project1Test?.presents.length > 0', 20000));
    const first = await page.evaluate('window.__project1Test.presents[0]?.at');
    console.log(`     first picture ${Math.round(first)} ms after the page was opened`);
    check('the page\'s title', (await page.evaluate('document.title')) === 'Project1');
    check('the favicon is the program\'s icon',
          (await page.evaluate(`fetch(document.querySelector('link[rel=icon]').href).then(r => r.ok)`)) === true);
    await sleep(1500); // the frame rate's text has had its first second
    const start = await compare(page, 'start');
    check('the exact start picture at 800x600', start.width === 800 && start.height === 600 &&
          start.differences === 0 && start.unsharp === 0, JSON.stringify(start));

    await key(page, 'keyDown', 'ArrowUp', 'ArrowUp', 38);
    await sleep(400);
    await key(page, 'keyUp', 'ArrowUp', 'ArrowUp', 38);
    await sleep(300);
    const driven = await compare(page, 'forward');
    check('holding Up drives the tank forward by its steps', driven.pose !== null && driven.pose > 0,
          JSON.stringify(driven));
    // The keypad's 8 by position, with Num Lock off and on.
    for (const [keyName, vk] of [['ArrowUp', 38], ['8', 104]]) {
        const before = (await compare(page, 'forward')).pose;
        await key(page, 'keyDown', 'Numpad8', keyName, vk, {isKeypad: true, location: 3});
        await sleep(200);
        await key(page, 'keyUp', 'Numpad8', keyName, vk, {isKeypad: true, location: 3});
        await sleep(300);
        const after = (await compare(page, 'forward')).pose;
        check(`keypad 8 (${keyName}) drives forward too`, before !== null && after !== null && after > before,
              `${before} -> ${after}`);
    }

    // Turning, every picture differs: at most one of them per animation frame.
    const from = await presents(page);
    const frame0 = await page.evaluate('window.__project1Test.frame');
    await key(page, 'keyDown', 'ArrowRight', 'ArrowRight', 39);
    await sleep(1500);
    const shown = await page.evaluate(`window.__project1Test.presents.slice(${from})`);
    const frames = (await page.evaluate('window.__project1Test.frame')) - frame0;
    const shared = shown.filter((p, i) => i > 0 && p.frame === shown[i - 1].frame).length;
    check('at most one picture per refresh', shown.length >= 10 && shared === 0 && shown.length <= frames + 1,
          `${shown.length} pictures in ${frames} animation frames, ${shared} sharing one`);

    // Another tab in front: the page is hidden, and draws nothing until it is back.
    const other = await send('Target.createTarget', {url: 'about:blank'});
    await send('Target.activateTarget', {targetId: other.targetId});
    const hidden = await until(page, 'document.hidden', 5000);
    await sleep(300);
    const atHide = await presents(page);
    await sleep(1500);
    const whileHidden = (await presents(page)) - atHide;
    check('a hidden tab stops drawing', hidden && whileHidden === 0,
          `hidden ${hidden}, ${whileHidden} pictures while hidden`);
    await send('Target.activateTarget', {targetId: page.targetId});
    await send('Target.closeTarget', {targetId: other.targetId});
    await until(page, '!document.hidden', 5000);
    const atShow = await presents(page);
    await sleep(1000);
    const afterShown = (await presents(page)) - atShow;
    check('drawing resumes when the tab is back', afterShown >= 5, `${afterShown} pictures in a second`);
    await key(page, 'keyUp', 'ArrowRight', 'ArrowRight', 39);
    await sleep(200);
    check('no error in the console (800x600)', page.errors.length === 0, page.errors.join(' | '));
    await send('Target.closeTarget', {targetId: page.targetId});

    // ---- device-pixel ratios 2 and 1.5: the canvas at the screen's real pixels ----
    const sharp = await openPage(800, 600, 2);
    await until(sharp, 'window.__project1Test?.presents.length > 0', 20000);
    await sleep(1500);
    const double = await compare(sharp, 'start');
    check('the exact start picture, sharp, at 1600x1200 (ratio 2)', double.width === 1600 &&
          double.height === 1200 && double.differences === 0 && double.unsharp === 0, JSON.stringify(double));
    check('no error in the console (ratio 2)', sharp.errors.length === 0, sharp.errors.join(' | '));
    await send('Target.closeTarget', {targetId: sharp.targetId});

    const half = await openPage(800, 600, 1.5);
    await until(half, 'window.__project1Test?.presents.length > 0', 20000);
    const size = await half.evaluate(`(() => { const c = document.getElementById('canvas'); return [c.width, c.height]; })()`);
    check('the canvas has the real pixels at ratio 1.5', size[0] === 1200 && size[1] === 900, size.join('x'));
    check('no error in the console (ratio 1.5)', half.errors.length === 0, half.errors.join(' | '));
    await send('Target.closeTarget', {targetId: half.targetId});
} catch (error) {
    check('the run', false, error.stack || String(error));
} finally {
    socket.close();
    browser.kill('SIGTERM');
    await new Promise((resolve) => {
        const timer = setTimeout(() => {
            browser.kill('SIGKILL');
            resolve();
        }, 5000);
        browser.on('exit', () => {
            clearTimeout(timer);
            resolve();
        });
        if (browser.exitCode !== null) resolve();
    });
    server.close();
    rmSync(scratch, {recursive: true, force: true});
}
void cpuOfBrowser;
console.log(`${passed} passed, ${failed} failed`);
process.exit(failed === 0 ? 0 : 1);
