#include "Report.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iostream>

namespace latency {

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

double Percentile(std::vector<double> v, double p)
{
    std::sort(v.begin(), v.end());
    const auto rank = static_cast<std::size_t>(std::ceil(p / 100 * static_cast<double>(v.size())));
    return v[std::max<std::size_t>(rank, 1) - 1];
}

namespace {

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

} // namespace

void PrintText(const Options& options, const std::vector<Result>& results)
{
    std::cout << "key-to-screen latency: " << options.Presses << " presses of " << options.Key
              << " at random moments (gaps " << options.GapMinMs << "-" << options.GapMaxMs << " ms, seed "
              << options.Seed << "), Xvfb " << ScreenWidth << "x" << ScreenHeight << "\n";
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
    }
}

void PrintJson(const Options& options, const std::vector<Result>& results)
{
    std::cout << "{\"presses\": " << options.Presses << ", \"key\": " << Quoted(options.Key)
              << ", \"seed\": " << options.Seed << ", \"gap_ms\": [" << options.GapMinMs << ", "
              << options.GapMaxMs << "], \"runs\": [";
    for (std::size_t i = 0; i < results.size(); ++i) {
        const Result& r = results[i];
        std::cout << (i ? ", " : "") << "{\"name\": " << Quoted(r.Name) << ", \"path\": " << Quoted(r.Path);
        if (r.Ok) {
            std::cout << ", \"median_ms\": " << Fixed(Median(r.SamplesMs))
                      << ", \"p90_ms\": " << Fixed(Percentile(r.SamplesMs, 90))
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
