// How a page keeps the screen's pace, seen from inside the browser: the
// test of the page (run_page.mjs) and the web benchmark (bench/web/pace.mjs)
// measure with the same code.
//
// `instrument` runs before the page's own scripts. It numbers the browser's
// animation frames and counts the pictures (the canvas writes of one task
// are one picture: putImageData for a 2D canvas, the draws for WebGL), each
// with the frame it is painted in: its own frame callback is asked first in
// every frame, and a message it posts from there comes only once the frame
// has been drawn, so a picture put in between was put inside the frame and
// is painted in it, and one put at any other moment is painted in the next.
// It notes each key event as the page gets it, with the last frame begun.

import {spawn} from 'node:child_process';

import {sleep} from './browser.mjs';

export const instrument = `(() => {
    const t = window.__project1Test = {presents: [], keys: [], frame: 0, inFrame: false};
    let open = false;
    const picture = () => {
        if (open) return;
        open = true;
        t.presents.push({at: performance.now(), frame: t.inFrame ? t.frame : t.frame + 1, inFrame: t.inFrame});
        queueMicrotask(() => { open = false; });
    };
    const wrap = (proto, name) => {
        if (!proto || !proto[name]) return;
        const own = proto[name];
        proto[name] = function (...args) { picture(); return own.apply(this, args); };
    };
    wrap(window.CanvasRenderingContext2D && CanvasRenderingContext2D.prototype, 'putImageData');
    for (const gl of [window.WebGLRenderingContext, window.WebGL2RenderingContext])
        if (gl) { wrap(gl.prototype, 'drawArrays'); wrap(gl.prototype, 'drawElements'); }
    const drawn = new MessageChannel();
    drawn.port1.onmessage = () => { t.inFrame = false; };
    const tick = () => {
        ++t.frame;
        t.inFrame = true;
        drawn.port2.postMessage(0);
        requestAnimationFrame(tick);
    };
    requestAnimationFrame(tick);
    for (const type of ['keydown', 'keyup'])
        window.addEventListener(type, (e) => {
            if (!e.repeat) t.keys.push({type, code: e.code, at: performance.now(), frame: t.frame});
        }, true);
})();`;

export const presents = (page) => page.evaluate('window.__project1Test.presents.length');

// Holds Right for `seconds` (every picture differs while the tank turns) and
// counts the pictures painted in each animation frame in between, the first
// and last frame left out.
export async function paceWhileTurning(page, seconds) {
    await page.key('keyDown', 'ArrowRight', 'ArrowRight', 39);
    await sleep(300);
    const frame0 = await page.evaluate('window.__project1Test.frame');
    await sleep(seconds * 1000);
    const frame1 = await page.evaluate('window.__project1Test.frame');
    await page.key('keyUp', 'ArrowRight', 'ArrowRight', 39);
    const shown = await page.evaluate(`window.__project1Test.presents
        .filter((p) => p.frame > ${frame0} && p.frame < ${frame1}).map((p) => p.frame)`);
    const perFrame = new Map();
    for (const f of shown) perFrame.set(f, (perFrame.get(f) || 0) + 1);
    const frames = frame1 - frame0 - 1;
    const one = [...perFrame.values()].filter((n) => n === 1).length;
    const more = [...perFrame.values()].filter((n) => n > 1).length;
    await sleep(300);
    return {frames, one, more, none: frames - perFrame.size, share: frames > 0 ? one / frames : 0};
}

// Presses Right `count` times at random moments, from rest: each press is
// held for a few frames and let go, and the tank comes to rest again before
// the next. For each: how many frames after the last one begun at the key
// event its picture is painted (1: in the first frame that begins after
// it), and the time from the event to the picture.
export async function pressesToFrames(page, count) {
    const results = [];
    for (let i = 0; i < count; ++i) {
        await sleep(250 + Math.random() * 50);
        const from = await page.evaluate('window.__project1Test.keys.length');
        await page.key('keyDown', 'ArrowRight', 'ArrowRight', 39);
        await sleep(70);
        await page.key('keyUp', 'ArrowRight', 'ArrowRight', 39);
        await sleep(150);
        const r = await page.evaluate(`(() => {
            const t = window.__project1Test;
            const key = t.keys.slice(${from}).find((k) => k.type === 'keydown');
            if (!key) return null;
            const shown = t.presents.find((p) => p.at > key.at);
            return shown ? {frames: shown.frame - key.frame, ms: shown.at - key.at} : null;
        })()`);
        results.push(r);
    }
    return results;
}

// The distribution of those frame counts, as text: "1: 38, 2: 2".
export function distribution(results) {
    const counts = new Map();
    for (const r of results) {
        const k = r ? String(r.frames) : 'none';
        counts.set(k, (counts.get(k) || 0) + 1);
    }
    return [...counts.entries()]
        .sort()
        .map(([k, n]) => `${k}: ${n}`)
        .join(', ');
}

// The cores the browser runs on for the page's pace (taskset's list): two,
// as on a small laptop; PROJECT1_WEB_CORES names others (a machine whose
// first cores are busy with a build).
export const paceCores = process.env.PROJECT1_WEB_CORES || '0,1';

// A busy laptop: `n` processes that spin on the given cores (taskset's list)
// until stop() is called.
export function busyCores(cores, n) {
    const spinners = [];
    for (let i = 0; i < n; ++i)
        spinners.push(spawn('taskset', ['-c', cores, process.execPath, '-e', 'for (;;) {}'], {stdio: 'ignore'}));
    return {
        stop: () => {
            for (const s of spinners) s.kill('SIGKILL');
        },
    };
}
