#include "platform/sdl/CpuPresenter.h"

#include <utility>

namespace platform::sdl {

CpuPresenter::CpuPresenter(std::span<const SinkMaker> sinks, SinkOptions options)
    : sinks_(sinks.begin(), sinks.end()), options_(std::move(options))
{
}

present::PresenterKind CpuPresenter::Kind() const
{
    return sink_ ? sink_->Kind() : present::PresenterKind::WindowSurface;
}

bool CpuPresenter::Make(SDL_Window* window, int width, int height)
{
    Release(window);
    if (!window || width <= 0 || height <= 0)
        return false;
    screenWidth_ = width;
    screenHeight_ = height;
    for (const SinkMaker make : sinks_) {
        std::unique_ptr<Sink> sink = make(options_);
        if (!sink)
            continue; // not in this build
        const Sink::Made made = sink->Make(window);
        if (made == Sink::Made::NotHere)
            continue;
        if (made == Sink::Made::Failed)
            break;
        sink_ = std::move(sink);
        break;
    }
    if (!sink_) {
        Release(window);
        return false;
    }
    // The picture is placed at the first show, on the surface taken then
    // (taking one now would cost a buffer of our own Wayland buffers); the
    // display does not count that first place as a new way to the screen.
    return true;
}

void CpuPresenter::Release(SDL_Window* window)
{
    if (sink_)
        sink_->Release(window);
    sink_.reset();
    stale_ = present::StaleAreas();
    writers_.clear();
    wroteOn_.clear();
    outputWidth_ = outputHeight_ = 0;
    dest_ = {0, 0, 0, 0};
}

void CpuPresenter::Timing(RefreshFacts& facts)
{
    if (sink_)
        sink_->Timing(facts);
}

// Where the logical screen lands on a surface of that size.
bool CpuPresenter::PlacePicture(const SDL_Surface& surface)
{
    if (surface.w == outputWidth_ && surface.h == outputHeight_)
        return false;
    outputWidth_ = surface.w;
    outputHeight_ = surface.h;
    dest_ = FitCentred(screenWidth_, screenHeight_, outputWidth_, outputHeight_);
    return true;
}

ShowResult CpuPresenter::Show(const std::uint16_t* pixels, int pitch,
                              const std::vector<present::PixelRect>& changed, present::Repaint& repaint)
{
    if (!sink_)
        return ShowResult::Broken;
    const Taken taken = sink_->Take();
    if (!taken.Surface)
        return taken.IfNone;
    if (PlacePicture(*taken.Surface))
        repaint.Mark(present::Stale::NewPlace);
    stale_.Resize(taken.Buffers);
    const auto buffer = static_cast<std::size_t>(taken.Buffer);
    writers_.resize(static_cast<std::size_t>(taken.Buffers));
    wroteOn_.resize(static_cast<std::size_t>(taken.Buffers), nullptr);
    // A screen that may be stale is stale in every buffer; what only the
    // buffer taken lacks makes only this show whole.
    if (repaint.Whole())
        stale_.ForgetAll();
    const present::StaleAreas::Owed& owed = stale_.Take(taken.Buffer, changed);
    if (owed.Whole)
        repaint.Mark(present::Stale::BufferBehind);
    if (wroteOn_[buffer] != taken.Surface)
        repaint.Mark(present::Stale::NewSurface);
    wroteOn_[buffer] = taken.Surface;
    const present::PixelRect dest{dest_.x, dest_.y, dest_.w, dest_.h};
    SurfaceWriter& writer = writers_[buffer];
    if (!writer.Write(taken.Surface, dest, {pixels, pitch, screenWidth_, screenHeight_}, owed.Rects,
                      repaint.Due()))
        return ShowResult::NotShown;
    // What did not reach the screen the display makes whole next time.
    return sink_->HandOver(writer.Written(), BeforePresent);
}

} // namespace platform::sdl
