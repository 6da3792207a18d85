// The program in this process under sway (headless, pixman), on its own
// Wayland buffers: the presenter it chooses where the probe reports a real
// GPU, and what happens when a Wayland request of those buffers gives no
// object (the library's answer when it is out of memory or has failed the
// connection), made to happen through the display's seam. sway runs as the
// harness's unprivileged user; this process connects to its socket.

#include <gtest/gtest.h>

#include <SDL.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "Harness.h"
#include "UnderSway.h"
#include "Unit1.h"
#include "shell/Application.h"
#include "platform/sdl/SdlDisplay.h"
#include "platform/sdl/SdlPlatform.h"

namespace {

using waylandtest::PushQuit;

using platform::present::PresenterClass;
using platform::present::PresenterKind;
using platform::present::RendererStrings;
using platform::sdl::WaylandStep;

class OwnBuffers : public waylandtest::UnderSway {
protected:
    // What a run of the whole program here said: its status as main makes
    // it (a lost display ends with 1), the lost display's cause, the
    // pictures shown, the presenter at work at the fifth, and whether the
    // script had to end it (after `pictures`).
    struct Run {
        int Status = -1;
        std::string Lost;
        long Pictures = 0;
        std::optional<PresenterKind> Kind;
        bool EndedByScript = false;
        PresenterClass Chosen = PresenterClass::Cpu;
        int Probes = 0;
    };
    Run RunProgram(std::function<bool(WaylandStep)> refuse = {}, long pictures = 300)
    {
        Run run;
        std::atomic<int> probes{0};
        // A GPU of real hardware, as far as the probe can tell.
        const auto probe = [&probes](std::string_view) {
            ++probes;
            return std::optional<RendererStrings>(
                RendererStrings{"AMD Radeon RX 580 Series (polaris10, LLVM 15.0.6, DRM 3.49)", "AMD"});
        };
        platform::sdl::SdlPlatform sdl("Project1", nullptr, probe);
        if (!sdl.Ok()) {
            ADD_FAILURE() << sdl.Error();
            return run;
        }
        run.Chosen = sdl.Choice().Class;
        const platform::Platform real = sdl.Bundle();
        auto* display = dynamic_cast<platform::sdl::SdlDisplay*>(&real.Display);
        display->RefuseWaylandStep = std::move(refuse);
        // The script runs on the pictures shown (the keyboard is not read
        // here: sway's headless seat has no keyboard, so the window never
        // has the keyboard focus).
        long shown = 0;
        display->BeforePresent = [&](const platform::sdl::Frame&) {
            if (++shown == 5)
                run.Kind = display->ActivePresenter();
            if (shown == pictures) {
                run.EndedByScript = true;
                PushQuit();
            }
        };
        platform::Platform bundle = real;
        const int status = ::RunProgram(bundle, "/usr/bin/Project1");
        display->BeforePresent = nullptr;
        run.Lost = sdl.DisplayLost();
        run.Status = run.Lost.empty() ? status : 1;
        run.Pictures = shown;
        run.Probes = probes;
        return run;
    }
};

// A GPU that the probe reports as real hardware changes nothing on Wayland:
// our own buffers, with the probe not even asked; SDL_RENDER_DRIVER still
// asks for the GPU presenter.
TEST_F(OwnBuffers, AreTheChoiceWithARealGpuAndTheRenderDriverStillAsksForTheGpuPresenter)
{
    Run run = RunProgram({}, 30);
    EXPECT_EQ(run.Status, 0) << run.Lost;
    EXPECT_EQ(run.Chosen, PresenterClass::Cpu);
    EXPECT_EQ(run.Probes, 0);
    EXPECT_EQ(run.Kind, std::optional<PresenterKind>(PresenterKind::WaylandBuffers));

    setenv("SDL_RENDER_DRIVER", "opengl", 1);
    run = RunProgram({}, 30);
    EXPECT_EQ(run.Status, 0) << run.Lost;
    EXPECT_EQ(run.Chosen, PresenterClass::Gpu);
    EXPECT_EQ(run.Kind, std::optional<PresenterKind>(PresenterKind::Gpu));
}

// Each Wayland request of our buffers that gives no object while the
// program shows ends the run by itself, soon, with status 1 and the request
// named in the cause of the one line main writes.
TEST_F(OwnBuffers, ARequestThatGivesNoObjectWhileShowingEndsTheRunWithItsCause)
{
    struct Case {
        WaylandStep Step;
        const char* Cause;
    };
    const Case cases[] = {
        {WaylandStep::ShmPool, "no shared-memory pool for a picture"},
        {WaylandStep::Buffer, "no buffer in the shared-memory pool"},
        {WaylandStep::FrameCallback, "no frame callback for a picture"},
        {WaylandStep::Feedback, "no presentation feedback for a picture"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Cause);
        const auto started = std::chrono::steady_clock::now();
        testing::internal::CaptureStderr();
        const Run run = RunProgram([&c](WaylandStep step) { return step == c.Step; });
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_FALSE(run.EndedByScript) << "it did not end by itself";
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
        EXPECT_EQ(run.Status, 1);
        EXPECT_EQ(run.Lost, std::string("the Wayland connection failed: ") + c.Cause + " was refused");
        EXPECT_EQ(FailureLine("Project1", "the display connection was lost", run.Lost),
                  "Project1: the display connection was lost (cause: the Wayland connection failed: " +
                      std::string(c.Cause) + " was refused)");
        EXPECT_EQ(said, "") << "main's line is the only one";
    }
}

// While our buffers are made, a request refused makes them a compositor's
// that has none: the texture shows the picture, and the run goes on. A
// compositor's clock we cannot read is no failure either: the frame
// callbacks keep the time then.
TEST_F(OwnBuffers, ARequestRefusedWhileTheyAreMadeLeavesTheTextureToShowThePicture)
{
    for (const WaylandStep refused : {WaylandStep::Queue, WaylandStep::Registry}) {
        SCOPED_TRACE(static_cast<int>(refused));
        testing::internal::CaptureStderr();
        const Run run = RunProgram([refused](WaylandStep step) { return step == refused; }, 60);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
        EXPECT_TRUE(run.EndedByScript);
        EXPECT_EQ(run.Status, 0) << run.Lost;
        EXPECT_EQ(run.Kind, std::optional<PresenterKind>(PresenterKind::Texture));
    }
    const Run clock = RunProgram([](WaylandStep step) { return step == WaylandStep::Clock; }, 120);
    EXPECT_TRUE(clock.EndedByScript);
    EXPECT_EQ(clock.Status, 0) << clock.Lost;
    EXPECT_EQ(clock.Kind, std::optional<PresenterKind>(PresenterKind::WaylandBuffers));
}

} // namespace
