#include "shell/DXTimer.h"

#include <algorithm>
#include <cmath>

std::int32_t FrameRate(std::int32_t ticks, std::int32_t spanMs)
{
    const auto product =
        static_cast<std::int32_t>(static_cast<std::uint32_t>(ticks) * 1000u); // wraps as 32-bit
    // nearbyint rounds in the default mode: to nearest, halfway to even.
    return static_cast<std::int32_t>(
        std::nearbyint(static_cast<double>(product) / static_cast<double>(spanMs)));
}

TDXTimer::TDXTimer(TApplication& application) : application_(application)
{
    hook_ = application_.HookMainWindow([this](const WindowMessage& message) { AppMessage(message); });
}

TDXTimer::~TDXTimer()
{
    if (started_) {
        Pause();
        started_ = false;
    }
    application_.UnhookMainWindow(hook_);
}

void TDXTimer::Loaded()
{
    if (Enabled)
        Start();
}

void TDXTimer::Start()
{
    if (started_)
        Pause();
    if (!ActiveOnly || application_.Active())
        Resume();
    started_ = true;
}

void TDXTimer::Resume()
{
    platform::IClock& clock = application_.Platform().Clock;
    lastTickTime_ = clock.Milliseconds();
    windowStart_ = clock.Milliseconds();
    waitingForUs_ = 0;
    application_.SetOnIdle([this](bool& done) { Idle(done); });
    running_ = true;
}

void TDXTimer::Pause()
{
    application_.ClearOnIdle();
    running_ = false;
}

void TDXTimer::AppMessage(const WindowMessage& message)
{
    if (message.Kind == MessageKind::ActivateApp) {
        if (OnActivate)
            OnActivate(*this);
        if (started_ && ActiveOnly)
            Resume();
    } else if (message.Kind == MessageKind::DeactivateApp) {
        if (OnDeactivate)
            OnDeactivate(*this);
        if (started_ && ActiveOnly)
            Pause();
    }
}

bool TDXTimer::WaitedForSchedule()
{
    // The wait's granularity: a tick due in less than this is slept for on
    // the clock, so that it reads the keys when it is due and not up to a
    // wait's grain before.
    constexpr std::uint64_t GrainUs = 1000;
    // Never wait longer than this at once, whatever the schedule says.
    constexpr std::uint64_t LongestUs = 100'000;
    if (!Schedule)
        return false;
    const std::uint64_t now = application_.Platform().Clock.Microseconds();
    // The tick waited for is due, or overdue: a wait that came back late,
    // even past the refresh, ticks now rather than waiting for the next one,
    // so that the schedule sees how late it was.
    if (waitingForUs_ != 0 && now + GrainUs > waitingForUs_) {
        // Within a grain of it (the window's wait counts in whole
        // milliseconds): the rest of the way is slept for, once more unless
        // the clock stands still, and the next pass takes the events that
        // came meanwhile and ticks.
        if (now < waitingForUs_ && now != lastWaitUs_) {
            lastWaitUs_ = now;
            application_.Platform().Clock.SleepMicroseconds(waitingForUs_ - now);
            return true;
        }
        waitingForUs_ = 0;
        return false;
    }
    const std::uint64_t due = Schedule->NextTickDueUs();
    // Ticks that come with the screen's refreshes: no clock says when, the
    // beginning of the refresh (or an event before it) ends the wait.
    if (due == IFrameSchedule::AtNextRefresh) {
        waitingForUs_ = 0;
        application_.Platform().Window.WaitEventOrRefresh();
        return true;
    }
    if (due <= now || (waitingForUs_ != 0 && now == lastWaitUs_)) {
        waitingForUs_ = 0;
        return false;
    }
    waitingForUs_ = due;
    lastWaitUs_ = now;
    if (due - now < GrainUs) {
        application_.Platform().Clock.SleepMicroseconds(due - now);
        return true;
    }
    const std::uint64_t wait = std::min(due - now, LongestUs);
    application_.Platform().Window.WaitEventTimeout(static_cast<int>(wait / 1000));
    return true;
}

void TDXTimer::Idle(bool& done)
{
    done = false;
    if (WaitedForSchedule())
        return;
    const std::uint32_t now = application_.Platform().Clock.Milliseconds();
    const std::uint32_t elapsed = now - lastTickTime_;
    if (elapsed < Interval)
        return;
    lastTickTime_ = now;
    const std::uint32_t lag = elapsed / std::max<std::uint32_t>(Interval, 1);
    const int lagCount = std::max(static_cast<int>(std::min<std::uint32_t>(lag, INT32_MAX)), 1);

    tickCount_ = static_cast<std::int32_t>(static_cast<std::uint32_t>(tickCount_) + 1u);
    const std::int32_t span = std::max(static_cast<std::int32_t>(now - windowStart_), 1);
    if (span >= 1000) {
        framesPerSecond_ = FrameRate(tickCount_, span);
        tickCount_ = 0;
        windowStart_ = now;
    }
    if (Schedule)
        Schedule->TickBegins();
    if (OnTimer)
        OnTimer(*this, lagCount);
}
