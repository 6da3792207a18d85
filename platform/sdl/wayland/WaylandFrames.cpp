/*
 * Asks, for each picture handed over, for a frame callback and presentation feedback on our own
 * queue, and hands each answer to Timing. Each listener gets its Awaited entry as data, then
 * destroys the Wayland object and marks the entry Done. KeepFeedbacksFew gives up the oldest
 * unanswered feedback when Timing says how many.
 */
#include "platform/sdl/wayland/WaylandConnection.h"

#include "presentation-time-client-protocol.h"

namespace platform::sdl {

void WaylandConnection::KeepFeedbacksFew()
{
    // Timing picks how many to give up from the count outstanding; the loop also stops once none
    // are left.
    for (std::size_t n = Timing.FeedbacksToGiveUp(Feedbacks.Size()); n > 0 && !Feedbacks.Empty(); --n) {
        wp_presentation_feedback_destroy(Feedbacks.Oldest().Handle);
        Feedbacks.Done(&Feedbacks.Oldest());
    }
}

bool WaylandConnection::AskFeedback(std::uint64_t expectedNs)
{
    static const wp_presentation_feedback_listener listener = {
        [](void*, struct wp_presentation_feedback*, wl_output*) {},
        [](void* data, struct wp_presentation_feedback*, std::uint32_t secHi, std::uint32_t secLo,
           std::uint32_t nsec, std::uint32_t refresh, std::uint32_t, std::uint32_t, std::uint32_t) {
            auto* f = static_cast<Feedback*>(data);
            WaylandConnection* owner = f->Owner;
            // The seconds come in two 32-bit halves: secHi 1 with secLo 5 makes 4294967301 s.
            const std::uint64_t seconds = (static_cast<std::uint64_t>(secHi) << 32) | secLo;
            owner->Timing.Presented(f->ExpectedNs, seconds * 1'000'000'000u + nsec, refresh);
            wp_presentation_feedback_destroy(f->Handle);
            owner->Feedbacks.Done(f);
        },
        [](void* data, struct wp_presentation_feedback*) {
            auto* f = static_cast<Feedback*>(data);
            WaylandConnection* owner = f->Owner;
            // The picture was never shown, so there is no time to pass on.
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

bool WaylandConnection::AskFrame(std::uint64_t expectedNs)
{
    static const wl_callback_listener done = {
        [](void* data, wl_callback* callback, std::uint32_t timeMs) {
            auto* c = static_cast<Callback*>(data);
            WaylandConnection* owner = c->Owner;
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
    // Read on the compositor's clock, so FrameDone can set it against Now() when the callback
    // comes.
    c.AskedNs = Now();
    c.ExpectedNs = expectedNs;
    wl_callback_add_listener(c.Handle, &done, &c);
    return true;
}

} // namespace platform::sdl
