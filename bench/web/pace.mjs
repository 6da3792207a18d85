// The web build's pace, measured in a headless browser engine (Chromium by
// default, Firefox ESR or WebKitGTK: tests/web/engines.mjs) as a busy laptop
// has it: the browser on two cores (taskset; PROJECT1_WEB_CORES names others,
// measure.mjs), alone and then beside two processes that spin on the same
// cores. For the page, for the engine's own floor (bench/web/floor: a page
// that only puts a picture in each animation frame) and, where the build has
// it, for the usual SDL2 way built for the browser (project1_usual_way: SDL's
// renderer on WebGL, emscripten_set_main_loop), interleaved in one run:
//   - the share of animation frames with exactly one picture while the tank
//     turns (every picture differs), and those with more or none;
//   - for presses of Right at random moments from rest, the frame in which
//     each is painted (1: the first frame that begins after the key event)
//     and the time from the key event to the picture being put (not for the
//     floor, which reads no keys).
// The page's size and first picture are bench/web/cpu.mjs's.
//
//   node --experimental-websocket bench/web/pace.mjs BUILD_WEB BROWSER [rounds] [seconds] [presses] [ENGINE]
//
// BROWSER is the engine's program: chromium, firefox-esr, or WebKitWebDriver
// for ENGINE webkit. Headless Chromium draws WebGL and composites on the
// processor, so the usual way's own frames come slower there than on a real
// machine: its figures are reported beside ours, not as a yardstick.

import {existsSync} from 'node:fs';
import {dirname, join} from 'node:path';
import {fileURLToPath} from 'node:url';

import {sleep} from '../../tests/web/browser.mjs';
import {startEngine} from '../../tests/web/engines.mjs';
import {
    busyCores,
    distribution,
    instrument,
    paceCores,
    paceWhileTurning,
    pressesToFrames,
} from '../../tests/web/measure.mjs';
import {median, pagesOf} from './pages.mjs';

const [build, browserPath, roundsArg = '3', secondsArg = '5', pressesArg = '40', engine = 'chromium'] =
    process.argv.slice(2);
if (!build || !browserPath) {
    console.error('usage: pace.mjs BUILD_WEB BROWSER [rounds] [seconds] [presses] [chromium|firefox|webkit]');
    process.exit(2);
}
const rounds = Number(roundsArg),
    seconds = Number(secondsArg),
    pressCount = Number(pressesArg);
const {page: pageDir, usual: usualDir} = pagesOf(build);
const floorDir = join(dirname(fileURLToPath(import.meta.url)), 'floor');
const cores = paceCores;
const percent = (x) => `${(100 * x).toFixed(1)} %`;

const pages = [
    {which: 'page', name: 'the page', keys: true},
    {which: 'floor', name: "the engine's floor (a picture put in each frame, nothing else)", keys: false},
];
const folders = {page: pageDir, floor: floorDir};
if (existsSync(usualDir)) {
    pages.push({which: 'usual', name: 'the usual SDL2 way', keys: true});
    folders.usual = usualDir;
} else {
    console.log(`no ${usualDir} in this build (PROJECT1_BENCH off): the usual SDL2 way left out`);
}
const session = await startEngine(engine, browserPath, folders, {
    lifetime: 120 + rounds * pages.length * (2 * seconds + pressCount * 0.6 + 10),
    cores,
});
console.log(`in ${engine}, on cores ${cores}`);
try {
    const results = new Map(pages.map((p) => [p.which, {idle: [], busy: [], presses: []}]));
    for (let round = 0; round < rounds; ++round)
        for (const {which, keys} of pages) {
            const page = await session.openPage(`/${which}/`, {width: 800, height: 600, ratio: 1, before: instrument});
            await page.until('window.__project1Test?.presents.length > 0', 20000);
            await sleep(1500);
            const r = results.get(which);
            r.idle.push(await paceWhileTurning(page, seconds));
            const load = busyCores(cores, 2);
            try {
                r.busy.push(await paceWhileTurning(page, seconds));
                if (keys) r.presses.push(...(await pressesToFrames(page, Math.ceil(pressCount / rounds))));
            } finally {
                load.stop();
            }
            await page.close();
            await sleep(500);
        }
    for (const {which, name, keys} of pages) {
        const r = results.get(which);
        const pace = (runs) =>
            runs.map((p) => `${percent(p.share)} (${p.one}/${p.frames}, ${p.more} more, ${p.none} none)`).join('; ');
        console.log(`${name}, frames with exactly one picture while turning:`);
        console.log(`  alone: ${pace(r.idle)}`);
        console.log(`  two busy processes beside it: ${pace(r.busy)}`);
        if (!keys) continue;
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
