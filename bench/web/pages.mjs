// What the web benchmarks share: the two pages of a web build (the
// program's folder and the usual SDL2 way's, bench/reference), their weight
// by file as a web host sends them (gzip -9), and the median of a figure's
// rounds.

import {readdirSync, readFileSync} from 'node:fs';
import {join} from 'node:path';

import {gzipOnce} from '../../tests/web/browser.mjs';

// The program's page folder (Project1-<version>-web) and the usual way's
// (usual-way) of the configured and built web build folder `build`.
export function pagesOf(build) {
    const page = readdirSync(build).find((f) => /^Project1-.*-web$/.test(f));
    if (!page) throw new Error(`no Project1-*-web folder in ${build}: is it a built web build?`);
    return {page: join(build, page), usual: join(build, 'usual-way')};
}

// Each file of `folder` with its size and its size gzip-compressed at level
// 9, and the totals; printed a line each under `title`. Each file is
// compressed once for the process, so the server answers with it at once.
export function weigh(folder, title) {
    const files = readdirSync(folder)
        .sort()
        .map((file) => {
            const data = readFileSync(join(folder, file));
            return {file, bytes: data.length, gzip: gzipOnce(data).length};
        });
    const total = {bytes: 0, gzip: 0};
    for (const f of files) {
        total.bytes += f.bytes;
        total.gzip += f.gzip;
        console.log(`  ${f.file}: ${f.bytes} bytes, ${f.gzip} gzip-compressed`);
    }
    console.log(`${title}: ${total.bytes} bytes, ${total.gzip} gzip-compressed`);
    return {files, ...total};
}

export const median = (xs) => [...xs].sort((a, b) => a - b)[xs.length >> 1];
