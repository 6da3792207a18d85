#include "platform/sdl/wayland/WaylandPresenter.h"

#include <SDL_syswm.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/mman.h>
#include <time.h>
#include <unistd.h>
#include <wayland-client.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <list>
#include <optional>
#include <vector>

#include "platform/present/BufferFrames.h"
#include "platform/sdl/SurfaceWriter.h"
#include "presentation-time-client-protocol.h"

namespace platform::sdl {

using present::ExpectedPresentation;
using present::FrameTimeOnOurClock;
using present::NanosecondsToDeadline;
using present::PeriodFromFrameTimes;
using present::PixelRect;
using present::StaleAreas;

namespace {

constexpr int MaxBuffers = 4;
// The longest a show waits for the frame callback of the one before: a
// compositor sends none to a hidden window.
constexpr int FrameWaitMs = 100;
// How long before its presentation time the compositor is first taken to
// take the pictures it shows, and how far a missed refresh moves that.
constexpr std::uint64_t FirstLatchNs = 1'000'000;
constexpr std::uint64_t LatchStepNs = 1'000'000;
// Pictures dropped in a row after which the presentation times are no longer
// believed to come (the window is hidden).
constexpr int DroppedInARow = 3;
// Presentation feedback awaited at once, at most.
constexpr std::size_t FeedbacksAwaited = 16;
// Pictures on time after which the latch is tried a step later again.
constexpr int OnTimeToNarrow = 600;
// The frame callbacks' times that lay a grid where no presentation times
// come: how many are kept, how many make a grid, and after how many periods
// without one the grid is no longer believed (a hidden window).
constexpr std::size_t FrameTimesKept = 32;
constexpr std::size_t FrameTimesForGrid = 8;
constexpr std::uint64_t GridStalePeriods = 4;

std::uint64_t Now(clockid_t clock)
{
    timespec t{};
    clock_gettime(clock, &t);
    return static_cast<std::uint64_t>(t.tv_sec) * 1'000'000'000u + static_cast<std::uint64_t>(t.tv_nsec);
}

} // namespace

struct WaylandPresenter::Connection {
    // One buffer of ours: shared memory the compositor reads, and the surface
    // and writer over it.
    struct Buffer {
        Connection* Owner = nullptr;
        wl_buffer* Handle = nullptr;
        void* Memory = MAP_FAILED;
        std::size_t Bytes = 0;
        SDL_Surface* Surface = nullptr;
        SurfaceWriter Writer;
        bool Busy = false; // the compositor holds it
    };
    // What is awaited of one picture handed over: when it was, and where
    // it was expected on the screen.
    struct Feedback {
        Connection* Owner = nullptr;
        struct wp_presentation_feedback* Handle = nullptr;
        std::uint64_t ExpectedNs = 0;
    };

    SDL_Window* Window = nullptr;
    int ScreenWidth = 0, ScreenHeight = 0;
    int Width = 0, Height = 0; // the buffers' size
    SDL_Rect Dest{0, 0, 0, 0};

    wl_display* Display = nullptr;
    wl_surface* Surface = nullptr;
    wl_event_queue* Queue = nullptr;
    wl_display* DisplayOnQueue = nullptr; // wrappers whose new objects come to our queue
    wl_surface* SurfaceOnQueue = nullptr;
    wl_registry* Registry = nullptr;
    wl_shm* Shm = nullptr;
    wp_presentation* Presentation = nullptr;
    clockid_t Clock = CLOCK_MONOTONIC;
    bool DamageBuffer = false; // wl_surface 4: damage in the buffer's pixels

    std::vector<std::unique_ptr<Buffer>> Buffers;
    StaleAreas Stale;
    // The frame callbacks asked for and not yet come, oldest first, each
    // with the refresh its picture was expected at (0: none).
    struct Callback {
        Connection* Owner = nullptr;
        wl_callback* Handle = nullptr;
        std::uint64_t ExpectedNs = 0;
    };
    std::list<Callback> Callbacks;
    std::list<Feedback> Feedbacks;
    // The frame callbacks' own times (the compositor's frames, in
    // milliseconds of its clock), on our clock: a grid where no presentation
    // times come. Off for good when they do not read as that clock.
    std::vector<std::uint64_t> FrameTimesNs;
    bool FrameTimesUsable = true;
    std::uint64_t FramePeriodNs = 0;
    // The compositor's grid: its last presentation time and refresh period.
    std::uint64_t PresentedNs = 0, RefreshNs = 0;
    std::uint64_t LatchNs = FirstLatchNs;
    int Dropped = 0;
    int OnTime = 0;
    bool Broken = false; // the connection failed
    // The compositor answers no presentation feedback at all (sway's headless
    // backend): none is asked for any more.
    bool PresentationSilent = false;

    // Feedback that is never answered would pile up, one per picture: with
    // FeedbacksAwaited outstanding, the oldest is given up, and where none
    // has ever been answered, no more is asked for.
    void KeepFeedbacksFew()
    {
        if (Feedbacks.size() < FeedbacksAwaited)
            return;
        const bool silent = PresentedNs == 0;
        while (!Feedbacks.empty() && (silent || Feedbacks.size() >= FeedbacksAwaited)) {
            wp_presentation_feedback_destroy(Feedbacks.front().Handle);
            Feedbacks.pop_front();
        }
        PresentationSilent = PresentationSilent || silent;
    }

    ~Connection() { Destroy(); }

    bool PresentationTimed() const
    {
        return Presentation && RefreshNs > 0 && PresentedNs > 0 && Dropped < DroppedInARow;
    }
    bool FrameTimed() const
    {
        if (PresentationTimed() || !FrameTimesUsable || FramePeriodNs == 0 ||
            FrameTimesNs.size() < FrameTimesForGrid)
            return false;
        return Now(Clock) < FrameTimesNs.back() + GridStalePeriods * FramePeriodNs;
    }
    bool Timed() const { return PresentationTimed() || FrameTimed(); }
    // The grid in use: one of its refreshes and the period.
    std::uint64_t GridNs() const { return PresentationTimed() ? PresentedNs : FrameTimesNs.back(); }
    std::uint64_t PeriodNs() const { return PresentationTimed() ? RefreshNs : FramePeriodNs; }

    // A frame callback came at the compositor's frame of timeMs.
    void FrameDone(const Callback& c, std::uint32_t timeMs)
    {
        if (!FrameTimesUsable)
            return;
        const std::optional<std::uint64_t> frame = FrameTimeOnOurClock(Now(Clock), timeMs);
        if (!frame) {
            FrameTimesUsable = false;
            FrameTimesNs.clear();
            return;
        }
        const std::uint64_t at = *frame;
        if (!FrameTimesNs.empty() && at <= FrameTimesNs.back())
            return;
        if (c.ExpectedNs > 0 && FramePeriodNs > 0) {
            if (at > c.ExpectedNs + FramePeriodNs / 2 + 1'000'000)
                Late();
            else
                OnTimeOnce();
        }
        FrameTimesNs.push_back(at);
        if (FrameTimesNs.size() > FrameTimesKept)
            FrameTimesNs.erase(FrameTimesNs.begin());
        FramePeriodNs = PeriodFromFrameTimes(FrameTimesNs);
    }

    void Late()
    {
        if (LatchNs + LatchStepNs <= PeriodNs() / 2)
            LatchNs += LatchStepNs;
        OnTime = 0;
    }
    void OnTimeOnce()
    {
        // A busy compositor may have been late once; try the later moment again.
        if (++OnTime >= OnTimeToNarrow) {
            if (LatchNs >= FirstLatchNs + LatchStepNs)
                LatchNs -= LatchStepNs;
            OnTime = 0;
        }
    }

    void AskFrame(std::uint64_t expectedNs);

    // Dispatches what came for our queue, waiting up to timeoutMs for more
    // (0: what has come). False when the connection has failed.
    bool Pump(int timeoutMs)
    {
        if (Broken)
            return false;
        while (wl_display_prepare_read_queue(Display, Queue) != 0)
            if (wl_display_dispatch_queue_pending(Display, Queue) < 0)
                return Fail();
        if (wl_display_flush(Display) < 0 && errno != EAGAIN) {
            wl_display_cancel_read(Display);
            return Fail();
        }
        pollfd fd{wl_display_get_fd(Display), POLLIN, 0};
        if (poll(&fd, 1, timeoutMs) > 0) {
            if (wl_display_read_events(Display) < 0)
                return Fail();
        } else {
            wl_display_cancel_read(Display);
        }
        return wl_display_dispatch_queue_pending(Display, Queue) >= 0 || Fail();
    }

    bool Fail()
    {
        Broken = true;
        return false;
    }

    // Pumps until done() holds or timeoutMs have passed.
    template <class Done>
    bool PumpUntil(Done done, int timeoutMs)
    {
        const Uint64 until = SDL_GetTicks64() + static_cast<Uint64>(timeoutMs);
        while (!done()) {
            const Uint64 now = SDL_GetTicks64();
            if (now >= until || !Pump(static_cast<int>(until - now)))
                return done();
        }
        return true;
    }

    Buffer* MakeBuffer()
    {
        auto buffer = std::make_unique<Buffer>();
        buffer->Owner = this;
        const int pitch = Width * 4;
        buffer->Bytes = static_cast<std::size_t>(pitch) * static_cast<std::size_t>(Height);
        const int fd = memfd_create("project1-picture", MFD_CLOEXEC);
        if (fd < 0) {
            SDL_SetError("no shared memory for a picture: %s", std::strerror(errno));
            return nullptr;
        }
        if (ftruncate(fd, static_cast<off_t>(buffer->Bytes)) != 0) {
            SDL_SetError("no %zu bytes of shared memory: %s", buffer->Bytes, std::strerror(errno));
            close(fd);
            return nullptr;
        }
        buffer->Memory = mmap(nullptr, buffer->Bytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
        if (buffer->Memory == MAP_FAILED) {
            SDL_SetError("shared memory cannot be mapped: %s", std::strerror(errno));
            close(fd);
            return nullptr;
        }
        wl_shm_pool* pool = wl_shm_create_pool(Shm, fd, static_cast<std::int32_t>(buffer->Bytes));
        buffer->Handle = wl_shm_pool_create_buffer(pool, 0, Width, Height, pitch, WL_SHM_FORMAT_XRGB8888);
        wl_shm_pool_destroy(pool);
        close(fd);
        buffer->Surface = SDL_CreateRGBSurfaceWithFormatFrom(buffer->Memory, Width, Height, 32, pitch,
                                                             SDL_PIXELFORMAT_RGB888);
        if (!buffer->Handle || !buffer->Surface) {
            Free(*buffer);
            return nullptr;
        }
        static const wl_buffer_listener released = {
            [](void* data, wl_buffer*) { static_cast<Buffer*>(data)->Busy = false; },
        };
        wl_buffer_add_listener(buffer->Handle, &released, buffer.get());
        Buffers.push_back(std::move(buffer));
        Stale.Resize(static_cast<int>(Buffers.size()));
        return Buffers.back().get();
    }

    // Frees a buffer's memory (and, while the connection lives, its handle).
    void Free(Buffer& buffer)
    {
        if (buffer.Handle && !Broken)
            wl_buffer_destroy(buffer.Handle);
        buffer.Handle = nullptr;
        if (buffer.Surface)
            SDL_FreeSurface(buffer.Surface);
        buffer.Surface = nullptr;
        if (buffer.Memory != MAP_FAILED)
            munmap(buffer.Memory, buffer.Bytes);
        buffer.Memory = MAP_FAILED;
    }

    // A buffer the compositor does not hold, made when there is none and
    // room for one; waits a little for one to come back when all are held.
    int FreeBuffer()
    {
        auto find = [this] {
            for (std::size_t i = 0; i < Buffers.size(); ++i)
                if (!Buffers[i]->Busy)
                    return static_cast<int>(i);
            return -1;
        };
        int index = find();
        if (index < 0 && static_cast<int>(Buffers.size()) < MaxBuffers && MakeBuffer())
            index = static_cast<int>(Buffers.size()) - 1;
        if (index < 0 && PumpUntil([&] { return find() >= 0; }, FrameWaitMs))
            index = find();
        if (index < 0 && !SDL_GetError()[0])
            SDL_SetError("the compositor holds every buffer");
        return index;
    }

    void DropBuffers()
    {
        for (auto& buffer : Buffers)
            Free(*buffer);
        Buffers.clear();
        Stale.Resize(0);
    }

    void Destroy()
    {
        // After SDL has closed the connection the proxies are gone with it.
        if (Display && SDL_WasInit(SDL_INIT_VIDEO) == 0)
            Broken = true;
        if (!Broken) {
            for (Callback& c : Callbacks)
                wl_callback_destroy(c.Handle);
            for (Feedback& f : Feedbacks)
                wp_presentation_feedback_destroy(f.Handle);
        }
        Callbacks.clear();
        Feedbacks.clear();
        DropBuffers();
        if (!Broken) {
            if (Presentation)
                wp_presentation_destroy(Presentation);
            if (Shm)
                wl_shm_destroy(Shm);
            if (Registry)
                wl_registry_destroy(Registry);
            if (SurfaceOnQueue)
                wl_proxy_wrapper_destroy(SurfaceOnQueue);
            if (DisplayOnQueue)
                wl_proxy_wrapper_destroy(DisplayOnQueue);
            if (Queue)
                wl_event_queue_destroy(Queue);
        }
        Presentation = nullptr;
        Shm = nullptr;
        Registry = nullptr;
        SurfaceOnQueue = nullptr;
        DisplayOnQueue = nullptr;
        Queue = nullptr;
        Display = nullptr;
        Surface = nullptr;
        Window = nullptr;
    }

    void Presented(Feedback& f, std::uint64_t presentedNs, std::uint64_t refreshNs)
    {
        Dropped = 0;
        if (refreshNs > 0 && f.ExpectedNs > 0) {
            // Shown a refresh late: hand over sooner.
            if (presentedNs > f.ExpectedNs + refreshNs / 2)
                Late();
            else
                OnTimeOnce();
        }
        if (presentedNs >= PresentedNs) {
            PresentedNs = presentedNs;
            RefreshNs = refreshNs;
        }
    }

    void Ask(Feedback* f);
};

void WaylandPresenter::Connection::Ask(Feedback* f)
{
    static const wp_presentation_feedback_listener listener = {
        [](void*, struct wp_presentation_feedback*, wl_output*) {},
        [](void* data, struct wp_presentation_feedback*, std::uint32_t secHi, std::uint32_t secLo,
           std::uint32_t nsec, std::uint32_t refresh, std::uint32_t, std::uint32_t, std::uint32_t) {
            auto* f = static_cast<Feedback*>(data);
            Connection* owner = f->Owner;
            const std::uint64_t seconds = (static_cast<std::uint64_t>(secHi) << 32) | secLo;
            owner->Presented(*f, seconds * 1'000'000'000u + nsec, refresh);
            wp_presentation_feedback_destroy(f->Handle);
            owner->Feedbacks.remove_if([f](const Feedback& g) { return &g == f; });
        },
        [](void* data, struct wp_presentation_feedback*) {
            auto* f = static_cast<Feedback*>(data);
            Connection* owner = f->Owner;
            ++owner->Dropped;
            wp_presentation_feedback_destroy(f->Handle);
            owner->Feedbacks.remove_if([f](const Feedback& g) { return &g == f; });
        },
    };
    wp_presentation_feedback_add_listener(f->Handle, &listener, f);
}

void WaylandPresenter::Connection::AskFrame(std::uint64_t expectedNs)
{
    static const wl_callback_listener done = {
        [](void* data, wl_callback* callback, std::uint32_t timeMs) {
            auto* c = static_cast<Callback*>(data);
            Connection* owner = c->Owner;
            owner->FrameDone(*c, timeMs);
            wl_callback_destroy(callback);
            owner->Callbacks.remove_if([c](const Callback& d) { return &d == c; });
        },
    };
    Callback& c = Callbacks.emplace_back();
    c.Owner = this;
    c.ExpectedNs = expectedNs;
    c.Handle = wl_surface_frame(SurfaceOnQueue);
    wl_callback_add_listener(c.Handle, &done, &c);
}

WaylandPresenter::WaylandPresenter() = default;

WaylandPresenter::~WaylandPresenter() { Release(nullptr); }

bool WaylandPresenter::Make(SDL_Window* window, int width, int height)
{
    Release(window);
    if (!window || width <= 0 || height <= 0)
        return false;
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_WAYLAND) {
        SDL_SetError("not a Wayland window");
        return false;
    }
    auto wl = std::make_unique<Connection>();
    wl->Window = window;
    wl->ScreenWidth = width;
    wl->ScreenHeight = height;
    wl->Display = info.info.wl.display;
    wl->Surface = info.info.wl.surface;
    wl->Queue = wl_display_create_queue(wl->Display);
    wl->DisplayOnQueue = static_cast<wl_display*>(wl_proxy_create_wrapper(wl->Display));
    wl->SurfaceOnQueue = static_cast<wl_surface*>(wl_proxy_create_wrapper(wl->Surface));
    if (!wl->Queue || !wl->DisplayOnQueue || !wl->SurfaceOnQueue) {
        SDL_SetError("no Wayland event queue of our own");
        return false;
    }
    wl_proxy_set_queue(reinterpret_cast<wl_proxy*>(wl->DisplayOnQueue), wl->Queue);
    wl_proxy_set_queue(reinterpret_cast<wl_proxy*>(wl->SurfaceOnQueue), wl->Queue);
    wl->DamageBuffer = wl_proxy_get_version(reinterpret_cast<wl_proxy*>(wl->Surface)) >=
                       WL_SURFACE_DAMAGE_BUFFER_SINCE_VERSION;

    static const wl_registry_listener globals = {
        [](void* data, wl_registry* registry, std::uint32_t name, const char* interface, std::uint32_t) {
            auto* wl = static_cast<Connection*>(data);
            if (std::strcmp(interface, wl_shm_interface.name) == 0 && !wl->Shm)
                wl->Shm = static_cast<wl_shm*>(wl_registry_bind(registry, name, &wl_shm_interface, 1));
            else if (std::strcmp(interface, wp_presentation_interface.name) == 0 && !wl->Presentation)
                wl->Presentation = static_cast<wp_presentation*>(
                    wl_registry_bind(registry, name, &wp_presentation_interface, 1));
        },
        [](void*, wl_registry*, std::uint32_t) {},
    };
    wl->Registry = wl_display_get_registry(wl->DisplayOnQueue);
    wl_registry_add_listener(wl->Registry, &globals, wl.get());
    if (wl_display_roundtrip_queue(wl->Display, wl->Queue) < 0) {
        wl->Broken = true;
        SDL_SetError("the compositor does not answer");
        return false;
    }
    if (!wl->Shm) {
        SDL_SetError("the compositor offers no shared-memory buffers (wl_shm)");
        return false;
    }
    if (wl->Presentation) {
        static const wp_presentation_listener clock = {
            [](void* data, wp_presentation*, std::uint32_t id) {
                static_cast<Connection*>(data)->Clock = static_cast<clockid_t>(id);
            },
        };
        wp_presentation_add_listener(wl->Presentation, &clock, wl.get());
        // Its clock is told right after the bind.
        if (wl_display_roundtrip_queue(wl->Display, wl->Queue) < 0) {
            wl->Broken = true;
            SDL_SetError("the compositor does not answer");
            return false;
        }
    }
    wl_ = std::move(wl);
    return true;
}

void WaylandPresenter::Release(SDL_Window* /*window*/) { wl_.reset(); }

void WaylandPresenter::Invalidate()
{
    if (wl_)
        wl_->Stale.ForgetAll();
}

RefreshTie WaylandPresenter::Tie() const
{
    return wl_ && wl_->Timed() ? RefreshTie::Timed : RefreshTie::MayWait;
}

void WaylandPresenter::Timing(RefreshFacts& facts)
{
    if (!wl_)
        return;
    wl_->Pump(0);
    if (!wl_->Timed())
        return;
    facts.PeriodUs = wl_->PeriodNs() / 1000;
    facts.NextRefreshInUs =
        NanosecondsToDeadline(wl_->GridNs(), wl_->PeriodNs(), Now(wl_->Clock), wl_->LatchNs) / 1000;
}

SDL_Rect WaylandPresenter::PictureRect() const { return wl_ ? wl_->Dest : SDL_Rect{0, 0, 0, 0}; }

ShowResult WaylandPresenter::Show(const std::uint16_t* pixels, int pitch,
                                  const std::vector<PixelRect>& changed)
{
    if (!wl_)
        return ShowResult::Broken;
    Connection& wl = *wl_;
    if (!wl.Pump(0)) {
        SDL_SetError("the Wayland connection failed");
        return ShowResult::NotShown;
    }
    int w = 0, h = 0;
    SDL_GetWindowSizeInPixels(wl.Window, &w, &h);
    if (w <= 0 || h <= 0) {
        SDL_SetError("the window has no size");
        return ShowResult::NotShown;
    }
    if (w != wl.Width || h != wl.Height) {
        wl.DropBuffers();
        wl.Width = w;
        wl.Height = h;
        wl.Dest = FitCentred(wl.ScreenWidth, wl.ScreenHeight, w, h);
    }
    const int index = wl.FreeBuffer();
    if (index < 0)
        return ShowResult::NotShown;
    Connection::Buffer& buffer = *wl.Buffers[static_cast<std::size_t>(index)];
    StaleAreas::Owed owed = wl.Stale.Take(index, changed);
    if (owed.Whole)
        buffer.Writer.Invalidate();
    const PixelRect dest{wl.Dest.x, wl.Dest.y, wl.Dest.w, wl.Dest.h};
    if (!buffer.Writer.Write(buffer.Surface, dest, {pixels, pitch, wl.ScreenWidth, wl.ScreenHeight},
                             owed.Rects)) {
        wl.Stale.ForgetAll();
        return ShowResult::NotShown;
    }
    const std::vector<SDL_Rect>& written = buffer.Writer.Written();
    const bool timed = wl.Timed();
    // Nothing new: the screen keeps the picture it has. Where the frame
    // callbacks keep the grid, a commit asks for the next one all the same.
    if (written.empty() && wl.PresentationTimed())
        return ShowResult::Shown;
    if (BeforePresent)
        BeforePresent({nullptr, buffer.Surface, &written, w, h});
    if (!timed && !wl.Callbacks.empty()) {
        wl.PumpUntil([&wl] { return wl.Callbacks.empty(); }, FrameWaitMs);
        if (!wl.Broken)
            for (Connection::Callback& c : wl.Callbacks)
                wl_callback_destroy(c.Handle);
        wl.Callbacks.clear();
    }
    if (wl.Broken) {
        SDL_SetError("the Wayland connection failed");
        return ShowResult::NotShown;
    }
    wl_surface_attach(wl.Surface, buffer.Handle, 0, 0);
    for (const SDL_Rect& r : written) {
        if (wl.DamageBuffer)
            wl_surface_damage_buffer(wl.Surface, r.x, r.y, r.w, r.h);
        else
            wl_surface_damage(wl.Surface, 0, 0, INT32_MAX, INT32_MAX);
    }
    const std::uint64_t now = Now(wl.Clock);
    const std::uint64_t expected =
        timed ? ExpectedPresentation(wl.GridNs(), wl.PeriodNs(), now, wl.LatchNs) : 0;
    if (!wl.PresentationTimed())
        wl.AskFrame(wl.FrameTimed() ? expected : 0);
    wl.KeepFeedbacksFew();
    if (wl.Presentation && !wl.PresentationSilent) {
        Connection::Feedback& f = wl.Feedbacks.emplace_back();
        f.Owner = &wl;
        f.Handle = wp_presentation_feedback(wl.Presentation, wl.SurfaceOnQueue);
        f.ExpectedNs = wl.PresentationTimed() ? expected : 0;
        wl.Ask(&f);
    }
    wl_surface_commit(wl.Surface);
    buffer.Busy = true;
    if (wl_display_flush(wl.Display) < 0 && errno != EAGAIN) {
        wl.Broken = true;
        SDL_SetError("the Wayland connection failed: %s", std::strerror(errno));
        return ShowResult::NotShown;
    }
    return ShowResult::Shown;
}

} // namespace platform::sdl
