// The whole program in this process under sway (headless, pixman), on its
// own Wayland buffers, with Right held so that every picture is new: in the
// steady state a tick and its show allocate nothing. Memory freed and made
// again every frame while the picture changes is what makes a long run's
// heap creep, though what is in use stays flat. Every allocation through
// operator new in this process is counted (the Wayland library's and SDL's
// own, made with malloc, are not).

#include <gtest/gtest.h>

#include <SDL.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>
#include <string>

#include "Harness.h"
#include "UnderSway.h"
#include "Unit1.h"
#include "platform/VirtualKeys.h"
#include "platform/fake/FakePlatform.h"
#include "platform/sdl/SdlDisplay.h"
#include "platform/sdl/SdlPlatform.h"

namespace {

using waylandtest::PushQuit;

std::atomic<long long> allocations{0};

} // namespace

// A sanitizer's runtime owns new and delete itself: there nothing is counted,
// and the test is skipped.
#if defined(__SANITIZE_ADDRESS__)
#define PROJECT1_COUNTS_ALLOCATIONS 0
#else
#define PROJECT1_COUNTS_ALLOCATIONS 1
void* operator new(std::size_t bytes)
{
    allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(bytes ? bytes : 1))
        return p;
    throw std::bad_alloc();
}

void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
#endif

namespace {

// The real window, always taken to have the focus: sway's headless seat has
// no keyboard, and the program reads its keys only with the focus.
class FocusedWindow : public platform::IWindow {
public:
    explicit FocusedWindow(platform::IWindow& real) : real_(real) {}
    bool Create(const platform::WindowSettings& settings) override { return real_.Create(settings); }
    void Show() override { real_.Show(); }
    void Destroy() override { real_.Destroy(); }
    bool PollEvent(platform::Event& event) override { return real_.PollEvent(event); }
    void WaitEvent() override { real_.WaitEvent(); }
    void WaitEventTimeout(int ms) override { real_.WaitEventTimeout(ms); }
    void WaitEventOrRefresh() override { real_.WaitEventOrRefresh(); }
    bool HasFocus() override { return true; }
    std::string LastFailure() override { return real_.LastFailure(); }

private:
    platform::IWindow& real_;
};

class SteadyShows : public waylandtest::UnderSway {};

// 600 pictures (ten seconds) after two seconds of warm-up, the tank turning
// all the while: fewer allocations than pictures (a per-frame allocation
// anywhere in the tick or the show gives at least one per picture).
TEST_F(SteadyShows, AllocateNothingWhileAKeyIsHeld)
{
    if (!PROJECT1_COUNTS_ALLOCATIONS)
        GTEST_SKIP() << "a sanitizer's runtime owns new and delete here";
    constexpr long WarmUp = 120, Counted = 600;
    platform::sdl::SdlPlatform sdl("Project1");
    ASSERT_TRUE(sdl.Ok()) << sdl.Error();
    const platform::Platform real = sdl.Bundle();
    auto* display = dynamic_cast<platform::sdl::SdlDisplay*>(&real.Display);
    ASSERT_NE(display, nullptr);
    FocusedWindow window(real.Window);
    platform::fake::FakeKeyboard keyboard;
    keyboard.Keys[platform::vk::Right] = true;

    long shown = 0, unchanged = 0;
    bool ownBuffers = false;
    long long before = 0, after = 0;
    display->BeforePresent = [&](const platform::sdl::Frame& frame) {
        ++shown;
        if (shown == WarmUp) {
            ownBuffers = display->ActivePresenter() == platform::present::PresenterKind::WaylandBuffers;
            before = allocations.load();
        } else if (shown > WarmUp && shown <= WarmUp + Counted) {
            if (!frame.Updated || frame.Updated->empty())
                ++unchanged;
            if (shown == WarmUp + Counted) {
                after = allocations.load();
                PushQuit();
            }
        }
    };
    platform::Platform bundle = real.With(window).With(keyboard);
    const int status = ::RunProgram(bundle, "/usr/bin/Project1");
    display->BeforePresent = nullptr;
    EXPECT_EQ(status, 0) << sdl.DisplayLost();
    ASSERT_EQ(shown, WarmUp + Counted);
    EXPECT_TRUE(ownBuffers);
    EXPECT_EQ(unchanged, 0) << "every picture is new while the tank turns";
    EXPECT_LT(after - before, Counted) << (after - before) << " allocations over " << Counted << " pictures";
}

} // namespace
