#pragma once
// What the in-process tests under sway share: a fixture that starts sway
// (headless, pixman, as the harness's unprivileged user) for each test and
// points this process's SDL at its socket with the wayland driver, and the
// quit a test's script posts to end the program's run.

#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "Harness.h"

namespace waylandtest {

inline void PushQuit()
{
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
}

class UnderSway : public testing::Test {
protected:
    void SetUp() override
    {
        sway_ = std::make_unique<e2e::WaylandCompositor>(1280, 720);
        ASSERT_TRUE(sway_->Ok()) << sway_->Error();
        for (const std::string& variable : sway_->ClientEnvironment()) {
            const auto eq = variable.find('=');
            setenv(variable.substr(0, eq).c_str(), variable.substr(eq + 1).c_str(), 1);
        }
        setenv("SDL_VIDEODRIVER", "wayland", 1);
        unsetenv("DISPLAY");
        unsetenv("SDL_RENDER_DRIVER");
    }
    void TearDown() override
    {
        unsetenv("SDL_VIDEODRIVER");
        unsetenv("WAYLAND_DISPLAY");
        unsetenv("SDL_RENDER_DRIVER");
        sway_.reset();
    }

    std::unique_ptr<e2e::WaylandCompositor> sway_;
};

} // namespace waylandtest
