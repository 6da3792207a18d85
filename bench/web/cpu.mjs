// The web build's figures, measured in Debian's headless Chromium: the page's
// size (as served and gzip-compressed), the time from opening the page to its
// first picture, and the processor time of the tab while the tank turns
// (Right held, so every picture differs) at the display's pace, beside the
// usual SDL2 way built for the browser (project1_usual_way: SDL's renderer,
// emscripten_set_main_loop), interleaved in one run. Two processor times, as
// a share of one core over `seconds` after a second to settle: the tab's main
// thread (the DevTools protocol's TaskDuration: script, layout, paint) and
// the whole browser (every process: renderer, GPU, browser), which also holds
// the compositing. Each figure is the median of the rounds.
//
//   node --experimental-websocket bench/web/cpu.mjs BUILD_WEB CHROMIUM [rounds] [seconds] [WxH ...]
//
// BUILD_WEB is a configured and built web build folder (tools/bootstrap.sh
// test makes build-web).

import {existsSync} from 'node:fs';

import {processTreeCpuMs, sleep, startBrowser} from '../../tests/web/browser.mjs';
import {median, pagesOf, weigh} from './pages.mjs';

const [build, chromiumPath, roundsArg = '4', secondsArg = '5', ...sizeArgs] = process.argv.slice(2);
if (!build || !chromiumPath) {
    console.error('usage: cpu.mjs BUILD_WEB CHROMIUM [rounds] [seconds] [WxH ...]');
    process.exit(2);
}
const rounds = Number(roundsArg),
    seconds = Number(secondsArg);
const sizes = (sizeArgs.length ? sizeArgs : ['800x600', '1920x1080']).map((s) => s.split('x').map(Number));
const {page: pageDir, usual: usualDir} = pagesOf(build);
weigh(pageDir, 'the page');
// The usual way's page where the build has one (usual-way/, built where SDL2
// is built for the browser); else the page alone.
const kinds = existsSync(usualDir) ? ['page', 'usual'] : ['page'];

const firstPicture = `(() => {
    const t = window.__project1Bench = {first: null};
    const put = CanvasRenderingContext2D.prototype.putImageData;
    CanvasRenderingContext2D.prototype.putImageData = function (...args) {
        if (t.first === null) t.first = performance.now();
        return put.apply(this, args);
    };
})();`;

const session = await startBrowser(
    chromiumPath,
    {page: pageDir, usual: usualDir},
    {lifetime: 60 + sizes.length * rounds * kinds.length * (seconds + 6)},
);
try {
    for (const [width, height] of sizes) {
        const share = {page: [], usual: []},
            tab = {page: [], usual: []},
            first = [];
        for (let round = 0; round < rounds; ++round)
            for (const which of kinds) {
                const page = await session.openPage(`/${which}/`, {width, height, ratio: 1, before: firstPicture});
                await page.call('Performance.enable');
                await sleep(1500);
                if (which === 'page') first.push(await page.evaluate('window.__project1Bench.first'));
                await page.key('keyDown', 'ArrowRight', 'ArrowRight', 39);
                await sleep(1000);
                const taskSeconds = async () =>
                    (await page.call('Performance.getMetrics')).metrics.find((m) => m.name === 'TaskDuration').value;
                const task0 = await taskSeconds(),
                    cpu0 = processTreeCpuMs(session.pid),
                    t0 = Date.now();
                await sleep(seconds * 1000);
                const task1 = await taskSeconds(),
                    cpu1 = processTreeCpuMs(session.pid),
                    t1 = Date.now();
                await page.key('keyUp', 'ArrowRight', 'ArrowRight', 39);
                share[which].push(((cpu1 - cpu0) / (t1 - t0)) * 100);
                tab[which].push((((task1 - task0) * 1000) / (t1 - t0)) * 100);
                if (round === 0 && which === 'usual') console.log(`  ${page.logs.join(' ')}`);
                await page.close();
                await sleep(500);
            }
        const say = (what, xs) => {
            const ours = median(xs.page),
                usual = median(xs.usual);
            if (!xs.usual.length)
                return `${what}: the page ${ours.toFixed(1)} % (rounds ${xs.page.map((x) => x.toFixed(1)).join(', ')})`;
            return (
                `${what}: the page ${ours.toFixed(1)} %, the usual SDL2 way ${usual.toFixed(1)} % ` +
                `(ratio ${(ours / usual).toFixed(2)}; rounds ${xs.page.map((x) => x.toFixed(1)).join(', ')} | ` +
                `${xs.usual.map((x) => x.toFixed(1)).join(', ')})`
            );
        };
        console.log(`${width}x${height}, share of a core while turning:`);
        console.log(`  ${say("the tab's main thread", tab)}`);
        console.log(`  ${say('the whole browser', share)}`);
        console.log(`  the page's first picture after ${Math.round(median(first))} ms`);
    }
} finally {
    await session.close();
}
