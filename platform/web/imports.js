// The program's imports from the page (platform/web/Page.h says what each
// does): each is a call into the page's side (page.js), which the program's
// script holds before its runtime. Given to the link as --js-library.

/* global project1Page */

mergeInto(LibraryManager.library, {
    project1_page_start: function () {
        project1Page.start();
    },
    project1_window_shown: function () {
        project1Page.shown();
    },
    project1_take_event: function (kind, key, alt) {
        return project1Page.takeEvent(kind, key, alt);
    },
    project1_wait: function (kind, ms) {
        return project1Page.wait(kind, ms);
    },
    project1_again_soon: function () {
        project1Page.againSoon();
    },
    project1_in_front: function () {
        return project1Page.inFront();
    },
    project1_read_keys: function (keys) {
        project1Page.readKeys(keys);
    },
    project1_claim_keys: function (keys) {
        project1Page.claimKeys(keys);
    },
    project1_frames_begun: function () {
        return project1Page.framesBegun();
    },
    project1_refresh_rate: function () {
        return project1Page.refreshRate();
    },
    project1_canvas_ready: function () {
        return project1Page.canvasReady();
    },
    project1_canvas_pixels: function (width, height) {
        return project1Page.canvasPixels(width, height);
    },
    project1_put_picture: function (rgba, width, height, left, top, rects, count, blackFirst) {
        return project1Page.putPicture(rgba, width, height, left, top, rects, count, blackFirst);
    },
    project1_show_box: function (text, caption) {
        return project1Page.showBox(text, caption);
    },
    project1_gamepad_count: function () {
        return project1Page.gamepadCount();
    },
    project1_gamepad_read: function (id, axes, buttons) {
        return project1Page.gamepadRead(id, axes, buttons);
    },
    project1_touch_read: function (x, y, travel) {
        return project1Page.touchRead(x, y, travel);
    },
});
