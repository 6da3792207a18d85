#pragma once
// The main form: TForm1 with its four components and their stored settings,
// its two handlers FormActivate and DXTimer1Timer, and the unit's own state
// (the tank, the heading text). RunProgram is the program's course from start
// to end; Project1's main calls it with the real platform, tests with the fake.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "display/DXDraw.h"
#include "input/DXInput.h"
#include "platform/Platform.h"
#include "render/ImageList.h"
#include "shell/Application.h"
#include "shell/DXTimer.h"
#include "shell/Form.h"
#include "sim/TankMotion.h"

class TForm1 : public TForm {
public:
    // Reads the stored settings and makes the components in their order:
    // DXDraw1, DXInput1, DXImageList1, DXTimer1; then the form has loaded.
    explicit TForm1(TApplication& application);
    // The window goes first (the display finalises), then the components in
    // the order they were made.
    ~TForm1() override;

    std::unique_ptr<TDXDraw> DXDraw1;
    std::unique_ptr<input::TDXInput> DXInput1;
    std::unique_ptr<TDXImageList> DXImageList1;
    std::unique_ptr<TDXTimer> DXTimer1;

    // OnActivate: full screen for the display, the tank to the centre.
    void FormActivate(TObject& Sender);
    // OnTimer of DXTimer1: one tick of the program.
    void DXTimer1Timer(TObject& Sender, int LagCount);

private:
    void Loaded();
    int inputHook_ = 0; // DXInput1's watch on the application's notices
};

extern TForm1* Form1;

// The unit's state: the tank, as the tick leaves it.
extern sim::TankState Tank;
extern std::int32_t& TankX;
extern std::int32_t& TankY;
extern std::int32_t& Angle;
extern std::int32_t& TrackFrame;
extern std::int32_t& Speed;
extern std::int32_t& StepX;
extern std::int32_t& StepY;
extern bool& Started;
// The heading as the status line shows it.
extern std::string AngleText;

// The unit's initialisation (all state zero) and finalisation (the heading
// text released). ProgramCourse calls both.
void InitializeUnit1();
void FinalizeUnit1();

// The status line's two texts as the tick writes them: the heading (kept in
// AngleText) and the frame clock's measured rate after "fps:". The font
// compiled in holds only the characters these can hold
// (assets/CMakeLists.txt); test_sdl proves that it holds every one.
std::string HeadingText(std::int32_t angle);
std::string FrameRateText(std::int32_t framesPerSecond);

// The tank image for a track frame: "t1" ... "t6", or empty for none.
std::string_view TankImageName(std::int32_t trackFrame);

// The program's course in its steps, for RunProgram and for whatever drives
// the program a step at a time (the form tests' rig, the tick benchmark):
// made, it has initialised the units and made the application;
// CreateMainForm makes Form1, the application's main form, and its window
// (still hidden); the application's loop is run by the caller; the exit step
// destroys Form1; gone, it has destroyed the application and finalised the
// units, destroying Form1 first if the exit step was not taken.
class ProgramCourse {
public:
    ProgramCourse(platform::Platform& platform, std::string_view programPath);
    ~ProgramCourse();
    ProgramCourse(const ProgramCourse&) = delete;
    ProgramCourse& operator=(const ProgramCourse&) = delete;

    // `settle`, when given, sees the form after its components are made and
    // before its window is (a benchmark asks for another display mode there).
    TForm1& CreateMainForm(const std::function<void(TForm1&)>& settle = {});
    // The exit step: the main form goes with its components.
    void DestroyMainForm();

    TApplication& Application() { return *application_; }

private:
    std::unique_ptr<TApplication> application_;
    std::unique_ptr<TForm1> form_;
};

// The whole course: the units initialised, the application and Form1 made,
// the loop run to its end, Form1 destroyed, the units finalised. A failure
// on the way is written to standard error after the application's title.
// Returns the exit status.
int RunProgram(platform::Platform& platform, std::string_view programPath);
