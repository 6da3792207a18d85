#pragma once
// A window for the input component's tests on SDL: it only says whether it
// has the focus (Focused), so that the keyboard and the sticks are read or
// not by the poll's rule.

#include <string>

#include "platform/Platform.h"

namespace sdltest {

class FocusWindow : public platform::IWindow {
public:
    bool Create(const platform::WindowSettings&) override { return true; }
    void Show() override {}
    void Destroy() override {}
    bool PollEvent(platform::Event&) override { return false; }
    void WaitEvent() override {}
    void WaitEventTimeout(int) override {}
    void WaitEventOrRefresh() override {}
    bool HasFocus() override { return Focused; }
    std::string LastFailure() override { return {}; }
    bool Focused = true;
};

} // namespace sdltest
