// Before the checked page's program (Project1Checked, --pre-js): counts the
// calls of each of its waits, the imports that Asyncify suspends on (every
// EM_ASYNC_JS function, imported as __asyncjs__<name>; the assertions keep
// the imports' names), in Module.project1Waits by name, so that
// run_waits.mjs can tell that it drove every one. The .wasm is compiled
// while it downloads, as Emscripten's own start does.
Module['instantiateWasm'] = function (imports, receive) {
    var counts = (Module['project1Waits'] = {});
    var seen = [];
    Object.keys(imports).forEach(function (module) {
        var table = imports[module];
        if (seen.indexOf(table) >= 0) return; // one table under two module names
        seen.push(table);
        Object.keys(table).forEach(function (key) {
            var wait = table[key];
            if (typeof wait !== 'function' || !/^__asyncjs__/.test(key)) return;
            var name = key.replace(/^__asyncjs__/, '');
            counts[name] = 0;
            table[key] = function () {
                ++counts[name];
                return wait.apply(this, arguments);
            };
        });
    });
    WebAssembly.instantiateStreaming(fetch('Project1.wasm'), imports).then(
        function (result) {
            receive(result.instance, result.module);
        },
        function (reason) {
            abort('the checked page could not start: ' + reason);
        },
    );
    return {};
};
