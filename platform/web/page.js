// The page's side of the web binding, in the browser's own language: given
// to the program's script before its runtime (Emscripten's --pre-js), so it
// shares the runtime's scope (the program's memory, its exports). The
// imports the program calls (imports.js) are thin calls into this.
//
// What it keeps: the window's events for the program to take, the keys down
// by virtual-key code, the loop's wait and what ends it (an event, the next
// animation frame, a timer), the animation frames' pace, the canvas's 2D
// drawing and its picture over the program's memory, the failure box, the
// gamepads, the touch stick's finger. Nothing here blocks: where the program
// waits, its loop's run ends, and this resumes it (_project1_resume).

/* global _project1_resume */
/* exported project1Page */

var project1Page = (() => {
    'use strict';

    // platform::EventKind's values.
    const Kind = {Shown: 0, FocusGained: 1, FocusLost: 2, KeyDown: 5, KeyUp: 6, Repaint: 7};
    // project1_wait's kinds.
    const Wait = {None: -1, Event: 0, EventOrFrame: 1, EventOrTime: 2};
    // A hidden page gets no animation frames: while it still counts as
    // active (opened in a background tab, never yet deactivated) its ticks
    // come from a timer, as a hidden window's do on the desktop, at most 10
    // a second.
    const HiddenFrameMs = 100;
    const F4 = 0x73;

    // KeyboardEvent.code (the key's place, whatever the layout and Num Lock
    // say) to its Windows virtual-key code; Enter on the keypad is Enter.
    const VirtualKeys = (() => {
        const table = {
            Enter: 0x0d,
            Escape: 0x1b,
            Backspace: 0x08,
            Tab: 0x09,
            Space: 0x20,
            CapsLock: 0x14,
            Minus: 0xbd,
            Equal: 0xbb,
            BracketLeft: 0xdb,
            BracketRight: 0xdd,
            Backslash: 0xdc,
            Semicolon: 0xba,
            Quote: 0xde,
            Backquote: 0xc0,
            Comma: 0xbc,
            Period: 0xbe,
            Slash: 0xbf,
            IntlBackslash: 0xe2,
            PrintScreen: 0x2c,
            ScrollLock: 0x91,
            Pause: 0x13,
            Insert: 0x2d,
            Home: 0x24,
            PageUp: 0x21,
            Delete: 0x2e,
            End: 0x23,
            PageDown: 0x22,
            ArrowLeft: 0x25,
            ArrowUp: 0x26,
            ArrowRight: 0x27,
            ArrowDown: 0x28,
            NumLock: 0x90,
            NumpadDivide: 0x6f,
            NumpadMultiply: 0x6a,
            NumpadSubtract: 0x6d,
            NumpadAdd: 0x6b,
            NumpadEnter: 0x0d,
            NumpadDecimal: 0x6e,
            ContextMenu: 0x5d,
            ControlLeft: 0xa2,
            ShiftLeft: 0xa0,
            AltLeft: 0xa4,
            MetaLeft: 0x5b,
            ControlRight: 0xa3,
            ShiftRight: 0xa1,
            AltRight: 0xa5,
            MetaRight: 0x5c,
        };
        for (let i = 0; i < 26; ++i) table['Key' + String.fromCharCode(65 + i)] = 0x41 + i;
        for (let i = 0; i < 10; ++i) {
            table['Digit' + i] = 0x30 + i;
            table['Numpad' + i] = 0x60 + i;
        }
        for (let i = 1; i <= 24; ++i) table['F' + i] = 0x6f + i;
        return table;
    })();

    const events = [];
    const keys = new Uint8Array(256);
    const claimed = new Uint8Array(256);
    let waiting = Wait.None;
    let timer = 0;
    let framePending = false;
    let framesBegun = 0;
    const intervals = [];
    let lastFrame = 0;
    let shown = false;
    let inFront = false;
    let boxesOpen = 0;
    let firstKey = true;
    let pictures = 0;
    let devicePixels = null;
    let context = null;
    let contextCanvas = null;
    let image = null;
    let imageAt = 0;
    let imageMemory = null;
    let gamepads = [];
    let gamepadSeen = false;

    const resume = () => {
        if (boxesOpen === 0) _project1_resume();
    };
    // Ends the loop's wait, if it waits: it goes on now.
    const wake = () => {
        if (waiting === Wait.None || boxesOpen > 0) return;
        waiting = Wait.None;
        clearTimeout(timer);
        resume();
    };
    const push = (kind, key = 0, alt = false) => {
        events.push([kind, key, alt ? 1 : 0]);
        wake();
    };

    // The page is in front while it can be seen and has the keyboard; asked
    // each time, since a window restored brings no focus event.
    const front = () => !document.hidden && document.hasFocus();
    const checkFront = () => {
        if (!shown) return;
        const now = front();
        if (now === inFront) return;
        inFront = now;
        // Keys held while the page goes are let go: their release never comes.
        if (!now) keys.fill(0);
        push(now ? Kind.FocusGained : Kind.FocusLost);
    };

    // The browser's animation frame: the moment it draws the page for the
    // display's next refresh; the loop, resumed here, ticks and puts its
    // picture before the frame is painted. A frame counts for a tick only
    // when the loop waits for one: one that comes while it is busy elsewhere
    // (the failure box) is gone before a tick could draw into it.
    const onFrame = (time) => {
        framePending = false;
        const interval = time - lastFrame;
        lastFrame = time;
        if (interval > 0 && interval < 100) {
            intervals.push(interval);
            if (intervals.length > 31) intervals.shift();
        }
        if (waiting !== Wait.EventOrFrame) return;
        framesBegun = (framesBegun + 1) >>> 0;
        wake();
    };

    // Full screen is the browser's to grant, and only from a person's own
    // click, key or touch; Escape leaves it, as everywhere.
    const fullScreen = () => {
        const root = document.documentElement;
        if (!document.fullscreenElement && root.requestFullscreen) root.requestFullscreen().catch(() => {});
    };

    const inBox = (e) => {
        const t = e.target;
        return Boolean(t && t.closest && t.closest('dialog'));
    };
    const onKey = (e) => {
        if (inBox(e)) return;
        const vk = VirtualKeys[e.code] || 0;
        const down = e.type === 'keydown';
        // The claimed keys are the program's; the browser's shortcuts stay its own.
        if (vk && claimed[vk] && !e.ctrlKey && !e.altKey && !e.metaKey) e.preventDefault();
        if (down && firstKey) {
            firstKey = false;
            fullScreen();
        }
        if (vk) keys[vk] = down ? 1 : 0;
        push(down ? Kind.KeyDown : Kind.KeyUp, vk === F4 ? F4 : 0, e.altKey);
    };

    const drawing = () => {
        const canvas = Module.canvas;
        if (!canvas) return null;
        if (contextCanvas !== canvas || !context) {
            context = canvas.getContext('2d', {alpha: false});
            contextCanvas = canvas;
        }
        return context;
    };

    // The files this visit has fetched, handed to the service worker's first
    // install through the cache storage that a page shares with its worker
    // in every engine (WebKit's worker does not share the page's HTTP cache):
    // the program's and the script's bytes as the page kept them
    // (index.html), the document as the page's HTTP cache holds it. The
    // worker checks each against its build's sums; the handoff is deleted
    // once the worker is active.
    const handOver = (handoff) => {
        const fetched = Module.fetched || {};
        Module.fetched = null;
        const kept = (name) => Promise.resolve(fetched[name] || null);
        const cached = (name) => fetch(name, {cache: 'force-cache'}).catch(() => null);
        return caches
            .open(handoff)
            .then((cache) =>
                Promise.all(
                    [
                        ['./', cached(location.href)],
                        ['Project1.js', kept('Project1.js')],
                        ['Project1.wasm', kept('Project1.wasm')],
                    ].map(([name, got]) => got.then((r) => (r && r.ok ? cache.put(name, r) : null))),
                ),
            )
            .catch(() => {});
    };
    const keepForOffline = () => {
        const workers = navigator.serviceWorker;
        if (!workers || !window.isSecureContext) return;
        const handoff = 'Project1 ' + new URL('./', location.href).href + ' fetched';
        const cache = 'caches' in window;
        // Only before the first worker: with one, the page may not have come
        // from the network.
        workers
            .getRegistration()
            .then((known) => (known || !cache ? null : handOver(handoff)))
            .then(() => workers.register('service-worker.js'))
            .then(() => workers.ready)
            .then(() => cache && caches.delete(handoff))
            .catch((e) => {
                console.log('Project1 will not play offline: ' + e);
            });
    };

    // ---- the touch stick ----------------------------------------------------
    // The finger: where it went down and where it is now, in CSS pixels, and
    // the stick's radius, fixed when it went down: a sixth of the picture's
    // shorter side, so that half of it (the dead zone) stays clear of a
    // thumb's wobble and a tap's slip, and a full push is in easy reach.
    const stick = {id: null, x0: 0, y0: 0, x: 0, y: 0, radius: 0, asked: false};
    const listenToTouches = () => {
        const layer = (style) => {
            const e = document.createElement('div');
            e.setAttribute('aria-hidden', 'true');
            e.style.cssText =
                'position:fixed;left:0;top:0;display:none;pointer-events:none;z-index:1;' +
                'box-sizing:border-box;border-radius:50%;' +
                style;
            document.body.appendChild(e);
            return e;
        };
        const ring = layer('border:2px solid rgba(255,255,255,0.6);background:rgba(255,255,255,0.08)');
        const knob = layer('background:rgba(255,255,255,0.45)');
        const place = (e, x, y, r) => {
            e.style.width = e.style.height = 2 * r + 'px';
            e.style.transform = 'translate(' + (x - r) + 'px,' + (y - r) + 'px)';
            e.style.display = 'block';
        };
        const draw = () => {
            if (stick.id === null) {
                ring.style.display = knob.style.display = 'none';
                return;
            }
            let dx = stick.x - stick.x0;
            let dy = stick.y - stick.y0;
            const r = stick.radius;
            const length = Math.sqrt(dx * dx + dy * dy);
            if (length > r) {
                dx *= r / length;
                dy *= r / length;
            }
            place(ring, stick.x0, stick.y0, r);
            place(knob, stick.x0 + dx, stick.y0 + dy, r * 0.4);
        };
        const radius = () => {
            const canvas = Module.canvas;
            const rect = canvas ? canvas.getBoundingClientRect() : {width: innerWidth, height: innerHeight};
            return Math.min((rect.width * 3) / 4, rect.height) / 6;
        };
        const lift = () => {
            stick.id = null;
            draw();
        };
        const finger = (e) => {
            for (const t of e.changedTouches) if (t.identifier === stick.id) return t;
            return null;
        };
        const down = (e) => {
            if (inBox(e)) return;
            e.preventDefault();
            if (stick.id !== null || !e.changedTouches.length) return;
            const t = e.changedTouches[0];
            stick.id = t.identifier;
            stick.x0 = stick.x = t.clientX;
            stick.y0 = stick.y = t.clientY;
            stick.radius = radius();
            draw();
        };
        const move = (e) => {
            if (inBox(e)) return;
            e.preventDefault();
            const t = finger(e);
            if (!t) return;
            stick.x = t.clientX;
            stick.y = t.clientY;
            draw();
        };
        const up = (e) => {
            if (inBox(e)) return;
            e.preventDefault();
            if (!finger(e)) return;
            lift();
            // Full screen is granted only where a person's own touch ends.
            if (e.type === 'touchend' && !stick.asked) {
                stick.asked = true;
                fullScreen();
            }
        };
        const options = {capture: true, passive: false};
        addEventListener('touchstart', down, options);
        addEventListener('touchmove', move, options);
        addEventListener('touchend', up, options);
        addEventListener('touchcancel', up, options);
        addEventListener(
            'contextmenu',
            (e) => {
                if (!inBox(e)) e.preventDefault();
            },
            {capture: true},
        );
        // A finger lifted while the page was away tells the page nothing.
        addEventListener('blur', lift, {capture: true, passive: true});
        document.addEventListener(
            'visibilitychange',
            () => {
                if (document.hidden) lift();
            },
            {capture: true, passive: true},
        );
    };

    return {
        start() {
            addEventListener('keydown', onKey, {capture: true});
            addEventListener('keyup', onKey, {capture: true});
            addEventListener('focus', checkFront);
            addEventListener('blur', checkFront);
            // A hidden page gets no animation frames: a wait for one ends.
            document.addEventListener('visibilitychange', () => {
                checkFront();
                wake();
            });
            for (const type of ['resize', 'fullscreenchange']) addEventListener(type, () => push(Kind.Repaint));
            addEventListener('click', fullScreen, {passive: true});
            addEventListener('gamepadconnected', () => {
                gamepadSeen = true;
            });
            // The canvas's exact device pixels, where the browser tells them.
            const canvas = Module.canvas;
            if (canvas && typeof ResizeObserver !== 'undefined') {
                try {
                    new ResizeObserver((entries) => {
                        const entry = entries[entries.length - 1];
                        const box = entry.devicePixelContentBoxSize && entry.devicePixelContentBoxSize[0];
                        devicePixels = box ? [box.inlineSize, box.blockSize] : null;
                        wake();
                    }).observe(canvas, {box: 'device-pixel-content-box'});
                } catch {
                    devicePixels = null;
                }
            }
            listenToTouches();
        },

        shown() {
            shown = true;
            push(Kind.Shown);
            checkFront();
        },

        takeEvent(kind, key, alt) {
            const e = events.shift();
            if (!e) return 0;
            HEAP32[kind >> 2] = e[0];
            HEAP32[key >> 2] = e[1];
            HEAP32[alt >> 2] = e[2];
            return 1;
        },

        wait(kind, ms) {
            if (events.length > 0) return 0;
            waiting = kind;
            // One frame is asked for at a time: a wait that an event ended
            // leaves it asked for, and the next wait gets that same frame.
            if (kind === Wait.EventOrFrame && document.hidden) {
                timer = setTimeout(() => {
                    framesBegun = (framesBegun + 1) >>> 0;
                    wake();
                }, HiddenFrameMs);
            } else if (kind === Wait.EventOrFrame && !framePending) {
                framePending = true;
                requestAnimationFrame(onFrame);
            }
            if (kind === Wait.EventOrTime) timer = setTimeout(wake, ms);
            return 1;
        },

        // A message to ourselves comes back at once, with no timer's least delay.
        againSoon() {
            const channel = new MessageChannel();
            channel.port1.onmessage = resume;
            channel.port2.postMessage(0);
        },

        inFront: () => (front() ? 1 : 0),

        readKeys(out) {
            HEAPU8.set(keys, out);
        },

        claimKeys(from) {
            claimed.set(HEAPU8.subarray(from, from + 256));
        },

        framesBegun: () => framesBegun | 0,

        // The median of the last 31 intervals between animation frames.
        refreshRate() {
            if (intervals.length < 15) return 0;
            const sorted = intervals.slice().sort((a, b) => a - b);
            return Math.round(1000 / sorted[sorted.length >> 1]);
        },

        canvasReady: () => (drawing() ? 1 : 0),

        canvasPixels(width, height) {
            const canvas = Module.canvas;
            if (!canvas || !drawing()) return 0;
            const rect = canvas.getBoundingClientRect();
            const ratio = devicePixelRatio || 1;
            let w = Math.round(rect.width * ratio);
            let h = Math.round(rect.height * ratio);
            // The browser's own count is exact where the size times the ratio
            // is not whole; one that disagrees more is stale (or emulated).
            if (devicePixels && Math.abs(devicePixels[0] - w) <= 1 && Math.abs(devicePixels[1] - h) <= 1) {
                w = devicePixels[0];
                h = devicePixels[1];
            }
            w = Math.max(w, 1);
            h = Math.max(h, 1);
            // A new size leaves the canvas all black (it has no alpha).
            const resized = canvas.width !== w || canvas.height !== h;
            if (canvas.width !== w) canvas.width = w;
            if (canvas.height !== h) canvas.height = h;
            HEAP32[width >> 2] = w;
            HEAP32[height >> 2] = h;
            return resized ? 2 : 1;
        },

        putPicture(rgba, width, height, left, top, rects, count, blackFirst) {
            const drawn = drawing();
            if (!drawn) return 0;
            if (blackFirst) {
                drawn.fillStyle = '#000';
                drawn.fillRect(0, 0, drawn.canvas.width, drawn.canvas.height);
            }
            // The picture is seen where it lies in the program's memory; the
            // view is made again when that memory grows or the picture moves
            // or changes size.
            if (
                !image ||
                image.width !== width ||
                image.height !== height ||
                imageAt !== rgba ||
                imageMemory !== HEAPU8.buffer
            ) {
                image = new ImageData(new Uint8ClampedArray(HEAPU8.buffer, rgba, width * height * 4), width, height);
                imageAt = rgba;
                imageMemory = HEAPU8.buffer;
            }
            for (let i = 0; i < count; ++i) {
                const r = (rects >> 2) + 4 * i;
                drawn.putImageData(image, left, top, HEAP32[r], HEAP32[r + 1], HEAP32[r + 2], HEAP32[r + 3]);
            }
            // After this visit the page plays offline too: the service worker
            // is registered once the first picture is painted, so nothing it
            // fetches delays that.
            if (++pictures === 1) setTimeout(keepForOffline, 0);
            return 1;
        },

        // The failure box: the caption, the stop icon, the text and OK. No
        // pass of the loop runs while one is open; closing the last resumes it.
        showBox(text, caption) {
            if (!document.body || typeof HTMLDialogElement === 'undefined') return 0;
            const box = document.createElement('dialog');
            box.className = 'project1-box';
            const title = document.createElement('h1');
            title.textContent = UTF8ToString(caption);
            const row = document.createElement('div');
            row.className = 'project1-row';
            const svg = 'http://www.w3.org/2000/svg';
            const icon = document.createElementNS(svg, 'svg');
            icon.setAttribute('viewBox', '0 0 32 32');
            icon.setAttribute('role', 'img');
            icon.setAttribute('aria-label', 'Stop');
            icon.setAttribute('class', 'project1-stop');
            const disc = document.createElementNS(svg, 'circle');
            disc.setAttribute('cx', '16');
            disc.setAttribute('cy', '16');
            disc.setAttribute('r', '15');
            disc.setAttribute('fill', '#d0021b');
            const cross = document.createElementNS(svg, 'path');
            cross.setAttribute('d', 'M10 10L22 22M22 10L10 22');
            cross.setAttribute('stroke', '#fff');
            cross.setAttribute('stroke-width', '3.5');
            cross.setAttribute('stroke-linecap', 'round');
            icon.append(disc, cross);
            const message = document.createElement('p');
            message.textContent = UTF8ToString(text);
            row.append(icon, message);
            const ok = document.createElement('button');
            ok.textContent = 'OK';
            box.append(title, row, ok);
            document.body.append(box);
            ok.addEventListener('click', () => box.close());
            box.addEventListener('close', () => {
                box.remove();
                if (--boxesOpen === 0) resume();
            });
            ++boxesOpen;
            box.showModal();
            ok.focus();
            return 1;
        },

        gamepadCount() {
            // None before the browser says one is there (it shows none to a
            // page before a press on it): the first ask of the browser is
            // slow, and no reason to hold up the first picture.
            if (!gamepadSeen) return 0;
            const all = navigator.getGamepads ? navigator.getGamepads() : [];
            gamepads = Array.from(all || []).filter((pad) => pad && pad.connected);
            return gamepads.length;
        },

        gamepadRead(id, axes, buttons) {
            const pad = gamepads[id];
            if (!pad || !pad.connected) return 0;
            for (let i = 0; i < 3; ++i) {
                const v = i < pad.axes.length ? pad.axes[i] : 0;
                HEAP32[(axes >> 2) + i] = Math.max(-32768, Math.min(32767, Math.trunc(v * 32767)));
            }
            for (let i = 0; i < 32; ++i) HEAPU8[buttons + i] = i < pad.buttons.length && pad.buttons[i].pressed ? 1 : 0;
            return 1;
        },

        touchRead(x, y, travel) {
            const at = (d) => Math.round(Math.max(-1, Math.min(1, d / stick.radius)) * travel);
            const down = stick.id !== null && stick.radius > 0;
            HEAP32[x >> 2] = down ? at(stick.x - stick.x0) : 0;
            HEAP32[y >> 2] = down ? at(stick.y - stick.y0) : 0;
            return down ? 1 : 0;
        },
    };
})();
