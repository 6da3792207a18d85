#pragma once
// The connection our own Wayland buffers (WaylandSink) keep to the
// compositor: a queue of their own on the window's wl_display, the globals
// they bind, the buffers that take turns and what is awaited of the pictures
// handed over. Used by the sink alone; its parts are written by what they do:
//   WaylandConnection.cpp  the queue, the registry and the clock; failures;
//                          the pump of our queue
//   WaylandBuffers.cpp     the shared-memory buffers and their turns
//   WaylandFrames.cpp      frame callbacks and presentation feedback
// and WaylandSink.cpp takes, hands over and tells the timing through it.

#include <SDL.h>
#include <sys/mman.h>
#include <time.h>
#include <wayland-client.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/present/Awaited.h"
#include "platform/present/BufferFrames.h"
#include "platform/present/CompositorTiming.h"
#include "platform/sdl/Sink.h"

struct wp_presentation;
struct wp_presentation_feedback;

namespace platform::sdl {

// How many buffers take turns at most.
inline constexpr int MaxBuffers = 4;

struct WaylandConnection {
    // One buffer of ours: shared memory the compositor reads, and the surface
    // over it that the CPU presenter writes.
    struct Buffer {
        WaylandConnection* Owner = nullptr;
        int Index = 0; // in Buffers and Turns
        wl_buffer* Handle = nullptr;
        void* Memory = MAP_FAILED;
        std::size_t Bytes = 0;
        SDL_Surface* Surface = nullptr;
    };
    // What is awaited of one picture handed over: where it was expected on
    // the screen.
    struct Feedback {
        WaylandConnection* Owner = nullptr;
        struct wp_presentation_feedback* Handle = nullptr;
        std::uint64_t ExpectedNs = 0;
    };
    // A frame callback asked for and not yet come: when it was asked, and
    // the refresh its picture was expected at (0: none).
    struct Callback {
        WaylandConnection* Owner = nullptr;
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
    present::ClockReadings Readings;
    bool DamageBuffer = false; // wl_surface 4: damage in the buffer's pixels
    bool ShmOffered = false;

    std::vector<std::unique_ptr<Buffer>> Buffers;
    present::BufferTurns Turns{MaxBuffers};
    int Taken = -1; // the buffer Take gave last
    present::Awaited<Callback> Callbacks;
    present::Awaited<Feedback> Feedbacks;
    present::CompositorTiming Timing;
    // Why the connection cannot be used any more (a request the library
    // refused, or the connection failed); empty while it is sound.
    std::string Failure;

    ~WaylandConnection() { Destroy(); }

    // Make's steps, on our own queue of the window's connection: the queue,
    // the compositor's globals (wl_shm, wp_presentation) and its clock.
    // NotHere, with the cause in SDL's error, when the buffers cannot be had
    // on this window.
    Sink::Made Open(SDL_Window* window, std::function<bool(WaylandStep)> refuse);

    bool Refused(WaylandStep step) const { return Refuse && Refuse(step); }

    // Our clock of the compositor's kind (read once when the clock was named).
    std::uint64_t Now();

    // The connection cannot be used any more: the presenter stops, and the
    // run ends with this cause.
    bool Fail(const std::string& cause);
    bool Broken() const { return !Failure.empty(); }
    // The connection itself has failed: its own error. Nothing more is sent on it.
    bool Dead = false;
    bool ConnectionFailed();
    // A request that makes an object gave none: the library could not send
    // it (it has already failed the connection, or it is out of memory).
    bool Refusal(const char* what);

    // Feedback that is never answered would pile up, one per picture.
    void KeepFeedbacksFew();

    bool AskFrame(std::uint64_t expectedNs);
    bool AskFeedback(std::uint64_t expectedNs);

    // Dispatches what came for our queue, waiting up to timeoutMs for more
    // (0: what has come). False when the connection has failed.
    bool Pump(int timeoutMs);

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

    Buffer* MakeBuffer();

    // Frees a buffer's memory (and, while the connection lives, its handle).
    void Free(Buffer& buffer);

    // A buffer the compositor does not hold, made when there is none and
    // room for one; waits a little for one to come back when all are held.
    // -1 with the cause in SDL's error.
    int FreeBuffer();

    void DropBuffers();

    void Destroy();
};

} // namespace platform::sdl
