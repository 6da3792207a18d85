// Linked before the web build's tests (tests/web/CMakeLists.txt): the folder
// Node runs them in, as the machine has it, becomes their working folder.
Module['preRun'] = Module['preRun'] || [];
Module['preRun'].push(function () {
    FS.mkdir('/cwd');
    FS.mount(NODEFS, {root: process.cwd()}, '/cwd');
    FS.chdir('/cwd');
});
