// Lints (ESLint, eslint.config.js) and checks the layout (Prettier,
// .prettierrc) of every .js and .mjs file of the repository; with --write,
// lays them out instead. Run by the test js_lint, and by hand after
// `npm ci` in this folder:
//
//   node tools/js/check.mjs [--write]
//
// A template the build fills in (configure_file's words between two at
// signs) is read with each such word as a name of the same length, so that
// both tools see JavaScript, and written back with the words as they were.

import {readdirSync, readFileSync, writeFileSync} from 'node:fs';
import {dirname, join, relative} from 'node:path';
import {fileURLToPath} from 'node:url';

const here = dirname(fileURLToPath(import.meta.url));
// The tools come from npm (package-lock.json); tools/bootstrap.sh installs them.
let ESLint, prettier;
try {
    ({ESLint} = await import('eslint'));
    prettier = await import('prettier');
} catch (error) {
    console.log(`skipped: the JavaScript tools are not installed (cd ${here} && npm ci): ${error.message}`);
    process.exit(77);
}
const root = join(here, '..', '..');
const write = process.argv.includes('--write');

// Every .js and .mjs file below the root but the builds', the tools'
// packages' and git's.
function scripts(folder) {
    const found = [];
    for (const entry of readdirSync(folder, {withFileTypes: true})) {
        if (entry.isDirectory()) {
            if (/^(build.*|node_modules|\..*)$/.test(entry.name)) continue;
            found.push(...scripts(join(folder, entry.name)));
        } else if (/\.m?js$/.test(entry.name)) {
            found.push(join(folder, entry.name));
        }
    }
    return found;
}

// Each word between two at signs as the name __WORD (of the same length),
// and back.
const placeholder = /@([A-Z][A-Z0-9_]*)@/g;
const fromTemplate = (text) => {
    const names = [...new Set([...text.matchAll(placeholder)].map((m) => `__${m[1]}`))];
    return {text: text.replace(placeholder, '__$1'), names};
};
const toTemplate = (text, names) => names.reduce((t, name) => t.replaceAll(name, `@${name.slice(2)}@`), text);

// The linter, and for a template one that knows its names as globals.
const linter = (names = []) =>
    new ESLint({
        cwd: root,
        overrideConfigFile: join(here, 'eslint.config.js'),
        overrideConfig: {languageOptions: {globals: Object.fromEntries(names.map((n) => [n, 'readonly']))}},
    });
const eslint = linter();
const formatter = await eslint.loadFormatter('stylish');
const prettierOptions = await prettier.resolveConfig(join(here, '.prettierrc'), {config: join(here, '.prettierrc')});
let failed = 0;
const results = [];
for (const file of scripts(root).sort()) {
    const original = readFileSync(file, 'utf8');
    const {text, names} = fromTemplate(original);
    results.push(...(await (names.length ? linter(names) : eslint).lintText(text, {filePath: file})));
    const laidOut = await prettier.format(text, {...prettierOptions, filepath: file});
    if (laidOut === text) continue;
    if (write) {
        writeFileSync(file, toTemplate(laidOut, names));
        console.log(`laid out ${relative(root, file)}`);
    } else {
        ++failed;
        console.log(`${relative(root, file)}: not as Prettier lays it out (node tools/js/check.mjs --write)`);
    }
}
const problems = results.reduce((n, r) => n + r.errorCount + r.warningCount, 0);
if (problems) console.log(await formatter.format(results));
console.log(`${results.length} files: ${problems} lint problems, ${failed} not laid out`);
process.exit(problems || failed ? 1 : 0);
