// The web build's figures, measured in Debian's headless Chromium: the page's
// size (as served and gzip-compressed), the time from opening the page to its
// first picture, and the processor time of the tab while the tank turns
// (Right held, so every picture differs) at the display's pace, beside the
// usual SDL2 way built for the browser (project1_usual_way: SDL's renderer,
// emscripten_set_main_loop), interleaved in one run. The processor time is
// that of the whole browser (its renderer, GPU and other processes), as a
// share of one core, over `seconds` after a second to settle; each figure is
// the median of the rounds.
//
//   node --experimental-websocket bench/web/cpu.mjs BUILD_WEB CHROMIUM [rounds] [seconds] [WxH ...]
//
// BUILD_WEB is a configured and built web build folder (tools/bootstrap.sh
// test makes build-web).

import {readdirSync, readFileSync} from 'node:fs';
import {join} from 'node:path';
import {gzipSync} from 'node:zlib';

import {processTreeCpuMs, sleep, startBrowser} from '../../tests/web/browser.mjs';

const [build, chromiumPath, roundsArg = '4', secondsArg = '5', ...sizeArgs] = process.argv.slice(2);
if (!build || !chromiumPath) {
    console.error('usage: cpu.mjs BUILD_WEB CHROMIUM [rounds] [seconds] [WxH ...]');
    process.exit(2);
}
const rounds = Number(roundsArg), seconds = Number(secondsArg);
const sizes = (sizeArgs.length ? sizeArgs : ['800x600', '1920x1080']).map((s) => s.split('x').map(Number));
const pageDir = join(build, readdirSync(build).find((f) => /^Project1-.*-web$/.test(f)));
const usualDir = join(build, 'usual-way');

let raw = 0, packed = 0;
for (const f of readdirSync(pageDir)) {
    const data = readFileSync(join(pageDir, f));
    raw += data.length;
    packed += gzipSync(data, {level: 9}).length;
    console.log(`  ${f}: ${data.length} bytes, ${gzipSync(data, {level: 9}).length} gzip-compressed`);
}
console.log(`the page: ${raw} bytes, ${packed} gzip-compressed`);

const firstPicture = `(() => {
    const t = window.__project1Bench = {first: null};
    const put = CanvasRenderingContext2D.prototype.putImageData;
    CanvasRenderingContext2D.prototype.putImageData = function (...args) {
        if (t.first === null) t.first = performance.now();
        return put.apply(this, args);
    };
})();`;
const median = (xs) => [...xs].sort((a, b) => a - b)[xs.length >> 1];

const session = await startBrowser(chromiumPath, {page: pageDir, usual: usualDir});
try {
    for (const [width, height] of sizes) {
        const share = {page: [], usual: []}, first = [];
        for (let round = 0; round < rounds; ++round)
            for (const which of ['page', 'usual']) {
                const tab = await session.openPage(`/${which}/`, {width, height, ratio: 1, before: firstPicture});
                await sleep(1500);
                if (which === 'page') first.push(await tab.evaluate('window.__project1Bench.first'));
                await tab.key('keyDown', 'ArrowRight', 'ArrowRight', 39);
                await sleep(1000);
                const cpu0 = processTreeCpuMs(session.pid), t0 = Date.now();
                await sleep(seconds * 1000);
                const cpu1 = processTreeCpuMs(session.pid), t1 = Date.now();
                await tab.key('keyUp', 'ArrowRight', 'ArrowRight', 39);
                share[which].push((cpu1 - cpu0) / (t1 - t0) * 100);
                if (round === 0 && which === 'usual') console.log(`  ${tab.logs.join(' ')}`);
                if (tab.errors.length) console.log(`  ${which}: ${tab.errors.join(' | ')}`);
                await tab.close();
                await sleep(500);
            }
        const ours = median(share.page), usual = median(share.usual);
        console.log(`${width}x${height}: the page ${ours.toFixed(1)} % of a core, the usual SDL2 way ` +
                    `${usual.toFixed(1)} % (ratio ${(ours / usual).toFixed(2)}); first picture after ` +
                    `${Math.round(median(first))} ms (rounds: ${share.page.map((x) => x.toFixed(1)).join(', ')} | ` +
                    `${share.usual.map((x) => x.toFixed(1)).join(', ')})`);
    }
} finally {
    await session.close();
}
