#pragma once
// The frame clock: ticks from the application's idle passes, measures the tick
// rate, and pauses while the application is inactive. TForm1 owns one
// (DXTimer1) and starts it when the form has loaded; every tick calls OnTimer.

#include <cstdint>
#include <functional>

#include "shell/Application.h"
#include "shell/Classes.h"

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
    void AppMessage(const TMessage& message);
    void Idle(bool& done);

    TApplication& application_;
    int hook_ = 0;
    bool started_ = false;
    bool running_ = false;
    std::uint32_t lastTickTime_ = 0;
    std::uint32_t windowStart_ = 0;
    std::int32_t tickCount_ = 0;
    std::int32_t framesPerSecond_ = 0;
};
