#pragma once
// The list of ways to the screen, in rows: for each SDL video driver, the
// sinks the CPU presenter tries on the window, best first. The two desktops
// share one list (desktop/Desktop.cpp), the page has its row in its own file;
// target::SinksFor answers from it with RowFor, and SdlDisplay hands the row
// to the CPU presenter it makes. A new way to the screen is a Sink class and
// its place in a row. An entry may make no sink (a way this build has not):
// the CPU presenter goes on to the next.

#include <array>
#include <memory>
#include <span>
#include <string_view>
#include <type_traits>

#include "platform/sdl/Sink.h"

namespace platform::sdl {

// A row's entry: makes a sink of class S, with the options where S takes them.
template <class S>
std::unique_ptr<Sink> MakeSink(const SinkOptions& options)
{
    if constexpr (std::is_constructible_v<S, const SinkOptions&>)
        return std::make_unique<S>(options);
    else
        return std::make_unique<S>();
}

struct SinkRow {
    std::string_view VideoDriver; // "": every driver not named above it
    std::array<SinkMaker, 3> Sinks;
};

// The sinks of the first row for videoDriver; none when no row has it.
inline std::span<const SinkMaker> RowFor(std::span<const SinkRow> rows, std::string_view videoDriver)
{
    for (const SinkRow& row : rows) {
        if (!row.VideoDriver.empty() && row.VideoDriver != videoDriver)
            continue;
        std::size_t count = 0;
        while (count < row.Sinks.size() && row.Sinks[count])
            ++count;
        return {row.Sinks.data(), count};
    }
    return {};
}

} // namespace platform::sdl
