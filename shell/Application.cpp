#include "shell/Application.h"

#include <cctype>
#include <cstdio>

#include "base/Exception.h"
#include "shell/Form.h"

std::string ApplicationTitleFor(std::string_view programPath)
{
    // Windows paths separate folders with either slash.
    const auto slash = programPath.find_last_of("/\\");
    std::string_view name = slash == std::string_view::npos ? programPath : programPath.substr(slash + 1);
    name = name.substr(0, name.find('.'));
    std::string title(name);
    for (std::size_t i = 1; i < title.size(); ++i)
        title[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(title[i])));
    return title;
}

std::string ExceptionDisplayText(std::string_view message)
{
    std::string text(message);
    if (!text.empty() && static_cast<unsigned char>(text.back()) > static_cast<unsigned char>('.'))
        text += '.';
    return text;
}

std::string FailureLine(std::string_view title, std::string_view text, std::string_view cause)
{
    std::string line = std::string(title) + ": " + std::string(text);
    if (!cause.empty())
        line += " (cause: " + std::string(cause) + ")";
    return line;
}

void WriteErrorLine(std::string_view line)
{
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fputc('\n', stderr);
    std::fflush(stderr);
}

std::string CauseOf(const std::exception& failure)
{
    const auto* own = dynamic_cast<const Exception*>(&failure);
    return own ? own->Cause() : std::string();
}

TApplication::TApplication(platform::Platform& platform, std::string_view programPath)
    : Title(ApplicationTitleFor(programPath)), platform_(platform)
{
}

void TApplication::Run()
{
    if (mainForm_)
        mainForm_->Show();
    while (!terminated_)
        HandleMessage();
}

void TApplication::Terminate() { quitPosted_ = true; }

void TApplication::HandleMessage()
{
    if (!ProcessMessage())
        Idle();
}

bool TApplication::ProcessMessage()
{
    if (!posted_.empty()) {
        const WindowMessage message = posted_.front();
        posted_.pop_front();
        ++MessagePasses;
        try {
            DispatchToApp(message);
        } catch (...) {
            HandleCurrentException();
        }
        return true;
    }
    platform::Event event;
    if (platform_.Window.PollEvent(event)) {
        ++MessagePasses;
        try {
            Dispatch(event);
        } catch (...) {
            HandleCurrentException();
        }
        return true;
    }
    if (quitPosted_) {
        // The quit message comes only once nothing else is waiting.
        ++MessagePasses;
        terminated_ = true;
        return true;
    }
    return false;
}

void TApplication::Idle()
{
    ++IdlePasses;
    bool done = true;
    if (onIdle_) {
        try {
            onIdle_(done);
        } catch (...) {
            HandleCurrentException();
        }
    }
    // Never block on a queue that already holds something of ours.
    if (done && posted_.empty() && !quitPosted_)
        platform_.Window.WaitEvent();
}

void TApplication::Dispatch(const platform::Event& event)
{
    using platform::EventKind;
    switch (event.Kind) {
    case EventKind::FocusGained: CameToFront(); return;
    case EventKind::FocusLost:
        inFront_ = false;
        SetActive(false);
        return;
    case EventKind::Shown:
        // The form's Show handles its own showing, in order, when it is called.
        return;
    case EventKind::CloseRequest:
    case EventKind::Quit:
        if (mainForm_)
            mainForm_->Close();
        else
            Terminate();
        return;
    default: break;
    }
    if (!mainForm_)
        return;
    WindowMessage message;
    switch (event.Kind) {
    case EventKind::KeyDown: message = {MessageKind::KeyDown, event.Key, event.Alt}; break;
    case EventKind::KeyUp: message = {MessageKind::KeyUp, event.Key, event.Alt}; break;
    case EventKind::Repaint: message = {MessageKind::Paint}; break;
    case EventKind::SurfacesLost: message = {MessageKind::SurfacesLost}; break;
    default: return;
    }
    mainForm_->Dispatch(message);
}

void TApplication::SetActive(bool active)
{
    if (active == active_)
        return;
    active_ = active;
    PostAppMessage({active ? MessageKind::ActivateApp : MessageKind::DeactivateApp});
}

void TApplication::CameToFront()
{
    // The flag is already true when the program first comes to the front, yet
    // the notice is posted all the same: the clock starts measuring from this
    // moment rather than from the end of loading.
    if (inFront_)
        return;
    inFront_ = true;
    active_ = true;
    PostAppMessage({MessageKind::ActivateApp});
}

void TApplication::DispatchToApp(const WindowMessage& message)
{
    // A hook may unhook itself (a clock being destroyed); walk a copy.
    const auto hooks = hooks_;
    for (const auto& [handle, hook] : hooks)
        hook(message);
}

int TApplication::HookMainWindow(MessageHook hook)
{
    const int handle = nextHook_++;
    hooks_.emplace(handle, std::move(hook));
    return handle;
}

void TApplication::UnhookMainWindow(int handle) { hooks_.erase(handle); }

void TApplication::ShowException(const std::exception& failure)
{
    if (dynamic_cast<const EAbort*>(&failure))
        return;
    const std::string text = ExceptionDisplayText(failure.what());
    // The box shows the message alone; what the machine said goes to
    // standard error, before the box, so it can be read while the box is up.
    const std::string cause = CauseOf(failure);
    if (!cause.empty())
        WriteErrorLine(FailureLine(Title, text, cause));
    if (!platform_.MessageBox.ShowError(text, Title)) {
        if (cause.empty())
            WriteErrorLine(FailureLine(Title, text, {}));
        WriteErrorLine(
            FailureLine(Title, "no message box could be shown", platform_.MessageBox.LastFailure()));
    }
    // The box covered the main window: it is drawn again, which also restores
    // a screen whose loss made the failure.
    if (mainForm_ && mainForm_->HandleAllocated()) {
        try {
            mainForm_->Dispatch({MessageKind::Paint});
        } catch (const std::exception& again) {
            WriteErrorLine(FailureLine(Title, ExceptionDisplayText(again.what()), CauseOf(again)));
        }
    }
}

void TApplication::HandleCurrentException()
{
    try {
        throw;
    } catch (const std::exception& failure) {
        ShowException(failure);
    } catch (...) {
        ShowException(Exception("Unknown failure"));
    }
}
