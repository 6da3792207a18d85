/*
 * Holds the main form, the tank's state and the program's course from start to end. The tank lives
 * in one global TankState whose fields are also reachable through reference aliases. Each DXTimer1
 * tick polls DXInput1, turns and moves the tank, draws the field, tank and status line to
 * DXDraw1's back buffer, wraps the heading and presents. ProgramCourse fixes the order: unit state
 * reset, application made, Form1 made as main form, then Form1 destroyed before the application
 * and the finalisation.
 */
#include "Unit1.h"

#include "Unit1Stored.h"
#include "base/Exception.h"

TForm1* Form1 = nullptr;

sim::TankState Tank;
// The aliases bind once to Tank's fields and stay bound for the whole run, since Tank itself is
// only ever assigned to, never replaced.
std::int32_t& TankX = Tank.TankX;
std::int32_t& TankY = Tank.TankY;
std::int32_t& Angle = Tank.Angle;
std::int32_t& TrackFrame = Tank.TrackFrame;
std::int32_t& Speed = Tank.Speed;
std::int32_t& StepX = Tank.StepX;
std::int32_t& StepY = Tank.StepY;
bool& Started = Tank.Started;
std::string AngleText;

void InitializeUnit1()
{
    // Assigning a fresh TankState zeroes every field in place, so the reference aliases keep
    // pointing at the live state.
    Tank = sim::TankState{};
    AngleText.clear();
}

void FinalizeUnit1()
{
    AngleText.clear();
    // Clearing only empties the text; shrink_to_fit also asks the string to give back its buffer.
    AngleText.shrink_to_fit();
}

// Plain decimal with its sign, e.g. 90 gives "90" and -15 gives "-15".
std::string HeadingText(std::int32_t angle) { return std::to_string(angle); }

// For example, 60 gives "fps:60".
std::string FrameRateText(std::int32_t framesPerSecond) { return "fps:" + std::to_string(framesPerSecond); }

// Track frames 1 to 18 share six images, e.g. frame 7 gives "t3" and frame 16 gives "t6"; frame 0
// or anything past 18 gives an empty view, and the tick then draws no tank.
std::string_view TankImageName(std::int32_t trackFrame)
{
    switch (trackFrame) {
    // clang-format off
    case 1: case 2: return "t1";
    case 3: case 4: case 5: return "t2";
    case 6: case 7: case 8: return "t3";
    case 9: case 10: case 11: return "t4";
    case 12: case 13: case 14: return "t5";
    case 15: case 16: case 17: case 18: return "t6";
    default: return {};
        // clang-format on
    }
}

TForm1::TForm1(TApplication& application) : TForm(application)
{
    platform::Platform& p = application.Platform();

    BorderStyle = TFormBorderStyle::bsNone;
    Left = 304;
    Top = 191;
    ClientWidth = 173;
    ClientHeight = 142;
    Caption = "Form1";
    Color = clBtnFace;
    Font = FontSettings{"MS Sans Serif", -11, TFontCharset::DEFAULT_CHARSET, clWindowText};
    PixelsPerInch = 96;
    TextHeight = 13;
    OldCreateOrder = false;
    OnActivate = [this](TObject& sender) { FormActivate(sender); };

    // The display reads the client size through this lambda, so each call sees the form's current
    // ClientWidth and ClientHeight rather than a copy.
    DXDraw1 = std::make_unique<TDXDraw>(p.Display, p.Clock, p.Text, [this] {
        return std::pair<int, int>{ClientWidth, ClientHeight};
    });
    DXDraw1->Options = {doAllowReboot, doWaitVBlank, doCenter, doDirectX7Mode, doHardware, doSelectDriver};
    // From here on the display sees the form's window messages.
    AddWatcher([this](const WindowMessage& message) {
        // Only these four kinds reach the display; every other message is ignored here.
        switch (message.Kind) {
        case MessageKind::ShowWindow: DXDraw1->WindowShown(); break;
        case MessageKind::Destroy: DXDraw1->WindowDestroyed(); break;
        case MessageKind::Paint: DXDraw1->WindowRepaint(); break;
        case MessageKind::SurfacesLost: DXDraw1->SurfacesLost(); break;
        default: break;
        }
    });

    DXInput1 =
        std::make_unique<input::TDXInput>(p.Keyboard, p.Joystick, p.TouchStick, p.Window, Form1KeyAssigns());
    // The hook's id is kept so the destructor can remove it before DXInput1 is destroyed.
    inputHook_ = application.HookMainWindow([this](const WindowMessage& message) {
        if (message.Kind == MessageKind::ActivateApp)
            DXInput1->ApplicationActivated();
        else if (message.Kind == MessageKind::DeactivateApp)
            DXInput1->ApplicationDeactivated();
    });

    DXImageList1 = std::make_unique<TDXImageList>();
    // The list is tied to DXDraw1 and its pictures are loaded before it is registered as one of
    // the display's listeners.
    DXImageList1->DXDraw = DXDraw1.get();
    LoadForm1Images(*DXImageList1);
    DXDraw1->AddListener(DXImageList1.get());

    DXTimer1 = std::make_unique<TDXTimer>(application);
    DXTimer1->Interval = 0;
    // Ticks start as late before each refresh as the display finds safe.
    DXTimer1->Schedule = DXDraw1.get();
    DXTimer1->OnTimer = [this](TObject& sender, int lagCount) { DXTimer1Timer(sender, lagCount); };

    // Runs last because it opens DXInput1 and readies DXTimer1, so all four components must
    // already exist.
    Loaded();
}

void TForm1::Loaded()
{
    DXInput1->Open();
    DXTimer1->Loaded();
}

TForm1::~TForm1()
{
    // The window goes while DXDraw1 still exists, so the watcher can still pass the Destroy
    // message on to the display.
    DestroyWindowHandle();
    DXDraw1.reset();
    // Unhooked before DXInput1 is reset, so the hook can no longer call into a destroyed input
    // component.
    Application().UnhookMainWindow(inputHook_);
    DXInput1.reset();
    DXImageList1.reset();
    DXTimer1.reset();
}

void TForm1::FormActivate(TObject&)
{
    // Adds full screen to the options already set instead of replacing them.
    DXDraw1->Options = DXDraw1->Options + TDXDrawOptions{doFullScreen};
    TankX = 400;
    TankY = 300;
}

void TForm1::DXTimer1Timer(TObject&, int)
{
    sim::FirstRun(Tank);

    // The states are polled once per tick, and Turn runs before Move on the same four directions.
    DXInput1->PollStates();
    const input::TInputStates& states = DXInput1->States;
    const sim::Directions input{states.Contains(input::inUp), states.Contains(input::inDown),
                                states.Contains(input::inLeft), states.Contains(input::inRight)};
    sim::Turn(Tank, input);
    sim::Move(Tank, input);

    // Without an initialised display there is nothing to draw on or show;
    // the tank still moves.
    TDirectDrawSurface* const backBuffer = DXDraw1->BackBuffer();
    // With no back buffer, the tank's state still advances but nothing is drawn or presented.
    if (backBuffer) {
        DXDraw1->FillSurface(0);
        TPictureCollection& items = DXImageList1->Items;
        // The field is drawn first at 0, 0, so the tank is drawn on top of it.
        items.ImageByName("back").Draw(*backBuffer, 0, 0, 0);
        const std::string_view name = TankImageName(TrackFrame);
        if (!name.empty()) {
            TPictureCollectionItem& tank = items.ImageByName(name);
            const int width = tank.Width();
            const int height = tank.Height();
            tank.DrawRotated(*backBuffer, TankX, TankY, width, height, 0, 0.5, 0.5, Angle);
        }
        AngleText = HeadingText(Angle);
        TDirectDrawSurfaceCanvas& canvas = DXDraw1->DrawingCanvas();
        canvas.Brush.Style = bsClear;
        canvas.Font.Color = clWhite;
        canvas.Font.SetSize(10);
        canvas.TextOut(250, 570, AngleText);
        canvas.TextOut(50, 570, FrameRateText(DXTimer1->FramesPerSecond()));
        // The canvas is released before Present is called at the end of the tick.
        canvas.Release();
    }

    // Only now, after the status line is drawn: it shows the heading before
    // it is wrapped.
    sim::WrapHeading(Tank);

    // Present comes only after WrapHeading, and only when a back buffer was drawn to.
    if (backBuffer)
        DXDraw1->Present();
}

ProgramCourse::ProgramCourse(platform::Platform& platform, std::string_view programPath)
{
    // Unit state is reset before the application exists, so the form made later starts from a
    // zeroed tank.
    InitializeUnit1();
    application_ = std::make_unique<TApplication>(platform, programPath);
}

ProgramCourse::~ProgramCourse()
{
    // The form goes before the application because its destructor still uses Application() to
    // unhook.
    DestroyMainForm();
    application_.reset();
    FinalizeUnit1();
}

TForm1& ProgramCourse::CreateMainForm(const std::function<void(TForm1&)>& settle)
{
    form_ = std::make_unique<TForm1>(*application_);
    // Form1 is set before `settle` runs and before the window is made, so code reached from either
    // can find the form.
    Form1 = form_.get();
    if (settle)
        settle(*form_);
    // The main form is set before its window handle is made; the window stays hidden until
    // something shows it.
    application_->SetMainForm(form_.get());
    form_->CreateWindowHandle();
    return *form_;
}

void ProgramCourse::DestroyMainForm()
{
    // A second call finds form_ empty and only clears Form1 again, which the destructor depends on
    // once RunProgram has already taken the exit step.
    form_.reset();
    Form1 = nullptr;
}

int RunProgram(platform::Platform& platform, std::string_view programPath)
{
    ProgramCourse course(platform, programPath);
    try {
        course.CreateMainForm();
        course.Application().Run();
        course.DestroyMainForm();
        return 0;
    } catch (const std::exception& failure) {
        // The form is destroyed first; the application is still alive to supply the title for the
        // failure line, and the status is 1.
        course.DestroyMainForm();
        WriteErrorLine(FailureLine(course.Application().Title, failure.what(), CauseOf(failure)));
        return 1;
    }
}
