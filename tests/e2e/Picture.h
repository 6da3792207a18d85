#pragma once
// What the screen should show, drawn in the test from the program's own
// images and font, and the comparisons of a screen read back with it. The
// display, input and focus tests build their expectations here.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace e2e {

constexpr int LogicalWidth = 800;
constexpr int LogicalHeight = 600;

// A rectangle of pixels, right and bottom exclusive.
struct Box {
    int Left = 0, Top = 0, Right = 0, Bottom = 0;
    bool Contains(int x, int y) const { return x >= Left && x < Right && y >= Top && y < Bottom; }
    friend bool operator==(const Box&, const Box&) = default;
};

// The frame-rate text's place: it changes with the measurement, so most
// comparisons leave it out.
constexpr Box FpsArea{50, 565, 200, 600};
// The heading text's place.
constexpr Box HeadingArea{250, 565, 400, 600};

// Where the tank stands and how it is drawn.
struct Pose {
    std::string Image = "t1";
    int X = 400, Y = 300;
    int Angle = 0; // as drawn and as written on the status line
};

// The tank image the track counter shows (1 ... 18).
std::string TrackImage(int trackFrame);
// The pose after n forward steps from the start, holding only forward.
Pose AfterForwardSteps(int n);
// The pose after n backward steps from the start, holding only backward.
Pose AfterBackwardSteps(int n);
// The pose after n turns to the right from the start, holding only right.
Pose AfterRightTurns(int n);
// The same to the left.
Pose AfterLeftTurns(int n);

class ExpectedPictures {
public:
    ExpectedPictures();
    ~ExpectedPictures();
    ExpectedPictures(const ExpectedPictures&) = delete;
    ExpectedPictures& operator=(const ExpectedPictures&) = delete;

    // The background alone, 800x600 RGB565.
    const std::vector<std::uint16_t>& Back() const;
    // An image's pixel buffer (RGB565) and its colour key.
    const std::vector<std::uint16_t>& Image(const std::string& name, int& width, int& height,
                                            std::uint16_t& key) const;
    // A whole frame: background, the tank at pose, its heading text, and
    // "fps:<fps>" when given.
    std::vector<std::uint16_t> Frame(const Pose& pose, std::optional<int> fps = std::nullopt);

private:
    struct State;
    std::unique_ptr<State> state_;
};

// How many pixels differ, leaving out the pixels inside skip.
long Differences(const std::vector<std::uint16_t>& a, const std::vector<std::uint16_t>& b, int width,
                 const std::vector<Box>& skip = {});
// How many pixels differ inside box.
long DifferencesIn(const std::vector<std::uint16_t>& a, const std::vector<std::uint16_t>& b, int width,
                   const Box& box);
// The smallest box holding every differing pixel outside skip; nothing if none.
std::optional<Box> DifferenceBox(const std::vector<std::uint16_t>& a, const std::vector<std::uint16_t>& b,
                                 int width, const std::vector<Box>& skip = {});

// The first n in [0, count) whose frame (fps left out) equals screen.
std::optional<int> FindPose(ExpectedPictures& expected, const std::vector<std::uint16_t>& screen, int count,
                            Pose (*pose)(int));

// The 800x600 frame scaled by 1.2 onto a 1280x720 screen from x = 160:
// how far, at worst, one of its 40x40 blocks (the frame-rate text's aside)
// is in mean colour from the 48x48 block of the screen it became (the sharp
// scale blends only along pixel edges, so means agree closely). where names
// the worst block.
double WorstScaledBlock(const std::vector<std::uint16_t>& screen, const std::vector<std::uint16_t>& frame,
                        std::string& where);
// How many pixels of the 1280x720 screen's bars (left of 160, right of 1120)
// are not black.
long BarPixels(const std::vector<std::uint16_t>& screen);

class XServer;
// The screen once it has stopped changing (the frame-rate text aside): two
// reads 100 ms apart agree. Empty when it keeps changing for seconds.
std::vector<std::uint16_t> SettledScreen(XServer& server);

// Keeps pictures of a failed comparison for a person: <dir>/<name>.ppm under
// the test output folder (TEST_UNDECLARED_OUTPUTS_DIR or /tmp). Returns the path.
std::string KeepForInspection(const std::string& name, const std::vector<std::uint16_t>& pixels, int width,
                              int height);

} // namespace e2e
