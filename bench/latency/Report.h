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
};

struct Result {
    std::string Name;
    std::string Path;
    bool Ok = false;
    std::string Error;
    std::vector<double> SamplesMs;
    int Missed = 0;          // presses that changed nothing within the time
    int FramesPerSecond = 0; // damage notices over the centre in a second at rest
};

// The middle sample (the mean of the two middle ones for an even count).
double Median(std::vector<double> v);
// The nearest-rank percentile.
double Percentile(std::vector<double> v, double p);

void PrintText(const Options& options, const std::vector<Result>& results);
void PrintJson(const Options& options, const std::vector<Result>& results);

} // namespace latency
