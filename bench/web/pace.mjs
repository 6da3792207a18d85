// The web build's pace, measured in Debian's headless Chromium as a busy
// laptop has it: the browser on two cores (taskset; PROJECT1_WEB_CORES names
// others, measure.mjs), alone and then beside two processes that spin on the
// same cores. For the page and for the usual
// SDL2 way built for the browser (project1_usual_way: SDL's renderer on
// WebGL, emscripten_set_main_loop), interleaved in one run:
//   - the share of animation frames with exactly one picture while the tank
//     turns (every picture differs), and those with more or none;
//   - for presses of Right at random moments from rest, the frame in which
//     each is painted (1: the first frame that begins after the key event)
//     and the time from the key event to the picture being put.
// The page's size and first picture are bench/web/cpu.mjs's.
//
//   node --experimental-websocket bench/web/pace.mjs BUILD_WEB CHROMIUM [rounds] [seconds] [presses]
//
// Headless Chromium draws WebGL and composites on the processor, so the
// usual way's own frames come slower there than on a real machine: its
// figures are reported beside ours, not as a yardstick.

import {sleep, startBrowser} from '../../tests/web/browser.mjs';
import {
    busyCores,
    distribution,
    instrument,
    paceCores,
    paceWhileTurning,
    pressesToFrames,
} from '../../tests/web/measure.mjs';
import {median, pagesOf} from './pages.mjs';

const [build, chromiumPath, roundsArg = '3', secondsArg = '5', pressesArg = '40'] = process.argv.slice(2);
if (!build || !chromiumPath) {
    console.error('usage: pace.mjs BUILD_WEB CHROMIUM [rounds] [seconds] [presses]');
    process.exit(2);
}
const rounds = Number(roundsArg),
    seconds = Number(secondsArg),
    pressCount = Number(pressesArg);
const {page: pageDir, usual: usualDir} = pagesOf(build);
const cores = paceCores;
const percent = (x) => `${(100 * x).toFixed(1)} %`;

const session = await startBrowser(
    chromiumPath,
    {page: pageDir, usual: usualDir},
    {lifetime: 120 + rounds * 2 * (2 * seconds + pressCount * 0.6 + 10), cores},
);
try {
    const results = {page: {idle: [], busy: [], presses: []}, usual: {idle: [], busy: [], presses: []}};
    for (let round = 0; round < rounds; ++round)
        for (const which of ['page', 'usual']) {
            const page = await session.openPage(`/${which}/`, {width: 800, height: 600, ratio: 1, before: instrument});
            await page.until('window.__project1Test?.presents.length > 0', 20000);
            await sleep(1500);
            const r = results[which];
            r.idle.push(await paceWhileTurning(page, seconds));
            const load = busyCores(cores, 2);
            try {
                r.busy.push(await paceWhileTurning(page, seconds));
                r.presses.push(...(await pressesToFrames(page, Math.ceil(pressCount / rounds))));
            } finally {
                load.stop();
            }
            await page.close();
            await sleep(500);
        }
    for (const which of ['page', 'usual']) {
        const r = results[which];
        const name = which === 'page' ? 'the page' : 'the usual SDL2 way';
        const pace = (runs) =>
            runs
                .map((p) => `${percent(p.share)} (${p.one}/${p.frames}, ${p.more} more, ` + `${p.none} none)`)
                .join('; ');
        console.log(`${name}, frames with exactly one picture while turning:`);
        console.log(`  alone: ${pace(r.idle)}`);
        console.log(`  two busy processes beside it: ${pace(r.busy)}`);
        const ms = r.presses.filter((p) => p).map((p) => p.ms);
        const next = r.presses.filter((p) => p && p.frames === 1).length;
        console.log(
            `  presses (two busy processes): ${next} of ${r.presses.length} painted in the next frame; ` +
                `frames after the key's: ${distribution(r.presses)}; key event to picture ` +
                `${ms.length ? median(ms).toFixed(1) : '-'} ms median, ` +
                `${ms.length ? Math.max(...ms).toFixed(1) : '-'} ms most`,
        );
    }
} finally {
    await session.close();
}
