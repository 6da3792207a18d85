// One PollStates per tick: how long it takes with keys held and a stick
// pushed, against the fake devices (the component's own cost).

#include <benchmark/benchmark.h>

#include "Unit1Stored.h"
#include "input/DXInput.h"
#include "platform/VirtualKeys.h"
#include "platform/fake/FakePlatform.h"

namespace {

void BM_PollStates(benchmark::State& state)
{
    platform::fake::FakeClock clock;
    platform::fake::FakeWindow window{clock};
    platform::fake::FakeKeyboard keyboard;
    platform::fake::FakeJoystick joystick;
    joystick.Sticks = 1;
    joystick.State.X = 32767;
    joystick.State.Buttons[3] = true;
    keyboard.Keys[platform::vk::Up] = true;
    keyboard.Keys[platform::vk::Numpad8] = true;
    platform::fake::FakeJoystick touchStick; // a desktop's: never attached
    input::TDXInput dxInput{keyboard, joystick, touchStick, window, Form1KeyAssigns()};
    dxInput.Open();
    for (auto _ : state) {
        dxInput.PollStates();
        benchmark::DoNotOptimize(dxInput.States);
    }
}
BENCHMARK(BM_PollStates);

} // namespace
