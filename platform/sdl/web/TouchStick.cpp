#include "platform/sdl/web/TouchStick.h"

#include <emscripten.h>

// Module.project1Stick is the finger: where it went down and where it is
// now, in the page's CSS pixels, and the stick's radius, fixed when the
// finger went down. The radius is a sixth of the picture's shorter side: a
// thumb's rest wobbles a few pixels and a browser lets a tap slip about ten,
// so half of it (the dead zone: 50 px on a 600 px picture, 32 on a phone's
// 390) stays clear of both, while a full push (about a centimetre on a
// phone) stays within a thumb's easy reach and the ring hides little of the
// picture.

// clang-format off
EM_JS(void, project1_listen_to_touches, (), {
    var stick = Module.project1Stick = {id: null, x0: 0, y0: 0, x: 0, y: 0, radius: 0, asked: false};
    var layer = function(size) {
        var e = document.createElement('div');
        e.setAttribute('aria-hidden', 'true');
        e.style.cssText = 'position:fixed;left:0;top:0;display:none;pointer-events:none;z-index:1;' +
                          'box-sizing:border-box;border-radius:50%;' + size;
        document.body.appendChild(e);
        return e;
    };
    var ring = layer('border:2px solid rgba(255,255,255,0.6);background:rgba(255,255,255,0.08)');
    var knob = layer('background:rgba(255,255,255,0.45)');
    var place = function(e, x, y, r) {
        e.style.width = e.style.height = (2 * r) + 'px';
        e.style.transform = 'translate(' + (x - r) + 'px,' + (y - r) + 'px)';
        e.style.display = 'block';
    };
    var draw = function() {
        if (stick.id === null) {
            ring.style.display = knob.style.display = 'none';
            return;
        }
        var dx = stick.x - stick.x0, dy = stick.y - stick.y0, r = stick.radius;
        var length = Math.sqrt(dx * dx + dy * dy);
        if (length > r) { dx *= r / length; dy *= r / length; }
        place(ring, stick.x0, stick.y0, r);
        place(knob, stick.x0 + dx, stick.y0 + dy, r * 0.4);
    };
    var radius = function() {
        var canvas = Module.canvas;
        var w = canvas ? canvas.getBoundingClientRect().width : window.innerWidth;
        var h = canvas ? canvas.getBoundingClientRect().height : window.innerHeight;
        return Math.min(w * 3 / 4, h) / 6;
    };
    var lift = function() {
        stick.id = null;
        draw();
    };
    var finger = function(e) {
        for (var i = 0; i < e.changedTouches.length; ++i)
            if (e.changedTouches[i].identifier === stick.id) return e.changedTouches[i];
        return null;
    };
    // The failure box keeps its own touches (its OK button).
    var mine = function(e) {
        var t = e.target;
        return !(t && t.closest && t.closest('dialog'));
    };
    var down = function(e) {
        if (!mine(e)) return;
        e.preventDefault();
        if (stick.id !== null || !e.changedTouches.length) return;
        var t = e.changedTouches[0];
        stick.id = t.identifier;
        stick.x0 = stick.x = t.clientX;
        stick.y0 = stick.y = t.clientY;
        stick.radius = radius();
        draw();
    };
    var move = function(e) {
        if (!mine(e)) return;
        e.preventDefault();
        var t = finger(e);
        if (!t) return;
        stick.x = t.clientX;
        stick.y = t.clientY;
        draw();
    };
    var up = function(e) {
        if (!mine(e)) return;
        e.preventDefault();
        if (!finger(e)) return;
        lift();
        // Full screen is granted only where a person's own touch ends.
        if (e.type === 'touchend' && !stick.asked) {
            stick.asked = true;
            var root = document.documentElement;
            if (!document.fullscreenElement && root.requestFullscreen)
                root.requestFullscreen().catch(function() {});
        }
    };
    var options = {capture: true, passive: false};
    window.addEventListener('touchstart', down, options);
    window.addEventListener('touchmove', move, options);
    window.addEventListener('touchend', up, options);
    window.addEventListener('touchcancel', up, options);
    window.addEventListener('contextmenu', function(e) { if (mine(e)) e.preventDefault(); }, {capture: true});
    // A finger lifted while the page was away tells the page nothing.
    window.addEventListener('blur', lift, {capture: true, passive: true});
    document.addEventListener('visibilitychange', function() { if (document.hidden) lift(); },
                              {capture: true, passive: true});
});

EM_JS(int, project1_touch_stick, (int* x, int* y, int travel), {
    var stick = Module.project1Stick;
    var at = function(d) { return Math.round(Math.max(-1, Math.min(1, d / stick.radius)) * travel); };
    var down = stick && stick.id !== null && stick.radius > 0;
    HEAP32[x >> 2] = down ? at(stick.x - stick.x0) : 0;
    HEAP32[y >> 2] = down ? at(stick.y - stick.y0) : 0;
    return down ? 1 : 0;
});
// clang-format on

namespace platform::sdl::web {

WebTouchStick::WebTouchStick() { project1_listen_to_touches(); }

bool WebTouchStick::Open(int id, AutoCentre)
{
    open_ = id == 0;
    return open_;
}

bool WebTouchStick::Read(JoystickState& state)
{
    state = JoystickState{};
    state.Min = -Travel;
    state.Max = Travel;
    if (!open_)
        return false;
    project1_touch_stick(&state.X, &state.Y, Travel);
    return true;
}

} // namespace platform::sdl::web
