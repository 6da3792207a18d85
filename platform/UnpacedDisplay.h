#pragma once
// A display device that passes everything to another one but says that
// nobody paces its shows, so the display component never waits itself and
// never holds a tick back: frames go out as fast as they are made. Used by the
// soak run and the benchmarks, which want ticks back to back.

#include "platform/Platform.h"

namespace platform {

class UnpacedDisplay : public IDisplayDevice {
public:
    explicit UnpacedDisplay(IDisplayDevice& inner) : inner_(inner) {}
    OpenResult Open() override { return inner_.Open(); }
    std::vector<DisplayMode> Modes() override { return inner_.Modes(); }
    bool SetMode(const DisplayMode& mode) override { return inner_.SetMode(mode); }
    bool MakeScreen() override { return inner_.MakeScreen(); }
    bool MakeSurface(int width, int height) override { return inner_.MakeSurface(width, height); }
    bool ScreenLost() override { return inner_.ScreenLost(); }
    bool RestoreScreen() override { return inner_.RestoreScreen(); }
    void ClearScreen() override { inner_.ClearScreen(); }
    bool ShowPicture(const std::uint16_t* pixels, int pitch, int width, int height, int x, int y) override
    {
        return inner_.ShowPicture(pixels, pitch, width, height, x, y);
    }
    void PollRefresh() override { inner_.PollRefresh(); }
    RefreshFacts Refresh() override
    {
        RefreshFacts facts = inner_.Refresh();
        facts.Tie = RefreshTie::Unpaced;
        return facts;
    }
    int PixelsPerInch() override { return inner_.PixelsPerInch(); }
    void Close() override { inner_.Close(); }
    std::string LastFailure() override { return inner_.LastFailure(); }

private:
    IDisplayDevice& inner_;
};

} // namespace platform
