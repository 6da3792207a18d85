#pragma once
// The key-to-screen measurement's options, what one program's run gave, and
// the report of them: plain text, or JSON with --json. KeyToScreen fills
// them in and prints them once every program has been measured.

#include <string>
#include <vector>

namespace latency {

// Each program's own Xvfb.
inline constexpr int ScreenWidth = 800;
inline constexpr int ScreenHeight = 600;

struct Options {
    std::string Program;
    std::string Reference;
    int Presses = 40;
    unsigned Seed = 1;
    std::string Key = "Right";
    int GapMinMs = 300;
    int GapMaxMs = 700;
    bool Json = false;
    // openbox runs on each server before the program.
    bool WindowManager = false;
    // The tick probe (TickProbe.cpp) is preloaded, and each press's time is
    // split into its steps.
    bool Steps = false;
    std::string Probe; // the probe library, where this build has one
};

// One press's time split at what the probe saw, in ms from the press; a step
// the probe did not see is negative.
struct Steps {
    double ReadMs = -1;      // the keyboard state first read with the key down
    double SleptMs = 0;      // slept between that read and the show (the pacer's wait to the refresh)
    double ShowBeginMs = -1; // the picture handed to the screen
    double ShowEndMs = -1;   // the show returned (put and sync, or the present and its wait)
    double ScreenMs = -1;    // the screen changed (the sample itself)
};

struct Result {
    std::string Name;
    std::string Path;
    bool Ok = false;
    std::string Error;
    std::vector<double> SamplesMs;
    int Missed = 0;                // presses that changed nothing within the time
    int FramesPerSecond = 0;       // damage notices over the centre in a second at rest
    std::vector<Steps> PressSteps; // with --steps, one for each sample
};

// The middle sample (the mean of the two middle ones for an even count).
double Median(std::vector<double> v);
// The nearest-rank percentile.
double Percentile(std::vector<double> v, double p);

// Each press's steps from the probe's log (see TickProbe.cpp), given when each
// press reached the server and when the screen changed, in microseconds of
// the monotonic clock.
std::vector<Steps> StepsFromLog(const std::string& log, const std::vector<long long>& pressedUs,
                                const std::vector<long long>& changedUs);

void PrintText(const Options& options, const std::vector<Result>& results);
void PrintJson(const Options& options, const std::vector<Result>& results);

} // namespace latency
