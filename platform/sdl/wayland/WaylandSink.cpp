/*
 * Drives the Wayland sink over one WaylandConnection held in wl_. Make drops any old connection
 * and keeps a new one only when Open answers Yes. Take pumps the queue and lends a free buffer's
 * surface at the window's pixel size, recording its index in Taken. HandOver needs that index: it
 * plans the show with the connection's timing, waits out frame callbacks when the plan asks, then
 * attaches, damages, commits and flushes. Failures of the connection during a show put its Failure
 * text into SDL's error and give Lost.
 */
#include "platform/sdl/wayland/WaylandSink.h"

#include <wayland-client.h>

#include <cerrno>
#include <cstdint>
#include <utility>

#include "platform/sdl/wayland/WaylandConnection.h"

namespace platform::sdl {

using present::CompositorTiming;

WaylandSink::WaylandSink(const SinkOptions& options) : refuse_(options.RefuseWaylandStep) {}

WaylandSink::~WaylandSink() { Release(nullptr); }

Sink::Made WaylandSink::Make(SDL_Window* window)
{
    // Releasing first means a second Make never leaves the old connection alive beside the new
    // one, and wl_ stays empty unless the new one opens.
    Release(window);
    const Made made = Connect(window);
    // What the making said is no cause of what the next sink does.
    SDL_ClearError();
    return made;
}

Sink::Made WaylandSink::Connect(SDL_Window* window)
{
    auto wl = std::make_unique<WaylandConnection>();
    const Made made = wl->Open(window, refuse_);
    // On any answer but Yes, the half-made connection is dropped here with the unique_ptr.
    if (made == Made::Yes)
        wl_ = std::move(wl);
    return made;
}

void WaylandSink::Release(SDL_Window* /*window*/) { wl_.reset(); }

RefreshTie WaylandSink::Tie() const
{
    // Timed only while a connection exists and its timing counts as timed at this moment.
    return wl_ && wl_->Timing.Timed(wl_->Now()) ? RefreshTie::Timed : RefreshTie::MayWait;
}

void WaylandSink::Timing(RefreshFacts& facts)
{
    if (!wl_)
        return;
    // Pumping with 0 first lets events already queued update the timing before it is read.
    wl_->Pump(0);
    const std::uint64_t now = wl_->Now();
    if (!wl_->Timing.Timed(now))
        return;
    // Nanoseconds become microseconds by truncation, so a 16666667 ns period gives 16666 us.
    facts.PeriodUs = wl_->Timing.PeriodNs() / 1000;
    facts.NextRefreshInUs = wl_->Timing.ToDeadlineNs(now) / 1000;
}

// Whatever fails on the connection ends the run, with its cause.
Taken WaylandSink::Take()
{
    // With no connection the fallback is Broken; once one exists it becomes Lost.
    Taken taken{nullptr, 0, 1, ShowResult::Broken};
    if (!wl_)
        return taken;
    WaylandConnection& wl = *wl_;
    taken.IfNone = ShowResult::Lost;
    if (!wl.Pump(0)) {
        SDL_SetError("%s", wl.Failure.c_str());
        return taken;
    }
    int w = 0, h = 0;
    SDL_GetWindowSizeInPixels(wl.Window, &w, &h);
    // A window with no pixels is NotShown rather than Lost, so the run goes on and a later Take
    // tries again.
    if (w <= 0 || h <= 0) {
        SDL_SetError("the window has no size");
        taken.IfNone = ShowResult::NotShown;
        return taken;
    }
    // A size change drops the buffers of the old size, so none of them is lent again.
    if (w != wl.Width || h != wl.Height) {
        wl.DropBuffers();
        wl.Width = w;
        wl.Height = h;
    }
    const int index = wl.FreeBuffer();
    // With no free buffer, a broken connection is Lost with its cause; otherwise the frame is
    // NotShown.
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
    WaylandConnection& wl = *wl_;
    const auto lost = [&wl] {
        SDL_SetError("%s", wl.Failure.c_str());
        return ShowResult::Lost;
    };
    WaylandConnection::Buffer& buffer = *wl.Buffers[static_cast<std::size_t>(wl.Taken)];
    // An empty written list tells the plan that nothing changed.
    const CompositorTiming::Plan plan = wl.Timing.PlanShow(wl.Now(), written.empty());
    // Nothing new: the screen keeps the picture it has.
    if (plan.Skip)
        return ShowResult::Shown;
    if (beforePresent)
        beforePresent({nullptr, buffer.Surface, &written, wl.Width, wl.Height});
    // The wait is capped at FrameWaitMs. Whether or not the callbacks came, their handles are
    // destroyed (unless the connection is dead) and the list is emptied.
    if (plan.WaitForCallbacks && !wl.Callbacks.Empty()) {
        wl.PumpUntil([&wl] { return wl.Callbacks.Empty(); }, CompositorTiming::FrameWaitMs);
        if (!wl.Dead)
            for (WaylandConnection::Callback& c : wl.Callbacks)
                wl_callback_destroy(c.Handle);
        wl.Callbacks.DoneAll();
    }
    if (wl.Broken())
        return lost();
    wl_surface_attach(wl.Surface, buffer.Handle, 0, 0);
    for (const SDL_Rect& r : written) {
        // Without damage_buffer, each rectangle marks the whole surface as damaged.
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
    // Frame and feedback requests take effect with this commit, so they must come before it.
    wl_surface_commit(wl.Surface);
    wl.Turns.Held(wl.Taken);
    // EAGAIN only means the socket is full for now; any other error fails the connection.
    if (wl_display_flush(wl.Display) < 0 && errno != EAGAIN) {
        wl.ConnectionFailed();
        return lost();
    }
    return ShowResult::Shown;
}

} // namespace platform::sdl
