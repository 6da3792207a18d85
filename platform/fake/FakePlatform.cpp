/*
 * Fakes of the platform's interfaces, all sharing one FakeClock whose time moves only when a
 * millisecond reading auto-advances it, a sleep runs, a window wait reaches an event or a refresh,
 * or a display show spends its work time. FakeWindow keeps events sorted by due time; polls take
 * only those already due and update focus from them, and each wait jumps the clock forward instead
 * of blocking. FakeDisplay records every picture shown with its pixels and, by FrameCallbacks and
 * Tie, times it on a refresh grid, feeding its own queue of frame callbacks to a CompositorTiming.
 * A failing call stores Cause for LastFailure.
 */
#include "platform/fake/FakePlatform.h"

#include <algorithm>

namespace platform::fake {

std::uint32_t FakeClock::Milliseconds()
{
    // The clock moves before it is read: with AutoAdvanceUs 500 and nowUs 0, two readings give 0
    // then 1. Adding MsOffset in 32 bits wraps modulo 2^32.
    nowUs += AutoAdvanceUs;
    return static_cast<std::uint32_t>(nowUs / 1000) + MsOffset;
}

// Only the millisecond reading auto-advances; this one leaves the clock where it is.
std::uint64_t FakeClock::Microseconds() { return nowUs; }

void FakeClock::SleepMicroseconds(std::uint64_t us)
{
    nowUs += us;
    SleptUs += us;
    ++Sleeps;
}

bool FakeWindow::Create(const WindowSettings& settings)
{
    Log.push_back("create");
    if (FailCreate) {
        lastFailure_ = Cause;
        return false;
    }
    Settings = settings;
    Created = true;
    return true;
}

void FakeWindow::Show()
{
    Log.push_back("show");
    // As SDL's window does: shown for the first time with the focus, it says
    // so with an event, and the program comes to the front by it.
    if (!Visible && !shownOnce_ && Focused)
        Push(EventKind::FocusGained);
    shownOnce_ = true;
    Visible = true;
}

void FakeWindow::Destroy()
{
    Log.push_back("destroy");
    Destroyed = true;
    Visible = false;
}

void FakeWindow::Push(Event event, std::uint64_t afterMs)
{
    // upper_bound puts the event after every one already due at the same time, so events due
    // together come out in the order they were pushed.
    const std::uint64_t due = clock_.nowUs + afterMs * 1000;
    auto at = std::upper_bound(queue_.begin(), queue_.end(), due,
                               [](std::uint64_t d, const Pending& p) { return d < p.DueUs; });
    queue_.insert(at, Pending{due, event});
}

bool FakeWindow::PollEvent(Event& event)
{
    if (OnPoll)
        OnPoll();
    // The queue is sorted by due time, so when the front is not yet due, nothing is.
    if (queue_.empty() || queue_.front().DueUs > clock_.nowUs)
        return false;
    event = queue_.front().E;
    queue_.pop_front();
    // Focus follows events only as they are taken, so HasFocus changes when the program polls the
    // event, not when a test pushes it.
    if (event.Kind == EventKind::FocusGained)
        Focused = true;
    if (event.Kind == EventKind::FocusLost)
        Focused = false;
    return true;
}

void FakeWindow::WaitEvent()
{
    ++Waits;
    if (queue_.empty()) {
        WaitedForever = true;
        Push(EventKind::Quit);
        return;
    }
    // max keeps the clock from going back when the front event was already due.
    clock_.nowUs = std::max(clock_.nowUs, queue_.front().DueUs);
}

void FakeWindow::WaitEventTimeout(int ms)
{
    ++TimedWaits;
    if (OnTimedWait)
        OnTimedWait(ms);
    // A negative ms counts as 0. With nowUs 1000 and ms 5, until is 6000; an event due at 3000
    // stops the clock at 3000, and one due at 6000 or later lets it reach 6000.
    const std::uint64_t until = clock_.nowUs + static_cast<std::uint64_t>(std::max(ms, 0)) * 1000;
    if (!queue_.empty() && queue_.front().DueUs < until)
        clock_.nowUs = std::max(clock_.nowUs, queue_.front().DueUs);
    else
        clock_.nowUs = until;
}

void FakeWindow::WaitEventOrRefresh()
{
    ++RefreshWaits;
    if (RefreshPeriodUs == 0) {
        // This also counts a timed wait and calls OnTimedWait.
        WaitEventTimeout(16);
        return;
    }
    // The next boundary is strictly after now: with period 1000 and nowUs 3000, next is 4000. An
    // event due exactly at next does not win, so the refresh is counted first.
    const std::uint64_t next = (clock_.nowUs / RefreshPeriodUs + 1) * RefreshPeriodUs;
    if (!queue_.empty() && queue_.front().DueUs < next) {
        clock_.nowUs = std::max(clock_.nowUs, queue_.front().DueUs);
        return;
    }
    clock_.nowUs = next;
    ++RefreshesBegun;
}

bool FakeMessageBox::ShowError(const std::string& text, const std::string& caption)
{
    if (!CanShow) {
        lastFailure_ = Cause;
        return false;
    }
    Boxes.push_back({text, caption});
    // WhileOpen runs after the box is recorded, so it already sees it in Boxes.
    if (WhileOpen)
        WhileOpen();
    return true;
}

OpenResult FakeDisplay::Open()
{
    Log.push_back("open");
    IsOpen = OpenAs == OpenResult::Ok;
    if (!IsOpen)
        lastFailure_ = Cause;
    return OpenAs;
}

bool FakeDisplay::SetMode(const DisplayMode& mode)
{
    ModesTried.push_back(mode);
    // Every attempt goes into ModesTried, even a rejected one; only an offered mode is logged and
    // becomes Mode.
    if (std::find(AvailableModes.begin(), AvailableModes.end(), mode) == AvailableModes.end()) {
        lastFailure_ = Cause;
        return false;
    }
    Log.push_back("mode " + std::to_string(mode.Width) + "x" + std::to_string(mode.Height) + "x" +
                  std::to_string(mode.BitCount));
    Mode = mode;
    return true;
}

bool FakeDisplay::MakeScreen()
{
    Log.push_back("screen");
    if (FailMakeScreen)
        lastFailure_ = Cause;
    return !FailMakeScreen;
}

bool FakeDisplay::MakeSurface(int width, int height)
{
    Log.push_back("surface " + std::to_string(width) + "x" + std::to_string(height));
    if (FailMakeSurface)
        lastFailure_ = Cause;
    return !FailMakeSurface;
}

bool FakeDisplay::RestoreScreen()
{
    ++Restores;
    if (FailRestore) {
        lastFailure_ = Cause;
        return false;
    }
    Lost = false;
    return true;
}

void FakeDisplay::ClearScreen() { ++Clears; }

bool FakeDisplay::ShowPicture(const std::uint16_t* pixels, int pitch, int width, int height, int x, int y)
{
    // A lost screen fails with its own cause until RestoreScreen clears Lost; a failed show
    // records no picture.
    if (FailShow || Lost) {
        lastFailure_ = Lost ? "the screen is lost" : Cause;
        return false;
    }
    Picture picture{x, y, width, height, {}};
    // The first matching branch sets the timing; with no clock or period and a tie other than
    // Frames, all times stay 0.
    if (clock_ && RefreshPeriodUs > 0 && FrameCallbacks) {
        ShowOnCallbacks(picture);
    } else if (clock_ && RefreshPeriodUs > 0 && Tie == RefreshTie::Timed) {
        picture.CalledUs = clock_->nowUs;
        clock_->nowUs += ShowWorkUs;
        // The refresh number rounds the return time up to the grid: period 1000, return at 2500
        // gives 3, and at 3000 gives 3 as well.
        picture.Refresh = (clock_->nowUs + RefreshPeriodUs - 1) / RefreshPeriodUs;
        picture.ReturnedUs = clock_->nowUs;
    } else if (Tie == RefreshTie::Frames) {
        picture.CalledUs = picture.ReturnedUs = clock_ ? clock_->nowUs : 0;
        picture.Refresh = window_ ? window_->RefreshesBegun : 0;
    } else if (clock_ && RefreshPeriodUs > 0) {
        picture.CalledUs = clock_->nowUs;
        // Wait until the picture before has gone out, then hand this one
        // over for the refresh after.
        clock_->nowUs = std::max(clock_->nowUs, goesOutUs_) + ShowWorkUs;
        // Period 1000, nowUs 500, nothing pending, no work: refresh 1, out at 1000. A second show
        // at 600 waits until 1000, gets refresh 2 and out at 2000, so back-to-back shows run one
        // per refresh.
        picture.Refresh = clock_->nowUs / RefreshPeriodUs + 1;
        goesOutUs_ = picture.Refresh * RefreshPeriodUs;
        picture.ReturnedUs = clock_->nowUs;
    }
    // pitch counts pixels, not bytes; only the first width pixels of each row are kept, so Pixels
    // is packed width by height.
    picture.Pixels.reserve(static_cast<std::size_t>(width) * height);
    for (int row = 0; row < height; ++row)
        picture.Pixels.insert(picture.Pixels.end(), pixels + static_cast<std::size_t>(row) * pitch,
                              pixels + static_cast<std::size_t>(row) * pitch + width);
    Shown.push_back(std::move(picture));
    if (OnShow)
        OnShow();
    return true;
}

void FakeDisplay::SetHidden(bool hidden)
{
    const std::uint64_t now = clock_ ? clock_->nowUs : 0;
    // Only a change of state records a time, so hiding twice keeps the first moment of hiding.
    if (hidden && !hidden_)
        hiddenFromUs_ = now;
    if (!hidden && hidden_)
        shownAgainUs_ = now;
    hidden_ = hidden;
}

std::uint64_t FakeDisplay::CallbackFrameUs(std::uint64_t askedUs) const
{
    // The first multiple of the period strictly after askedUs. Example: period 1000, hidden at
    // 2500 and shown again at 4200, asked at 2100: frame 3000 falls in the hidden span, so it
    // becomes 5000.
    std::uint64_t frame = (askedUs / RefreshPeriodUs + 1) * RefreshPeriodUs;
    if (hidden_ && frame >= hiddenFromUs_)
        return 0;
    // Owed while the window was hidden: at the first frame after it was shown.
    if (frame >= hiddenFromUs_ && frame <= shownAgainUs_ && shownAgainUs_ > hiddenFromUs_)
        frame = (shownAgainUs_ / RefreshPeriodUs + 1) * RefreshPeriodUs;
    return frame;
}

void FakeDisplay::ReadCallbacks()
{
    const std::uint64_t now = clock_->nowUs;
    while (!callbacks_.empty()) {
        const std::uint64_t frame = CallbackFrameUs(callbacks_.front().AskedUs);
        // Callbacks are read oldest first, stopping at the first not yet known or still in the
        // future, which stays queued with those after it.
        if (frame == 0 || frame > now)
            break;
        // The frame's time is passed truncated to milliseconds, as a callback carries it; the
        // other times go in nanoseconds.
        timing_.FrameDone(callbacks_.front().AskedUs * 1000, callbacks_.front().ExpectedNs,
                          static_cast<std::uint32_t>(frame / 1000), now * 1000);
        callbacks_.pop_front();
    }
}

void FakeDisplay::ShowOnCallbacks(Picture& picture)
{
    picture.CalledUs = clock_->nowUs;
    ReadCallbacks();
    // The picture is written into a buffer first, then handed over.
    clock_->nowUs += ShowWorkUs;
    const present::CompositorTiming::Plan plan = timing_.PlanShow(clock_->nowUs * 1000, false);
    picture.Timed = !plan.WaitForCallbacks;
    if (plan.WaitForCallbacks && !callbacks_.empty()) {
        const std::uint64_t until =
            clock_->nowUs + static_cast<std::uint64_t>(present::CompositorTiming::FrameWaitMs) * 1000;
        const std::uint64_t frame = CallbackFrameUs(callbacks_.front().AskedUs);
        // The wait ends at the oldest callback's frame if it comes within FrameWaitMs, else after
        // the whole wait.
        clock_->nowUs = frame == 0 || frame > until ? until : std::max(clock_->nowUs, frame);
        ReadCallbacks();
        callbacks_.clear(); // given up, as the presenter destroys them
    }
    // The picture goes out at the first refresh strictly after hand-over.
    picture.Refresh = clock_->nowUs / RefreshPeriodUs + 1;
    picture.ReturnedUs = clock_->nowUs;
    if (plan.AskCallback)
        callbacks_.push_back({clock_->nowUs, plan.CallbackExpectedNs});
}

void FakeDisplay::PollRefresh()
{
    ++RefreshPolls;
    if (clock_ && RefreshPeriodUs > 0 && FrameCallbacks)
        ReadCallbacks();
}

RefreshFacts FakeDisplay::Refresh()
{
    if (clock_ && RefreshPeriodUs > 0 && FrameCallbacks) {
        const std::uint64_t nowNs = clock_->nowUs * 1000;
        // With frame callbacks the facts come from what timing_ has read; the clock only gives the
        // moment asked about.
        RefreshFacts facts{timing_.Timed(nowNs) ? RefreshTie::Timed : RefreshTie::MayWait, RateHz, Path};
        if (facts.Tie == RefreshTie::Timed) {
            facts.PeriodUs = timing_.PeriodNs() / 1000;
            facts.NextRefreshInUs = timing_.ToDeadlineNs(nowNs) / 1000;
        }
        return facts;
    }
    RefreshFacts facts{Tie, RateHz, Path};
    if (Tie == RefreshTie::Timed && clock_ && RefreshPeriodUs > 0) {
        facts.PeriodUs = RefreshPeriodUs;
        // The outer modulo gives 0 on a boundary: period 1000 gives 700 at nowUs 2300 and 0 at
        // nowUs 3000.
        facts.NextRefreshInUs = (RefreshPeriodUs - clock_->nowUs % RefreshPeriodUs) % RefreshPeriodUs;
    }
    if (Tie == RefreshTie::Frames && window_)
        facts.Frame = window_->RefreshesBegun;
    return facts;
}

void FakeDisplay::Close()
{
    Log.push_back("close");
    IsOpen = false;
}

bool FakeKeyboard::Read(KeyArray& keys)
{
    ++Reads;
    if (Fail)
        return false;
    keys = Keys;
    return true;
}

bool FakeJoystick::Open(int id, AutoCentre centre)
{
    ++Opens;
    Centre = centre;
    // Only an id in [0, Sticks) opens; a failed open leaves it closed, though Centre is recorded
    // either way.
    Opened = id >= 0 && id < Sticks;
    return Opened;
}

bool FakeJoystick::Read(JoystickState& state)
{
    // An unplugged stick stays open but can no longer be read.
    if (!Opened || Sticks == 0 || FailRead)
        return false;
    state = State;
    return true;
}

bool FakeText::Render(const std::string& text, int pixelHeight, TextMask& mask)
{
    ++Renders;
    if (Fail || pixelHeight <= 0)
        return false;
    // Height 10 gives cells 5 wide, so "ab" is 12 wide (5 plus a one-pixel gap, twice); height 1
    // still gives a cell 1 wide.
    const int cell = std::max(pixelHeight / 2, 1);
    mask.Width = static_cast<int>(text.size()) * (cell + 1);
    mask.Height = pixelHeight;
    mask.Coverage.assign(static_cast<std::size_t>(mask.Width) * mask.Height, 0);
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == ' ')
            continue;
        for (int y = 0; y < mask.Height; ++y)
            for (int x = 0; x < cell; ++x)
                mask.Coverage[static_cast<std::size_t>(y) * mask.Width + i * (cell + 1) + x] = 255;
    }
    return true;
}

} // namespace platform::fake
