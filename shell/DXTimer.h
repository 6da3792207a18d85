#pragma once
// The frame clock: ticks from the application's idle passes, measures the tick
// rate, and pauses while the application is inactive. TForm1 owns one
// (DXTimer1) and starts it when the form has loaded; every tick calls OnTimer.

#include <cstdint>
#include <functional>

#include "base/Classes.h"
#include "base/FrameSchedule.h"
#include "shell/Application.h"

// The rate of a measuring window: (ticks * 1000, as a 32-bit product) / span in
// milliseconds, divided in floating point and rounded half to even.
std::int32_t FrameRate(std::int32_t ticks, std::int32_t spanMs);

class TDXTimer : public TObject {
public:
    using TDXTimerEvent = std::function<void(TObject& Sender, int LagCount)>;

    // Begins watching the application window's messages.
    explicit TDXTimer(TApplication& application);
    ~TDXTimer() override;

    bool Enabled = true;
    bool ActiveOnly = true;
    std::uint32_t Interval = 1000;
    TDXTimerEvent OnTimer;
    TNotifyEvent OnActivate;
    TNotifyEvent OnDeactivate;
    // Asked at every idle pass when the next tick is due; until then the
    // pass waits for events instead of ticking. None: every pass ticks.
    IFrameSchedule* Schedule = nullptr;

    std::int32_t FramesPerSecond() const { return framesPerSecond_; }

    // Called when the owning form has finished loading: starts if Enabled.
    void Loaded();
    // Pauses if started; resumes unless ActiveOnly holds and the application is
    // inactive; marks the clock started.
    void Start();
    void Resume();
    void Pause();

    bool Started() const { return started_; }
    bool Running() const { return running_; }

private:
    void AppMessage(const WindowMessage& message);
    void Idle(bool& done);
    // True when the next tick is not due yet and the pass waited for events
    // (at most until then) instead.
    bool WaitedForSchedule();

    TApplication& application_;
    int hook_ = 0;
    bool started_ = false;
    bool running_ = false;
    std::uint32_t lastTickTime_ = 0;
    std::uint32_t windowStart_ = 0;
    std::int32_t tickCount_ = 0;
    std::int32_t framesPerSecond_ = 0;
    // The microsecond reading at the last wait for the schedule: a clock
    // that has not moved since then does not hold the tick back again.
    std::uint64_t lastWaitUs_ = 0;
    // The due time of the tick being waited for; 0 for none.
    std::uint64_t waitingForUs_ = 0;
};
