// The keypad's direction keys through real key events, on a real X server
// (Xvfb, pressed through XTest), with Num Lock on and off: X reports the
// keypad's 2 as KP_2 or as KP_Down, and SDL's key array by position holds
// the keypad-2 key either way. The dummy driver has no key events at all,
// so the keyboard's table is tested by scancode in SdlInputTest, and these
// cases here.

#include <gtest/gtest.h>

#include <SDL.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>

#include "Harness.h"
#include "Unit1Stored.h"
#include "input/DXInput.h"
#include "platform/VirtualKeys.h"
#include "platform/sdl/SdlInput.h"
#include "platform/sdl/tests/FocusWindow.h"

namespace {

using namespace std::chrono_literals;

using sdltest::FocusWindow;

// Pumps SDL's events until done() holds or two seconds have passed.
template <class Done>
bool PumpUntil(Done done)
{
    const auto until = std::chrono::steady_clock::now() + 2s;
    while (!done()) {
        if (std::chrono::steady_clock::now() > until)
            return false;
        SDL_PumpEvents();
        SDL_Delay(5);
    }
    return true;
}

class Keypad : public testing::Test {
protected:
    void SetUp() override
    {
        server_ = std::make_unique<e2e::XServer>(800, 600);
        ASSERT_TRUE(server_->Ok());
        setenv("DISPLAY", server_->Name().c_str(), 1);
        setenv("SDL_VIDEODRIVER", "x11", 1);
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
        window_ = SDL_CreateWindow("keys", 0, 0, 800, 600, SDL_WINDOW_SHOWN | SDL_WINDOW_BORDERLESS);
        ASSERT_NE(window_, nullptr) << SDL_GetError();
        SDL_RaiseWindow(window_);
        SDL_SetWindowInputFocus(window_);
        ASSERT_TRUE(PumpUntil([this] { return SDL_GetKeyboardFocus() == window_; })) << "no keyboard focus";
        input_.Open();
    }
    void TearDown() override
    {
        if (window_)
            SDL_DestroyWindow(window_);
        if (SDL_WasInit(SDL_INIT_VIDEO))
            SDL_QuitSubSystem(SDL_INIT_VIDEO);
        server_.reset();
    }

    std::unique_ptr<e2e::XServer> server_;
    SDL_Window* window_ = nullptr;
    FocusWindow focus_;
    platform::sdl::SdlKeyboard keyboard_;
    platform::sdl::SdlJoystick joystick_;
    platform::sdl::NoTouchStick touchStick_;
    input::TDXInput input_{keyboard_, joystick_, touchStick_, focus_, Form1KeyAssigns()};
};

TEST_F(Keypad, TwoFourSixAndEightDriveWithNumLockOnAndOff)
{
    struct Key {
        const char* WithNumLock;
        const char* WithoutNumLock;
        SDL_Scancode Scancode;
        int VirtualKey;
        input::TInputState State;
    };
    const Key keys[] = {
        {"KP_8", "KP_Up", SDL_SCANCODE_KP_8, platform::vk::Numpad8, input::inUp},
        {"KP_2", "KP_Down", SDL_SCANCODE_KP_2, platform::vk::Numpad2, input::inDown},
        {"KP_4", "KP_Left", SDL_SCANCODE_KP_4, platform::vk::Numpad4, input::inLeft},
        {"KP_6", "KP_Right", SDL_SCANCODE_KP_6, platform::vk::Numpad6, input::inRight},
    };
    const Uint8* state = SDL_GetKeyboardState(nullptr);
    for (const bool numLock : {true, false}) {
        if (server_->NumLockOn() != numLock)
            server_->Tap("Num_Lock");
        ASSERT_TRUE(PumpUntil([&] { return server_->NumLockOn() == numLock; }));
        // SDL follows the lock's state from the server's own key events.
        EXPECT_TRUE(PumpUntil([&] { return ((SDL_GetModState() & KMOD_NUM) != 0) == numLock; }))
            << "Num Lock " << numLock;
        for (const Key& key : keys) {
            const char* keysym = numLock ? key.WithNumLock : key.WithoutNumLock;
            SCOPED_TRACE(keysym);
            server_->KeyDown(keysym);
            ASSERT_TRUE(PumpUntil([&] { return state[key.Scancode] != 0; })) << "the key did not arrive";
            platform::KeyArray read{};
            ASSERT_TRUE(keyboard_.Read(read));
            for (int vk = 0; vk < 256; ++vk)
                EXPECT_EQ(read[static_cast<std::size_t>(vk)], vk == key.VirtualKey) << "vk " << vk;
            input_.PollStates();
            EXPECT_EQ(input_.States, (input::TInputStates{key.State}));
            server_->KeyUp(keysym);
            ASSERT_TRUE(PumpUntil([&] { return state[key.Scancode] == 0; }));
            input_.PollStates();
            EXPECT_TRUE(input_.States.Empty());
        }
    }
}

} // namespace
