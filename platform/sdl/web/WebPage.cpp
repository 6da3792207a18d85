#include "platform/sdl/web/WebPage.h"

#include <emscripten.h>

// The page's side, in the browser's own language. Module.project1Page holds
// what the calls share: the waits to end, the animation frames seen and
// waited for, the canvas's 2D context and its picture over the program's
// memory.

// clang-format off
EM_JS(void, project1_listen_to_page, (), {
    var page = Module.project1Page = {
        wakers: new Set(), frameWaiters: new Set(), framePending: false, framesBegun: 0,
        frames: [], lastFrame: 0, devicePixels: null,
        context: null, contextCanvas: null, image: null, firstKey: true, lastYield: performance.now()
    };
    // The canvas's 2D drawing, null when the browser gives none.
    page.drawing = function() {
        var canvas = Module.canvas;
        if (!canvas) return null;
        if (page.contextCanvas !== canvas || !page.context) {
            page.context = canvas.getContext('2d', {alpha: false});
            page.contextCanvas = canvas;
        }
        return page.context;
    };
    page.wake = function() {
        var wakers = Array.from(page.wakers);
        for (var i = 0; i < wakers.length; ++i) wakers[i]();
    };
    // The browser's animation frame: the moment it draws the page for the
    // display's next refresh. Whatever the callback's waits resume draws
    // into this frame, before it is painted. A frame counts for a tick only
    // when the program waits for one: one that comes while it is busy
    // elsewhere is gone before the program could draw into it.
    page.onFrame = function(time) {
        page.framePending = false;
        // The last 31 intervals between frames that followed each other.
        var interval = time - page.lastFrame;
        page.lastFrame = time;
        if (interval > 0 && interval < 100) {
            page.frames.push(interval);
            if (page.frames.length > 31) page.frames.shift();
        }
        if (page.frameWaiters.size === 0) return;
        page.framesBegun = (page.framesBegun + 1) >>> 0;
        page.wake();
    };
    // The events SDL takes wake the waits from SDL's own queue (the window's
    // event watch), once they are in it; these are the page's own.
    var events = ['resize', 'fullscreenchange'];
    for (var i = 0; i < events.length; ++i)
        window.addEventListener(events[i], page.wake, {passive: true});
    // A hidden page gets no animation frames: a wait for one ends.
    document.addEventListener('visibilitychange', page.wake, {passive: true});
    // Full screen is the browser's to grant, and only from a person's own
    // click or key; Escape leaves it, as everywhere.
    var fullScreen = function() {
        var root = document.documentElement;
        if (!document.fullscreenElement && root.requestFullscreen)
            root.requestFullscreen().catch(function() {});
    };
    window.addEventListener('click', fullScreen, {passive: true});
    window.addEventListener('keydown', function() {
        if (page.firstKey) { page.firstKey = false; fullScreen(); }
    }, {passive: true});
    // The canvas's exact device pixels, where the browser tells them.
    var canvas = Module.canvas;
    if (canvas && typeof ResizeObserver !== 'undefined') {
        try {
            new ResizeObserver(function(entries) {
                var entry = entries[entries.length - 1];
                var box = entry.devicePixelContentBoxSize && entry.devicePixelContentBoxSize[0];
                page.devicePixels = box ? [box.inlineSize, box.blockSize] : null;
                page.wake();
            }).observe(canvas, {box: 'device-pixel-content-box'});
        } catch (e) {
            page.devicePixels = null;
        }
    }
});

EM_JS(int, project1_yield_due, (), {
    return performance.now() - Module.project1Page.lastYield > 10 ? 1 : 0;
});

// A message to ourselves comes back at once, with no timer's least delay.
EM_ASYNC_JS(void, project1_yield, (), {
    await new Promise(function(resolve) {
        var channel = new MessageChannel();
        channel.port1.onmessage = function() { resolve(); };
        channel.port2.postMessage(0);
    });
    Module.project1Page.lastYield = performance.now();
});

EM_ASYNC_JS(void, project1_wait_for_page, (int ms), {
    var page = Module.project1Page;
    await new Promise(function(resolve) {
        var timer = 0;
        var done = function() {
            clearTimeout(timer);
            page.wakers.delete(done);
            resolve();
        };
        page.wakers.add(done);
        if (ms >= 0) timer = setTimeout(done, ms);
    });
    page.lastYield = performance.now();
});

EM_ASYNC_JS(void, project1_sleep, (double ms), {
    await new Promise(function(resolve) { setTimeout(resolve, ms); });
    Module.project1Page.lastYield = performance.now();
});

EM_JS(void, project1_wake, (), { Module.project1Page.wake(); });

// No timer: only the frame, an event or the page hidden end it. One frame is
// asked for at a time, so a wait that an event ended leaves it asked for,
// and the next wait gets that same frame.
EM_ASYNC_JS(void, project1_wait_for_frame_or_page, (), {
    var page = Module.project1Page;
    if (!document.hidden && !page.framePending) {
        page.framePending = true;
        requestAnimationFrame(page.onFrame);
    }
    await new Promise(function(resolve) {
        var done = function() {
            page.wakers.delete(done);
            page.frameWaiters.delete(done);
            resolve();
        };
        page.wakers.add(done);
        page.frameWaiters.add(done);
    });
    page.lastYield = performance.now();
});

EM_JS(int, project1_frames_begun, (), { return Module.project1Page.framesBegun | 0; });

EM_JS(int, project1_refresh_rate, (), {
    var frames = Module.project1Page.frames;
    if (frames.length < 15) return 0;
    var sorted = frames.slice().sort(function(a, b) { return a - b; });
    return Math.round(1000 / sorted[sorted.length >> 1]);
});

EM_JS(int, project1_canvas_pixels, (int* width, int* height), {
    var canvas = Module.canvas;
    var page = Module.project1Page;
    if (!canvas || !page.drawing()) return 0;
    var rect = canvas.getBoundingClientRect();
    var ratio = window.devicePixelRatio || 1;
    var w = Math.round(rect.width * ratio);
    var h = Math.round(rect.height * ratio);
    // The browser's own count is exact where the size times the ratio is
    // not whole; one that disagrees more is stale (or emulated).
    var exact = page.devicePixels;
    if (exact && Math.abs(exact[0] - w) <= 1 && Math.abs(exact[1] - h) <= 1) {
        w = exact[0];
        h = exact[1];
    }
    w = Math.max(w, 1);
    h = Math.max(h, 1);
    if (canvas.width !== w) canvas.width = w;
    if (canvas.height !== h) canvas.height = h;
    HEAP32[width >> 2] = w;
    HEAP32[height >> 2] = h;
    return 1;
});

EM_JS(int, project1_put_on_canvas, (const unsigned char* rgba, int width, int height, const int* rects,
                                    int count), {
    var page = Module.project1Page;
    var context = page.drawing();
    if (!context) return 0;
    // The picture is seen where it lies in the program's memory; the view is
    // made again when that memory grows or the picture moves or changes size.
    var image = page.image;
    if (!image || image.width !== width || image.height !== height || page.imageAt !== rgba ||
        page.imageMemory !== HEAPU8.buffer) {
        image = page.image = new ImageData(new Uint8ClampedArray(HEAPU8.buffer, rgba, width * height * 4),
                                           width, height);
        page.imageAt = rgba;
        page.imageMemory = HEAPU8.buffer;
    }
    for (var i = 0; i < count; ++i) {
        var r = (rects >> 2) + 4 * i;
        context.putImageData(image, 0, 0, HEAP32[r], HEAP32[r + 1], HEAP32[r + 2], HEAP32[r + 3]);
    }
    return 1;
});

EM_ASYNC_JS(int, project1_show_box, (const char* text, const char* caption), {
    if (!document.body || typeof HTMLDialogElement === 'undefined') return 0;
    var box = document.createElement('dialog');
    box.className = 'project1-box';
    var title = document.createElement('h1');
    title.textContent = UTF8ToString(caption);
    var message = document.createElement('p');
    message.textContent = UTF8ToString(text);
    var ok = document.createElement('button');
    ok.textContent = 'OK';
    box.append(title, message, ok);
    document.body.append(box);
    await new Promise(function(resolve) {
        ok.addEventListener('click', function() { box.close(); });
        box.addEventListener('close', resolve);
        box.showModal();
        ok.focus();
    });
    box.remove();
    if (Module.project1Page) Module.project1Page.lastYield = performance.now();
    return 1;
});

EM_JS(int, project1_page_in_front, (), { return !document.hidden && document.hasFocus() ? 1 : 0; });
// clang-format on

namespace platform::sdl::web {

void ListenToPage() { project1_listen_to_page(); }

void WaitForPage(int ms) { project1_wait_for_page(ms); }

void Sleep(std::uint64_t us) { project1_sleep(static_cast<double>(us) / 1000.0); }

void YieldIfDue()
{
    if (project1_yield_due())
        project1_yield();
}

void Wake() { project1_wake(); }

void WaitForFrameOrPage() { project1_wait_for_frame_or_page(); }

std::uint32_t FramesBegun() { return static_cast<std::uint32_t>(project1_frames_begun()); }

int RefreshRate() { return project1_refresh_rate(); }

bool CanvasPixels(int& width, int& height) { return project1_canvas_pixels(&width, &height) != 0; }

bool PutOnCanvas(const std::uint8_t* rgba, int width, int height, const int* rects, int count)
{
    return project1_put_on_canvas(rgba, width, height, rects, count) != 0;
}

bool ShowBox(const std::string& text, const std::string& caption)
{
    return project1_show_box(text.c_str(), caption.c_str()) != 0;
}

bool PageInFront() { return project1_page_in_front() != 0; }

} // namespace platform::sdl::web
