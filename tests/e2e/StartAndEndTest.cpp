#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <thread>

#include "Harness.h"

using namespace std::chrono_literals;

namespace {

TEST(StartAndEnd, WithoutADisplayServerItSaysSoAndExitsWithStatusOne)
{
    const auto start = std::chrono::steady_clock::now();
    e2e::Child program({PROJECT1_PATH}, {"PATH=/usr/bin:/bin", "HOME=/tmp"}, true);
    const auto status = program.Wait(5s);
    ASSERT_TRUE(status.has_value());
    EXPECT_EQ(*status, 1);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 1s);
    EXPECT_NE(program.Stderr().find("no display server"), std::string::npos);
}

TEST(StartAndEnd, OnTheDummyDriverItRunsUntilTheCloseRequest)
{
    for (const int sig : {SIGTERM, SIGINT}) {
        e2e::Child program({PROJECT1_PATH}, {"SDL_VIDEODRIVER=dummy"});
        std::this_thread::sleep_for(700ms);
        ASSERT_FALSE(program.Wait(0ms).has_value()) << program.Stderr();
        program.Signal(sig);
        const auto status = program.Wait(5s);
        ASSERT_TRUE(status.has_value());
        EXPECT_EQ(*status, 0);
        EXPECT_EQ(program.Stderr(), "");
    }
}

} // namespace
