#pragma once
// The processor's own path: the picture is scaled by SharpScaler into the
// output's real pixels, and only what changed is scaled, written and handed
// over. The course is the same for every sink (Sink.h), at every show:
// 1. take the sink's surface as it is now (Sink::Take);
// 2. place the picture on it: the largest rectangle of the screen's aspect
//    that fits, centred between black bars, found anew when the surface's
//    size changed (and then written whole);
// 3. write what changed into it: what the buffer taken missed since it was
//    last written and what changed since the picture before (StaleAreas),
//    through that buffer's SurfaceWriter;
// 4. hand it over (Sink::HandOver): the written rectangles go to the screen.
// Whether a show is a whole repaint, bars included, is the display's Repaint
// to say; the presenter marks there what only it sees (the picture placed
// anew, a buffer that is another surface than it wrote last, a buffer that
// is not up to date) and then writes as it answers. A whole repaint makes
// every buffer owe everything.
//
// Made by SdlDisplay at MakeScreen when the choice says CPU, and as the fall
// back of every GPU failure, with the sinks of the video driver's row
// (SinksFor); Make makes the first of them that can be had on the window.

#include <SDL.h>

#include <memory>
#include <span>
#include <vector>

#include "platform/present/BufferFrames.h"
#include "platform/sdl/Presenter.h"
#include "platform/sdl/Sink.h"
#include "platform/sdl/SurfaceWriter.h"

namespace platform::sdl {

class CpuPresenter : public Presenter {
public:
    // sinks: best first; options: what each is made with.
    explicit CpuPresenter(std::span<const SinkMaker> sinks, SinkOptions options = {});
    ~CpuPresenter() override { Release(nullptr); }
    // Its sink's way; before it is made, the window surface's.
    present::PresenterKind Kind() const override;
    bool Make(SDL_Window* window, int width, int height) override;
    void Release(SDL_Window* window) override;
    ShowResult Show(const std::uint16_t* pixels, int pitch, const std::vector<present::PixelRect>& changed,
                    present::Repaint& repaint) override;
    RefreshTie Tie() const override { return sink_ ? sink_->Tie() : RefreshTie::Free; }
    void Timing(RefreshFacts& facts) override;
    SDL_Rect PictureRect() const override { return dest_; }

private:
    // Whether the picture was placed anew (the surface's size changed).
    bool PlacePicture(const SDL_Surface& surface);

    std::vector<SinkMaker> sinks_;
    SinkOptions options_;
    std::unique_ptr<Sink> sink_;
    int screenWidth_ = 0;
    int screenHeight_ = 0;
    int outputWidth_ = 0;
    int outputHeight_ = 0;
    SDL_Rect dest_{0, 0, 0, 0};
    // What each of the sink's buffers owes, the writer of each and the
    // surface it wrote last.
    present::StaleAreas stale_;
    std::vector<SurfaceWriter> writers_;
    std::vector<const SDL_Surface*> wroteOn_;
};

} // namespace platform::sdl
