// The linter's rules for every .js and .mjs file of the repository: ESLint's
// recommended ones, with the globals of where each file runs. Run from the
// repository's root by the test js_lint (tools/js/check.mjs), which names
// this file, so that the patterns below are the root's.
import js from '@eslint/js';
import globals from 'globals';

// What Emscripten gives the scripts linked into a program (--pre-js,
// --js-library): its module object, its file system, its heaps and helpers.
const emscripten = Object.fromEntries(
    [
        'Module',
        'FS',
        'NODEFS',
        'HEAP8',
        'HEAPU8',
        'HEAP16',
        'HEAPU16',
        'HEAP32',
        'HEAPU32',
        'HEAPF32',
        'HEAPF64',
        'UTF8ToString',
        'stringToUTF8',
        'lengthBytesUTF8',
        'addToLibrary',
        'mergeInto',
        'LibraryManager',
        'wasmMemory',
        'wasmTable',
        'Asyncify',
        'autoAddDeps',
        'abort',
    ].map((name) => [name, 'writable']),
);

export default [
    {ignores: ['build*/**', '**/node_modules/**']},
    js.configs.recommended,
    {
        rules: {
            // An unused argument names what a caller passes; a caught error
            // may be ignored on purpose.
            'no-unused-vars': ['error', {args: 'none', caughtErrors: 'none'}],
        },
    },
    // The scripts run by Node: the tests' and benchmarks' drivers, this folder.
    {
        files: ['tests/**/*.mjs', 'bench/**/*.mjs', 'tools/**/*.js', 'tools/**/*.mjs'],
        languageOptions: {globals: globals.node},
    },
    // The page's own scripts, in the browser; its service worker in its own scope.
    // Classic scripts that share the program's script's scope.
    {
        files: ['platform/**/web/**/*.js'],
        languageOptions: {sourceType: 'script', globals: {...globals.browser, ...emscripten}},
    },
    {files: ['platform/**/web/**/service-worker.js'], languageOptions: {globals: globals.serviceworker}},
    // Linked into a program by Emscripten (--pre-js), classic scripts: for
    // Node (node_files.js) or a page (count_waits.js).
    {
        files: ['tests/web/*.js'],
        languageOptions: {sourceType: 'script', globals: {...globals.browser, ...globals.node, ...emscripten}},
    },
];
