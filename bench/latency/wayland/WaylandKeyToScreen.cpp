// Key to screen under a wlroots compositor (sway), measured from outside as a
// player meets it: keys go in by their position through a virtual keyboard
// with the standard layout (evdev codes and an ordinary xkb keymap, unlike
// wtype, whose keymap is its own), and the output is watched through screen
// copies of each changed frame, stamped with the time the compositor showed
// it. The program under test is the focused, full-screen client.
//   project1_wayland_latency AFTER_MS hold KEY SECONDS   hold a key (right,
//                                    left, up, down)
//   project1_wayland_latency AFTER_MS latency PRESSES [PAUSE_MS PRESSES]
//                                    PRESSES presses of Right at random
//                                    moments, 300-700 ms apart, each right
//                                    after a frame was shown (the worst
//                                    phase): for each, the time until the
//                                    centre of the screen changes; one line
//                                    of figures; with PAUSE_MS, "pause" on a
//                                    line of its own, then after PAUSE_MS
//                                    (the focus taken away and given back
//                                    meanwhile) a second run of presses
// The keyboard is made at once and the keys begin AFTER_MS later: start the
// program under test in between. (SDL 2.26 crashes on a keyboard focus
// without a keymap, which a seat whose last keyboard has gone sends to a
// client that binds its keyboard.) Run with the compositor's WAYLAND_DISPLAY
// and XDG_RUNTIME_DIR. Started by bench/sway/measure.sh.

#include <linux/input-event-codes.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <wayland-client.h>
#include <xkbcommon/xkbcommon.h>

#include "virtual-keyboard-unstable-v1-client-protocol.h"
#include "wlr-screencopy-unstable-v1-client-protocol.h"

namespace {

[[noreturn]] void Fail(const std::string& why)
{
    std::fprintf(stderr, "project1_wayland_latency: %s\n", why.c_str());
    std::exit(1);
}

double NowMs()
{
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

struct Globals {
    wl_seat* Seat = nullptr;
    wl_shm* Shm = nullptr;
    wl_output* Output = nullptr;
    zwp_virtual_keyboard_manager_v1* Keyboards = nullptr;
    zwlr_screencopy_manager_v1* Copies = nullptr;
};

void OnGlobal(void* data, wl_registry* registry, std::uint32_t name, const char* interface,
              std::uint32_t version)
{
    auto* g = static_cast<Globals*>(data);
    const std::string_view is(interface);
    if (is == wl_seat_interface.name && !g->Seat)
        g->Seat = static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
    else if (is == wl_shm_interface.name)
        g->Shm = static_cast<wl_shm*>(wl_registry_bind(registry, name, &wl_shm_interface, 1));
    else if (is == wl_output_interface.name && !g->Output)
        g->Output = static_cast<wl_output*>(wl_registry_bind(registry, name, &wl_output_interface, 1));
    else if (is == zwp_virtual_keyboard_manager_v1_interface.name)
        g->Keyboards = static_cast<zwp_virtual_keyboard_manager_v1*>(
            wl_registry_bind(registry, name, &zwp_virtual_keyboard_manager_v1_interface, 1));
    else if (is == zwlr_screencopy_manager_v1_interface.name)
        g->Copies = static_cast<zwlr_screencopy_manager_v1*>(wl_registry_bind(
            registry, name, &zwlr_screencopy_manager_v1_interface, std::min<std::uint32_t>(version, 3)));
}
void OnGlobalRemove(void*, wl_registry*, std::uint32_t) {}
const wl_registry_listener RegistryListener{OnGlobal, OnGlobalRemove};

// A virtual keyboard with the standard US layout.
class Keyboard {
public:
    Keyboard(wl_display* display, const Globals& g) : display_(display)
    {
        keyboard_ = zwp_virtual_keyboard_manager_v1_create_virtual_keyboard(g.Keyboards, g.Seat);
        xkb_context* context = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
        const xkb_rule_names names{"evdev", "pc105", "us", "", ""};
        xkb_keymap* keymap =
            context ? xkb_keymap_new_from_names(context, &names, XKB_KEYMAP_COMPILE_NO_FLAGS) : nullptr;
        char* text = keymap ? xkb_keymap_get_as_string(keymap, XKB_KEYMAP_FORMAT_TEXT_V1) : nullptr;
        if (!text)
            Fail("no xkb keymap for the US layout");
        const std::size_t size = std::strlen(text) + 1;
        const int fd = memfd_create("keymap", MFD_CLOEXEC);
        if (fd < 0 || write(fd, text, size) != static_cast<ssize_t>(size))
            Fail("cannot hand the keymap over");
        zwp_virtual_keyboard_v1_keymap(keyboard_, WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1, fd,
                                       static_cast<std::uint32_t>(size));
        close(fd);
        std::free(text);
        xkb_keymap_unref(keymap);
        xkb_context_unref(context);
        wl_display_roundtrip(display_);
    }
    ~Keyboard() { zwp_virtual_keyboard_v1_destroy(keyboard_); }
    // Sends the key's change and returns when it was sent.
    enum class Change { Press, Release };
    double Key(std::uint32_t code, Change change)
    {
        const double at = NowMs();
        zwp_virtual_keyboard_v1_key(keyboard_, static_cast<std::uint32_t>(at), code,
                                    change == Change::Press ? WL_KEYBOARD_KEY_STATE_PRESSED
                                                            : WL_KEYBOARD_KEY_STATE_RELEASED);
        wl_display_flush(display_);
        return at;
    }

private:
    wl_display* display_;
    zwp_virtual_keyboard_v1* keyboard_ = nullptr;
};

// Copies of the output, each the next frame the compositor shows with a change.
class Screen {
public:
    Screen(wl_display* display, const Globals& g) : display_(display), g_(g) {}
    ~Screen()
    {
        if (buffer_)
            wl_buffer_destroy(buffer_);
        if (data_)
            munmap(data_, size_);
    }
    // The frame as it is, or the next one that changed; the time it was
    // shown, on the monotonic clock.
    enum class Which { Current, NextChanged };
    double Next(Which which)
    {
        frame_ = zwlr_screencopy_manager_v1_capture_output(g_.Copies, 0, g_.Output);
        wantChange_ = which == Which::NextChanged;
        done_ = failed_ = false;
        zwlr_screencopy_frame_v1_add_listener(frame_, &Listener, this);
        while (!done_ && !failed_)
            if (wl_display_dispatch(display_) < 0)
                Fail("the compositor went away");
        zwlr_screencopy_frame_v1_destroy(frame_);
        if (failed_)
            Fail("the screen copy failed");
        return shownMs_;
    }
    // The middle of the screen (where the tank stands), as it is in the last copy.
    std::vector<std::uint32_t> Middle() const
    {
        std::vector<std::uint32_t> out;
        for (std::uint32_t y = height_ * 2 / 5; y < height_ * 3 / 5; ++y) {
            const auto* row =
                reinterpret_cast<const std::uint32_t*>(static_cast<const char*>(data_) + y * stride_);
            out.insert(out.end(), row + width_ * 2 / 5, row + width_ * 3 / 5);
        }
        return out;
    }

private:
    static void OnBuffer(void* self, zwlr_screencopy_frame_v1*, std::uint32_t format, std::uint32_t width,
                         std::uint32_t height, std::uint32_t stride)
    {
        static_cast<Screen*>(self)->Buffer(format, width, height, stride);
    }
    void Buffer(std::uint32_t format, std::uint32_t width, std::uint32_t height, std::uint32_t stride)
    {
        if (!buffer_) {
            width_ = width;
            height_ = height;
            stride_ = stride;
            size_ = static_cast<std::size_t>(stride) * height;
            const int fd = memfd_create("screen", MFD_CLOEXEC);
            if (fd < 0 || ftruncate(fd, static_cast<off_t>(size_)) != 0)
                Fail("no memory for a screen copy");
            data_ = mmap(nullptr, size_, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
            wl_shm_pool* pool = wl_shm_create_pool(g_.Shm, fd, static_cast<std::int32_t>(size_));
            buffer_ = wl_shm_pool_create_buffer(pool, 0, static_cast<std::int32_t>(width),
                                                static_cast<std::int32_t>(height),
                                                static_cast<std::int32_t>(stride), format);
            wl_shm_pool_destroy(pool);
            close(fd);
        }
        if (wantChange_)
            zwlr_screencopy_frame_v1_copy_with_damage(frame_, buffer_);
        else
            zwlr_screencopy_frame_v1_copy(frame_, buffer_);
    }
    static void OnFlags(void*, zwlr_screencopy_frame_v1*, std::uint32_t) {}
    static void OnReady(void* self, zwlr_screencopy_frame_v1*, std::uint32_t hi, std::uint32_t lo,
                        std::uint32_t ns)
    {
        auto* s = static_cast<Screen*>(self);
        s->shownMs_ = ((static_cast<std::uint64_t>(hi) << 32) | lo) * 1e3 + ns / 1e6;
        s->done_ = true;
    }
    static void OnFailed(void* self, zwlr_screencopy_frame_v1*)
    {
        static_cast<Screen*>(self)->failed_ = true;
    }
    static void OnDamage(void*, zwlr_screencopy_frame_v1*, std::uint32_t, std::uint32_t, std::uint32_t,
                         std::uint32_t)
    {
    }
    static void OnDmabuf(void*, zwlr_screencopy_frame_v1*, std::uint32_t, std::uint32_t, std::uint32_t) {}
    static void OnBufferDone(void*, zwlr_screencopy_frame_v1*) {}
    static constexpr zwlr_screencopy_frame_v1_listener Listener{OnBuffer, OnFlags,  OnReady,     OnFailed,
                                                                OnDamage, OnDmabuf, OnBufferDone};

    wl_display* display_;
    const Globals& g_;
    zwlr_screencopy_frame_v1* frame_ = nullptr;
    wl_buffer* buffer_ = nullptr;
    void* data_ = nullptr;
    std::size_t size_ = 0;
    std::uint32_t width_ = 0, height_ = 0, stride_ = 0;
    bool wantChange_ = false, done_ = false, failed_ = false;
    double shownMs_ = 0;
};

std::uint32_t KeyCode(const std::string& name)
{
    if (name == "right")
        return KEY_RIGHT;
    if (name == "left")
        return KEY_LEFT;
    if (name == "up")
        return KEY_UP;
    if (name == "down")
        return KEY_DOWN;
    Fail("no such key: " + name);
}

double Percentile(std::vector<double> values, double p)
{
    std::sort(values.begin(), values.end());
    const std::size_t at =
        std::min(values.size() - 1, static_cast<std::size_t>(p * (values.size() - 1) + 0.5));
    return values[at];
}

} // namespace

int main(int argc, char** argv)
{
    constexpr const char* Usage =
        "usage: project1_wayland_latency AFTER_MS (hold KEY SECONDS | latency PRESSES [PAUSE_MS PRESSES])";
    if (argc < 4 || argc > 6)
        Fail(Usage);
    wl_display* display = wl_display_connect(nullptr);
    if (!display)
        Fail("no Wayland display (WAYLAND_DISPLAY, XDG_RUNTIME_DIR)");
    Globals g;
    wl_registry* registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &RegistryListener, &g);
    wl_display_roundtrip(display);
    if (!g.Seat || !g.Keyboards)
        Fail("the compositor offers no virtual keyboard");
    Keyboard keyboard(display, g);
    std::this_thread::sleep_for(std::chrono::milliseconds(std::atoi(argv[1])));
    const std::string mode = argv[2];
    if (mode == "hold" && argc == 5) {
        const std::uint32_t key = KeyCode(argv[3]);
        keyboard.Key(key, Keyboard::Change::Press);
        std::this_thread::sleep_for(std::chrono::duration<double>(std::atof(argv[4])));
        keyboard.Key(key, Keyboard::Change::Release);
        wl_display_roundtrip(display);
        return 0;
    }
    if (mode != "latency" || (argc != 4 && argc != 6))
        Fail(Usage);
    if (!g.Shm || !g.Output || !g.Copies)
        Fail("the compositor offers no screen copies");
    Screen screen(display, g);
    std::mt19937 random(12345);
    const auto measure = [&](int presses) {
        std::uniform_int_distribution<int> apart(300, 700);
        std::vector<double> latencies;
        for (int i = 0; i < presses; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(apart(random)));
            screen.Next(Screen::Which::Current);
            const std::vector<std::uint32_t> before = screen.Middle();
            const double pressed = keyboard.Key(KEY_RIGHT, Keyboard::Change::Press);
            double shown = 0;
            for (int frames = 0; frames < 120; ++frames) {
                shown = screen.Next(Screen::Which::NextChanged);
                if (screen.Middle() != before)
                    break;
                shown = 0;
            }
            keyboard.Key(KEY_RIGHT, Keyboard::Change::Release);
            if (shown == 0)
                Fail("the picture did not change after a press of Right");
            latencies.push_back(shown - pressed);
        }
        std::printf("%d presses: median %.1f ms, 90th percentile %.1f ms, least %.1f ms, most %.1f ms\n",
                    presses, Percentile(latencies, 0.5), Percentile(latencies, 0.9),
                    Percentile(latencies, 0.0), Percentile(latencies, 1.0));
        std::fflush(stdout);
    };
    measure(std::max(1, std::atoi(argv[3])));
    if (argc == 6) {
        std::printf("pause\n");
        std::fflush(stdout);
        std::this_thread::sleep_for(std::chrono::milliseconds(std::atoi(argv[4])));
        measure(std::max(1, std::atoi(argv[5])));
    }
    // What was made on the connection goes with the process.
    std::_Exit(0);
}
