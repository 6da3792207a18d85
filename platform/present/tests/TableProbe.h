#pragma once
// For the presenter-choice tests (Linux and Windows orders): a renderer probe
// that answers from a table and records which drivers it was asked about.

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/present/PresenterChoice.h"

namespace platform::present::test {

struct TableProbe {
    std::map<std::string, RendererStrings> Answers;
    std::vector<std::string> Asked;
    std::optional<RendererStrings> operator()(std::string_view driver)
    {
        Asked.emplace_back(driver);
        const auto found = Answers.find(std::string(driver));
        if (found == Answers.end())
            return std::nullopt;
        return found->second;
    }
};

} // namespace platform::present::test
