/*
 * Turns the latency run's results into figures and prints them, either as readable text or as one
 * JSON object on standard output. Measure fills each Result with its samples; with --steps,
 * StepsFromLog first matches the tick probe's log to each press by time. PrintText and PrintJson
 * then summarise each run through Median and Percentile, and format numbers with Fixed and strings
 * with Quoted.
 */
#include "Report.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iostream>
#include <sstream>

namespace latency {

// Sorts its own copy. An even count averages the two middle values, so {3,1,4,2} gives (2+3)/2 =
// 2.5. Callers pass only non-empty samples: a Result is Ok only with at least one sample, and
// PrintSteps returns early when it has none.
double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// Nearest-rank percentile. With 10 samples, p=90 gives rank ceil(9) = 9, so v[8]; p=25 gives
// ceil(2.5) = 3, so v[2]. For p=0 the rank is clamped up to 1, which yields the minimum.
double Percentile(std::vector<double> v, double p)
{
    std::sort(v.begin(), v.end());
    const auto rank = static_cast<std::size_t>(std::ceil(p / 100 * static_cast<double>(v.size())));
    return v[std::max<std::size_t>(rank, 1) - 1];
}

namespace {

// One decimal place, rounded by printf, so 2.46 prints as "2.5".
std::string Fixed(double v)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.1f", v);
    return buf;
}

std::string Quoted(const std::string& s)
{
    std::string out = "\"";
    for (const char c : s) {
        if (c == '"' || c == '\\')
            out += '\\';
        if (static_cast<unsigned char>(c) < 0x20) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\u%04x", c);
            out += buf;
            continue;
        }
        out += c;
    }
    return out + "\"";
}

// One parsed probe log line: a one-letter kind and a microsecond time. That time is compared
// directly against the press and change times.
struct Event {
    char Kind;
    long long Us;
};

// The first event of kind at or after fromUs, from index i on; events.size() when none.
std::size_t FirstAfter(const std::vector<Event>& events, std::size_t i, char kind, long long fromUs)
{
    for (; i < events.size(); ++i)
        if (events[i].Kind == kind && events[i].Us >= fromUs)
            return i;
    return events.size();
}

// Median, quartiles, extremes and a histogram of 2 ms bins.
void PrintDistribution(const std::vector<double>& samples)
{
    // The minimum comes from Percentile at 0, and the maximum from max_element.
    std::cout << "  min " << Fixed(Percentile(samples, 0)) << ", quartiles " << Fixed(Percentile(samples, 25))
              << " / " << Fixed(Median(samples)) << " / " << Fixed(Percentile(samples, 75)) << ", max "
              << Fixed(*std::max_element(samples.begin(), samples.end())) << " ms\n  histogram (2 ms bins):";
    std::vector<int> bins;
    for (const double s : samples) {
        // Floors to 2 ms bins, so 7.3 ms lands in bin 3 and prints as "6-8". Negative values fall
        // into bin 0. The bins grow on demand, and empty ones are not printed.
        const auto bin = static_cast<std::size_t>(std::max(0.0, s) / 2);
        if (bins.size() <= bin)
            bins.resize(bin + 1);
        ++bins[bin];
    }
    for (std::size_t b = 0; b < bins.size(); ++b)
        if (bins[b])
            std::cout << " " << 2 * b << "-" << 2 * b + 2 << ":" << bins[b];
    std::cout << "\n";
}

// The medians of each step over the presses the probe saw whole.
void PrintSteps(const std::vector<Steps>& steps)
{
    std::vector<double> read, draw, slept, show, screen, whole;
    for (const Steps& s : steps) {
        // A negative read or show time marks a press whose steps the probe did not log whole.
        if (s.ReadMs < 0 || s.ShowBeginMs < 0 || s.ShowEndMs < 0)
            continue;
        read.push_back(s.ReadMs);
        slept.push_back(s.SleptMs);
        // Drawing time is the span from read to the start of the show, less the sleeps. For
        // example, read at 3, show at 20 and 12 slept gives 5 ms.
        draw.push_back(s.ShowBeginMs - s.ReadMs - s.SleptMs);
        show.push_back(s.ShowEndMs - s.ShowBeginMs);
        screen.push_back(s.ScreenMs - s.ShowEndMs);
        whole.push_back(s.ScreenMs);
    }
    if (read.empty()) {
        std::cout << "  steps: the probe saw no press whole\n";
        return;
    }
    std::cout << "  steps (median of " << read.size() << " presses, ms): press to read "
              << Fixed(Median(read)) << " (quartiles " << Fixed(Percentile(read, 25)) << " / "
              << Fixed(Percentile(read, 75)) << "), read to show less sleeps " << Fixed(Median(draw))
              << ", slept before the show " << Fixed(Median(slept)) << ", the show " << Fixed(Median(show))
              << ", show's return to the screen " << Fixed(Median(screen)) << "\n";
}

} // namespace

// Pairs presses and changes by index and stops at the shorter list. Every press gets a Steps
// entry, even one left unmatched, so the result stays aligned with the samples.
std::vector<Steps> StepsFromLog(const std::string& log, const std::vector<long long>& pressedUs,
                                const std::vector<long long>& changedUs)
{
    std::vector<Event> events;
    std::istringstream in(log);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        Event e{};
        // Lines that do not parse as a kind followed by a number are skipped.
        if (fields >> e.Kind >> e.Us)
            events.push_back(e);
    }
    std::vector<Steps> steps;
    std::size_t from = 0;
    for (std::size_t p = 0; p < pressedUs.size() && p < changedUs.size(); ++p) {
        Steps s;
        const long long pressed = pressedUs[p];
        auto ms = [pressed](long long us) { return static_cast<double>(us - pressed) / 1000; };
        s.ScreenMs = ms(changedUs[p]);
        // The client may read the press before the server's answer to our sync reaches us.
        const std::size_t k = FirstAfter(events, from, 'K', pressed - 2000);
        if (k < events.size() && events[k].Us <= changedUs[p]) {
            s.ReadMs = ms(events[k].Us);
            const std::size_t show = FirstAfter(events, k, 'S', events[k].Us);
            // When no 'S' follows, show equals events.size(), so shown does too. This one test
            // then covers both misses.
            const std::size_t shown = FirstAfter(events, show, 's', 0);
            if (shown < events.size()) {
                s.ShowBeginMs = ms(events[show].Us);
                s.ShowEndMs = ms(events[shown].Us);
                for (std::size_t i = k; i < show; ++i)
                    if (events[i].Kind == 'Z') {
                        const std::size_t woke = FirstAfter(events, i, 'z', 0);
                        // Only sleeps that woke before the show began count toward SleptMs.
                        if (woke < show)
                            s.SleptMs += static_cast<double>(events[woke].Us - events[i].Us) / 1000;
                    }
            }
            // Moving past the used 'K' keeps a later press from claiming the same read.
            from = k + 1;
        }
        steps.push_back(s);
    }
    return steps;
}

void PrintText(const Options& options, const std::vector<Result>& results)
{
    std::cout << "key-to-screen latency: " << options.Presses << " presses of " << options.Key
              << " at random moments (gaps " << options.GapMinMs << "-" << options.GapMaxMs << " ms, seed "
              << options.Seed << "), Xvfb " << ScreenWidth << "x" << ScreenHeight
              << (options.WindowManager ? " with openbox" : ", no window manager") << "\n";
    for (const Result& r : results) {
        std::cout << r.Name << " (" << r.Path << "): ";
        if (!r.Ok) {
            std::cout << "not measured: " << r.Error << "\n";
            continue;
        }
        std::cout << "median " << Fixed(Median(r.SamplesMs)) << " ms, 90th percentile "
                  << Fixed(Percentile(r.SamplesMs, 90)) << " ms (" << r.SamplesMs.size() << " of "
                  << options.Presses << " presses seen; " << r.FramesPerSecond
                  << " frames a second at rest)\n  samples (ms):";
        for (const double s : r.SamplesMs)
            std::cout << " " << Fixed(s);
        std::cout << "\n";
        PrintDistribution(r.SamplesMs);
        if (options.Steps)
            PrintSteps(r.PressSteps);
    }
}

void PrintJson(const Options& options, const std::vector<Result>& results)
{
    // A failed run carries only its name, path and error, with no figures.
    std::cout << "{\"presses\": " << options.Presses << ", \"key\": " << Quoted(options.Key)
              << ", \"seed\": " << options.Seed << ", \"gap_ms\": [" << options.GapMinMs << ", "
              << options.GapMaxMs << "], \"runs\": [";
    for (std::size_t i = 0; i < results.size(); ++i) {
        const Result& r = results[i];
        std::cout << (i ? ", " : "") << "{\"name\": " << Quoted(r.Name) << ", \"path\": " << Quoted(r.Path);
        if (r.Ok) {
            std::cout << ", \"median_ms\": " << Fixed(Median(r.SamplesMs))
                      << ", \"p90_ms\": " << Fixed(Percentile(r.SamplesMs, 90)) << ", \"quartiles_ms\": ["
                      << Fixed(Percentile(r.SamplesMs, 25)) << ", " << Fixed(Percentile(r.SamplesMs, 75))
                      << "], \"min_ms\": " << Fixed(Percentile(r.SamplesMs, 0))
                      << ", \"max_ms\": " << Fixed(*std::max_element(r.SamplesMs.begin(), r.SamplesMs.end()))
                      << ", \"missed\": " << r.Missed << ", \"frames_per_second\": " << r.FramesPerSecond
                      << ", \"samples_ms\": [";
            for (std::size_t j = 0; j < r.SamplesMs.size(); ++j)
                std::cout << (j ? ", " : "") << Fixed(r.SamplesMs[j]);
            std::cout << "]";
        } else {
            std::cout << ", \"error\": " << Quoted(r.Error);
        }
        std::cout << "}";
    }
    std::cout << "]}\n";
}

} // namespace latency
