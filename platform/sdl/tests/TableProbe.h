#pragma once
// For the presenter-choice tests (Linux and Windows orders): a renderer probe
// that answers from a table and records which drivers it was asked about.

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/sdl/PresenterChoice.h"

namespace platform::sdl::test {

struct TableProbe {
    std::map<std::string, GlStrings> Answers;
    std::vector<std::string> Asked;
    std::optional<GlStrings> operator()(std::string_view driver)
    {
        Asked.emplace_back(driver);
        const auto found = Answers.find(std::string(driver));
        if (found == Answers.end())
            return std::nullopt;
        return found->second;
    }
};

} // namespace platform::sdl::test
