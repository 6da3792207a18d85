#include "platform/sdl/wayland/WaylandSink.h"

#include "platform/sdl/WindowSystem.h"
#include "platform/sdl/wayland/ConnectionRead.h"

#include <SDL_syswm.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <time.h>
#include <unistd.h>
#include <wayland-client.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/present/Awaited.h"
#include "platform/present/BufferFrames.h"
#include "platform/present/CompositorTiming.h"
#include "presentation-time-client-protocol.h"

namespace platform::sdl {

using present::Awaited;
using present::BufferTurns;
using present::ClockReadings;
using present::CompositorTiming;

namespace {

constexpr int MaxBuffers = 4;

// Our clock of the kind the compositor names; nothing when it cannot be read.
std::optional<std::uint64_t> ReadClock(clockid_t clock)
{
    timespec t{};
    if (clock_gettime(clock, &t) != 0)
        return std::nullopt;
    return static_cast<std::uint64_t>(t.tv_sec) * 1'000'000'000u + static_cast<std::uint64_t>(t.tv_nsec);
}

} // namespace

struct WaylandSink::Connection {
    // One buffer of ours: shared memory the compositor reads, and the surface
    // over it that the CPU presenter writes.
    struct Buffer {
        Connection* Owner = nullptr;
        int Index = 0; // in Buffers and Turns
        wl_buffer* Handle = nullptr;
        void* Memory = MAP_FAILED;
        std::size_t Bytes = 0;
        SDL_Surface* Surface = nullptr;
    };
    // What is awaited of one picture handed over: where it was expected on
    // the screen.
    struct Feedback {
        Connection* Owner = nullptr;
        struct wp_presentation_feedback* Handle = nullptr;
        std::uint64_t ExpectedNs = 0;
    };
    // A frame callback asked for and not yet come: when it was asked, and
    // the refresh its picture was expected at (0: none).
    struct Callback {
        Connection* Owner = nullptr;
        wl_callback* Handle = nullptr;
        std::uint64_t AskedNs = 0;
        std::uint64_t ExpectedNs = 0;
    };

    SDL_Window* Window = nullptr;
    int Width = 0, Height = 0; // the buffers' size
    std::function<bool(WaylandStep)> Refuse;

    wl_display* Display = nullptr;
    wl_surface* Surface = nullptr;
    wl_event_queue* Queue = nullptr;
    wl_display* DisplayOnQueue = nullptr; // wrappers whose new objects come to our queue
    wl_surface* SurfaceOnQueue = nullptr;
    wl_registry* Registry = nullptr;
    wl_shm* Shm = nullptr;
    wp_presentation* Presentation = nullptr;
    clockid_t Clock = CLOCK_MONOTONIC;
    ClockReadings Readings;
    bool DamageBuffer = false; // wl_surface 4: damage in the buffer's pixels
    bool ShmOffered = false;

    std::vector<std::unique_ptr<Buffer>> Buffers;
    BufferTurns Turns{MaxBuffers};
    int Taken = -1; // the buffer Take gave last
    Awaited<Callback> Callbacks;
    Awaited<Feedback> Feedbacks;
    CompositorTiming Timing;
    // Why the connection cannot be used any more (a request the library
    // refused, or the connection failed); empty while it is sound.
    std::string Failure;

    ~Connection() { Destroy(); }

    bool Refused(WaylandStep step) const { return Refuse && Refuse(step); }

    // Our clock of the compositor's kind (read once when the clock was named).
    std::uint64_t Now() { return Readings.Read(ReadClock(Clock)); }

    // The connection cannot be used any more: the presenter stops, and the
    // run ends with this cause.
    bool Fail(const std::string& cause)
    {
        if (Failure.empty())
            Failure = cause;
        SDL_SetError("%s", Failure.c_str());
        return false;
    }
    bool Broken() const { return !Failure.empty(); }
    // The connection itself has failed: its own error. Nothing more is sent on it.
    bool Dead = false;
    bool ConnectionFailed()
    {
        Dead = true;
        const int error = wl_display_get_error(Display);
        return Fail(std::string("the Wayland connection failed: ") + std::strerror(error ? error : EPIPE));
    }
    // A request that makes an object gave none: the library could not send
    // it (it has already failed the connection, or it is out of memory).
    bool Refusal(const char* what)
    {
        const int error = wl_display_get_error(Display);
        return Fail(std::string("the Wayland connection failed: ") + what +
                    (error ? std::string(" (") + std::strerror(error) + ")" : std::string(" was refused")));
    }

    // Feedback that is never answered would pile up, one per picture.
    void KeepFeedbacksFew()
    {
        for (std::size_t n = Timing.FeedbacksToGiveUp(Feedbacks.Size()); n > 0 && !Feedbacks.Empty(); --n) {
            wp_presentation_feedback_destroy(Feedbacks.Oldest().Handle);
            Feedbacks.Done(&Feedbacks.Oldest());
        }
    }

    bool AskFrame(std::uint64_t expectedNs);
    bool AskFeedback(std::uint64_t expectedNs);

    // Dispatches what came for our queue, waiting up to timeoutMs for more
    // (0: what has come). False when the connection has failed.
    bool Pump(int timeoutMs)
    {
        if (Broken())
            return false;
        while (wl_display_prepare_read_queue(Display, Queue) != 0)
            if (wl_display_dispatch_queue_pending(Display, Queue) < 0)
                return ConnectionFailed();
        if (!ReadPrepared(Display, timeoutMs))
            return ConnectionFailed();
        return wl_display_dispatch_queue_pending(Display, Queue) >= 0 || ConnectionFailed();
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
        buffer->Index = static_cast<int>(Buffers.size());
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
        wl_shm_pool* pool = Refused(WaylandStep::ShmPool)
                                ? nullptr
                                : wl_shm_create_pool(Shm, fd, static_cast<std::int32_t>(buffer->Bytes));
        close(fd);
        if (!pool) {
            Free(*buffer);
            Refusal("no shared-memory pool for a picture");
            return nullptr;
        }
        buffer->Handle =
            Refused(WaylandStep::Buffer)
                ? nullptr
                : wl_shm_pool_create_buffer(pool, 0, Width, Height, pitch, WL_SHM_FORMAT_XRGB8888);
        wl_shm_pool_destroy(pool);
        if (!buffer->Handle) {
            Free(*buffer);
            Refusal("no buffer in the shared-memory pool");
            return nullptr;
        }
        buffer->Surface = SDL_CreateRGBSurfaceWithFormatFrom(buffer->Memory, Width, Height, 32, pitch,
                                                             SDL_PIXELFORMAT_RGB888);
        if (!buffer->Surface) {
            Free(*buffer);
            return nullptr;
        }
        static const wl_buffer_listener released = {
            [](void* data, wl_buffer*) {
                auto* b = static_cast<Buffer*>(data);
                b->Owner->Turns.Released(b->Index);
            },
        };
        wl_buffer_add_listener(buffer->Handle, &released, buffer.get());
        Buffers.push_back(std::move(buffer));
        Turns.Added();
        return Buffers.back().get();
    }

    // Frees a buffer's memory (and, while the connection lives, its handle).
    void Free(Buffer& buffer)
    {
        if (buffer.Handle && !Dead)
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
    // -1 with the cause in SDL's error.
    int FreeBuffer()
    {
        BufferTurns::Next next = Turns.Pick();
        if (next.What == BufferTurns::Step::Make && !MakeBuffer())
            return -1; // MakeBuffer said why
        if (next.What == BufferTurns::Step::Wait &&
            PumpUntil([this] { return Turns.Pick().What == BufferTurns::Step::Use; },
                      CompositorTiming::FrameWaitMs))
            next = Turns.Pick();
        if (next.What != BufferTurns::Step::Wait)
            return next.Buffer;
        if (Broken())
            SDL_SetError("%s", Failure.c_str());
        else
            SDL_SetError("the compositor holds every buffer");
        return -1;
    }

    void DropBuffers()
    {
        for (auto& buffer : Buffers)
            Free(*buffer);
        Buffers.clear();
        Turns.Clear();
        Taken = -1;
    }

    void Destroy()
    {
        // After SDL has closed the connection the proxies are gone with it;
        // on a failed connection, requests are no longer sent.
        const bool gone = Dead || (Display && SDL_WasInit(SDL_INIT_VIDEO) == 0);
        if (!gone) {
            for (Callback& c : Callbacks)
                wl_callback_destroy(c.Handle);
            for (Feedback& f : Feedbacks)
                wp_presentation_feedback_destroy(f.Handle);
        }
        Callbacks.Clear();
        Feedbacks.Clear();
        DropBuffers();
        if (!gone) {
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
};

bool WaylandSink::Connection::AskFeedback(std::uint64_t expectedNs)
{
    static const wp_presentation_feedback_listener listener = {
        [](void*, struct wp_presentation_feedback*, wl_output*) {},
        [](void* data, struct wp_presentation_feedback*, std::uint32_t secHi, std::uint32_t secLo,
           std::uint32_t nsec, std::uint32_t refresh, std::uint32_t, std::uint32_t, std::uint32_t) {
            auto* f = static_cast<Feedback*>(data);
            Connection* owner = f->Owner;
            const std::uint64_t seconds = (static_cast<std::uint64_t>(secHi) << 32) | secLo;
            owner->Timing.Presented(f->ExpectedNs, seconds * 1'000'000'000u + nsec, refresh);
            wp_presentation_feedback_destroy(f->Handle);
            owner->Feedbacks.Done(f);
        },
        [](void* data, struct wp_presentation_feedback*) {
            auto* f = static_cast<Feedback*>(data);
            Connection* owner = f->Owner;
            owner->Timing.Discarded();
            wp_presentation_feedback_destroy(f->Handle);
            owner->Feedbacks.Done(f);
        },
    };
    struct wp_presentation_feedback* handle =
        Refused(WaylandStep::Feedback) ? nullptr : wp_presentation_feedback(Presentation, SurfaceOnQueue);
    if (!handle)
        return Refusal("no presentation feedback for a picture");
    Feedback& f = Feedbacks.Add();
    f.Owner = this;
    f.Handle = handle;
    f.ExpectedNs = expectedNs;
    wp_presentation_feedback_add_listener(f.Handle, &listener, &f);
    return true;
}

bool WaylandSink::Connection::AskFrame(std::uint64_t expectedNs)
{
    static const wl_callback_listener done = {
        [](void* data, wl_callback* callback, std::uint32_t timeMs) {
            auto* c = static_cast<Callback*>(data);
            Connection* owner = c->Owner;
            owner->Timing.FrameDone(c->AskedNs, c->ExpectedNs, timeMs, owner->Now());
            wl_callback_destroy(callback);
            owner->Callbacks.Done(c);
        },
    };
    wl_callback* handle = Refused(WaylandStep::FrameCallback) ? nullptr : wl_surface_frame(SurfaceOnQueue);
    if (!handle)
        return Refusal("no frame callback for a picture");
    Callback& c = Callbacks.Add();
    c.Owner = this;
    c.Handle = handle;
    c.AskedNs = Now();
    c.ExpectedNs = expectedNs;
    wl_callback_add_listener(c.Handle, &done, &c);
    return true;
}

WaylandSink::WaylandSink(const SinkOptions& options) : refuse_(options.RefuseWaylandStep) {}

WaylandSink::~WaylandSink() { Release(nullptr); }

Sink::Made WaylandSink::Make(SDL_Window* window)
{
    Release(window);
    const Made made = Connect(window);
    // What the making said is no cause of what the next sink does.
    SDL_ClearError();
    return made;
}

Sink::Made WaylandSink::Connect(SDL_Window* window)
{
    if (!window)
        return Made::NotHere;
    SDL_SysWMinfo info;
    if (!AskWindowSystem(window, info) || info.subsystem != SDL_SYSWM_WAYLAND) {
        SDL_SetError("not a Wayland window");
        return Made::NotHere;
    }
    auto wl = std::make_unique<Connection>();
    wl->Refuse = refuse_;
    wl->Window = window;
    wl->Display = info.info.wl.display;
    wl->Surface = info.info.wl.surface;
    // Whatever fails from here on (no wl_shm, a request the library
    // refused), the buffers cannot be had here: the texture shows the same
    // picture. A connection that has failed fails under SDL's own requests
    // too, and SDL ends the run for it.
    if (wl_display_get_error(wl->Display) != 0) {
        wl->ConnectionFailed();
        return Made::NotHere;
    }
    wl->Queue = wl->Refused(WaylandStep::Queue) ? nullptr : wl_display_create_queue(wl->Display);
    if (!wl->Queue) {
        wl->Refusal("no event queue of our own");
        return Made::NotHere;
    }
    wl->DisplayOnQueue = static_cast<wl_display*>(wl_proxy_create_wrapper(wl->Display));
    wl->SurfaceOnQueue = static_cast<wl_surface*>(wl_proxy_create_wrapper(wl->Surface));
    if (!wl->DisplayOnQueue || !wl->SurfaceOnQueue) {
        wl->Refusal("no wrapper for our event queue");
        return Made::NotHere;
    }
    wl_proxy_set_queue(reinterpret_cast<wl_proxy*>(wl->DisplayOnQueue), wl->Queue);
    wl_proxy_set_queue(reinterpret_cast<wl_proxy*>(wl->SurfaceOnQueue), wl->Queue);
    wl->DamageBuffer = wl_proxy_get_version(reinterpret_cast<wl_proxy*>(wl->Surface)) >=
                       WL_SURFACE_DAMAGE_BUFFER_SINCE_VERSION;

    static const wl_registry_listener globals = {
        [](void* data, wl_registry* registry, std::uint32_t name, const char* interface, std::uint32_t) {
            auto* wl = static_cast<Connection*>(data);
            if (std::strcmp(interface, wl_shm_interface.name) == 0 && !wl->Shm) {
                wl->Shm = static_cast<wl_shm*>(wl_registry_bind(registry, name, &wl_shm_interface, 1));
                wl->ShmOffered = true;
            } else if (std::strcmp(interface, wp_presentation_interface.name) == 0 && !wl->Presentation)
                wl->Presentation = static_cast<wp_presentation*>(
                    wl_registry_bind(registry, name, &wp_presentation_interface, 1));
        },
        [](void*, wl_registry*, std::uint32_t) {},
    };
    wl->Registry = wl->Refused(WaylandStep::Registry) ? nullptr : wl_display_get_registry(wl->DisplayOnQueue);
    if (!wl->Registry) {
        wl->Refusal("no registry of the compositor's globals");
        return Made::NotHere;
    }
    wl_registry_add_listener(wl->Registry, &globals, wl.get());
    if (wl_display_roundtrip_queue(wl->Display, wl->Queue) < 0) {
        wl->ConnectionFailed();
        return Made::NotHere;
    }
    if (!wl->Shm) {
        if (wl->ShmOffered)
            wl->Refusal("no binding of the compositor's shared-memory buffers (wl_shm)");
        else
            SDL_SetError("the compositor offers no shared-memory buffers (wl_shm)");
        return Made::NotHere;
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
            wl->ConnectionFailed();
            return Made::NotHere;
        }
    }
    // A clock we cannot read gives no times to lay a grid with: the shows
    // wait for the frame callbacks then, on the monotonic clock (which the
    // frame callbacks' times are read against anyway).
    std::optional<std::uint64_t> ns = wl->Refused(WaylandStep::Clock) ? std::nullopt : ReadClock(wl->Clock);
    if (!ns) {
        wl->Clock = CLOCK_MONOTONIC;
        ns = ReadClock(wl->Clock);
    } else {
        wl->Timing.OffersPresentation(wl->Presentation != nullptr);
    }
    wl->Readings = ClockReadings(ns.value_or(0));
    wl_ = std::move(wl);
    return Made::Yes;
}

void WaylandSink::Release(SDL_Window* /*window*/) { wl_.reset(); }

RefreshTie WaylandSink::Tie() const
{
    return wl_ && wl_->Timing.Timed(wl_->Now()) ? RefreshTie::Timed : RefreshTie::MayWait;
}

void WaylandSink::Timing(RefreshFacts& facts)
{
    if (!wl_)
        return;
    wl_->Pump(0);
    const std::uint64_t now = wl_->Now();
    if (!wl_->Timing.Timed(now))
        return;
    facts.PeriodUs = wl_->Timing.PeriodNs() / 1000;
    facts.NextRefreshInUs = wl_->Timing.ToDeadlineNs(now) / 1000;
}

// Whatever fails on the connection ends the run, with its cause.
Taken WaylandSink::Take()
{
    Taken taken{nullptr, 0, 1, ShowResult::Broken};
    if (!wl_)
        return taken;
    Connection& wl = *wl_;
    taken.IfNone = ShowResult::Lost;
    if (!wl.Pump(0)) {
        SDL_SetError("%s", wl.Failure.c_str());
        return taken;
    }
    int w = 0, h = 0;
    SDL_GetWindowSizeInPixels(wl.Window, &w, &h);
    if (w <= 0 || h <= 0) {
        SDL_SetError("the window has no size");
        taken.IfNone = ShowResult::NotShown;
        return taken;
    }
    if (w != wl.Width || h != wl.Height) {
        wl.DropBuffers();
        wl.Width = w;
        wl.Height = h;
    }
    const int index = wl.FreeBuffer();
    if (index < 0) {
        if (wl.Broken())
            SDL_SetError("%s", wl.Failure.c_str());
        else
            taken.IfNone = ShowResult::NotShown;
        return taken;
    }
    wl.Taken = index;
    return {wl.Buffers[static_cast<std::size_t>(index)]->Surface, index, wl.Turns.Count(), ShowResult::Shown};
}

ShowResult WaylandSink::HandOver(const std::vector<SDL_Rect>& written,
                                 const std::function<void(const Frame&)>& beforePresent)
{
    if (!wl_ || wl_->Taken < 0)
        return ShowResult::Broken;
    Connection& wl = *wl_;
    const auto lost = [&wl] {
        SDL_SetError("%s", wl.Failure.c_str());
        return ShowResult::Lost;
    };
    Connection::Buffer& buffer = *wl.Buffers[static_cast<std::size_t>(wl.Taken)];
    const CompositorTiming::Plan plan = wl.Timing.PlanShow(wl.Now(), written.empty());
    // Nothing new: the screen keeps the picture it has.
    if (plan.Skip)
        return ShowResult::Shown;
    if (beforePresent)
        beforePresent({nullptr, buffer.Surface, &written, wl.Width, wl.Height});
    if (plan.WaitForCallbacks && !wl.Callbacks.Empty()) {
        wl.PumpUntil([&wl] { return wl.Callbacks.Empty(); }, CompositorTiming::FrameWaitMs);
        if (!wl.Dead)
            for (Connection::Callback& c : wl.Callbacks)
                wl_callback_destroy(c.Handle);
        wl.Callbacks.DoneAll();
    }
    if (wl.Broken())
        return lost();
    wl_surface_attach(wl.Surface, buffer.Handle, 0, 0);
    for (const SDL_Rect& r : written) {
        if (wl.DamageBuffer)
            wl_surface_damage_buffer(wl.Surface, r.x, r.y, r.w, r.h);
        else
            wl_surface_damage(wl.Surface, 0, 0, INT32_MAX, INT32_MAX);
    }
    if (plan.AskCallback && !wl.AskFrame(plan.CallbackExpectedNs))
        return lost();
    wl.KeepFeedbacksFew();
    if (plan.AskFeedback && wl.Timing.AsksFeedback() && !wl.AskFeedback(plan.FeedbackExpectedNs))
        return lost();
    wl_surface_commit(wl.Surface);
    wl.Turns.Held(wl.Taken);
    if (wl_display_flush(wl.Display) < 0 && errno != EAGAIN) {
        wl.ConnectionFailed();
        return lost();
    }
    return ShowResult::Shown;
}

} // namespace platform::sdl
