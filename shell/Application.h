#pragma once
// The application object: the message loop, the idle notification, the active
// flag with its activation notices, and the default exception display.
// The program's course creates one, hands it the main form and calls Run; the
// frame clock occupies its idle notification and watches its notices.

#include <deque>
#include <exception>
#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "base/Classes.h"
#include "platform/Platform.h"

class TForm;

// The title the application takes from its program file: the name without its
// folder (after the last "/" or "\"), cut before its first ".", every
// character after the first lower-cased.
std::string ApplicationTitleFor(std::string_view programPath);

// The text the default exception display shows for a message: "." appended when
// the message is not empty and its last character's code is above that of ".".
std::string ExceptionDisplayText(std::string_view message);

// The line standard error gets for a failure: "<title>: <text>", and
// " (cause: <cause>)" after it when the machine said why.
std::string FailureLine(std::string_view title, std::string_view text, std::string_view cause);
// Writes the line and a line break to standard error at once (C's unbuffered
// stderr: no stream library for a few lines of failure).
void WriteErrorLine(std::string_view line);
// A failure's cause, when it is one of the program's own that carries one.
std::string CauseOf(const std::exception& failure);

class TApplication {
public:
    using IdleEvent = std::function<void(bool& Done)>;
    using MessageHook = std::function<void(const WindowMessage&)>;

    TApplication(platform::Platform& platform, std::string_view programPath);

    platform::Platform& Platform() { return platform_; }
    std::string Title;

    // True from creation; afterwards true while this program has the focus.
    // A program that never comes to the front stays active.
    bool Active() const { return active_; }
    bool Terminated() const { return terminated_; }

    void SetMainForm(TForm* form) { mainForm_ = form; }
    TForm* MainForm() const { return mainForm_; }

    // Shows the main form, then runs passes until the application terminates.
    void Run();
    // Tells the application to end: the quit message goes to the queue.
    void Terminate();

    // One pass of the loop: one waiting message, or else the idle pass.
    void HandleMessage();

    // The idle notification: one slot, called at every idle pass.
    void SetOnIdle(IdleEvent handler) { onIdle_ = std::move(handler); }
    void ClearOnIdle() { onIdle_ = nullptr; }
    bool OnIdleAssigned() const { return static_cast<bool>(onIdle_); }

    // Watchers of the messages that reach the application's own window
    // (the activation notices). Returns a handle for UnhookMainWindow.
    int HookMainWindow(MessageHook hook);
    void UnhookMainWindow(int handle);

    // Puts a message into the application window's queue.
    void PostAppMessage(const WindowMessage& message) { posted_.push_back(message); }

    // The default exception display: nothing for EAbort, else a modal box with
    // the message, the title as caption, OK and the stop icon; standard error
    // when no box can be shown. Afterwards the main form is repainted.
    void ShowException(const std::exception& failure);
    void HandleCurrentException();

    // Counters for tests and the soak run.
    long long MessagePasses = 0;
    long long IdlePasses = 0;

private:
    bool ProcessMessage();
    void Idle();
    void Dispatch(const platform::Event& event);
    void DispatchToApp(const WindowMessage& message);
    void SetActive(bool active);
    // Activation passing from another program to this one (the window took
    // the focus): the flag becomes true and the activation notice is posted.
    void CameToFront();

    platform::Platform& platform_;
    TForm* mainForm_ = nullptr;
    bool active_ = true;
    // Whether one of our windows holds the focus, as far as the platform has
    // told; false until the first focus gain.
    bool inFront_ = false;
    bool terminated_ = false;
    bool quitPosted_ = false;
    std::deque<WindowMessage> posted_;
    IdleEvent onIdle_;
    std::map<int, MessageHook> hooks_;
    int nextHook_ = 1;
};
