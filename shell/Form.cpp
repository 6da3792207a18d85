#include "shell/Form.h"

#include "base/Exception.h"
#include "platform/VirtualKeys.h"

TForm::TForm(TApplication& application) : application_(application) {}

TForm::~TForm()
{
    if (handleAllocated_)
        DestroyWindowHandle();
}

void TForm::CreateWindowHandle()
{
    platform::WindowSettings settings;
    settings.Left = Left;
    settings.Top = Top;
    settings.ClientWidth = ClientWidth;
    settings.ClientHeight = ClientHeight;
    settings.Title = application_.Title;
    settings.Borderless = BorderStyle == TFormBorderStyle::bsNone;
    if (!application_.Platform().Window.Create(settings))
        throw Exception("Error creating window", application_.Platform().Window.LastFailure());
    handleAllocated_ = true;
}

void TForm::Show()
{
    if (!handleAllocated_)
        CreateWindowHandle();
    const bool first = !Visible;
    Visible = true;
    application_.Platform().Window.Show();
    if (!first)
        return;
    // Being shown, the form becomes the application's focused form: that is
    // its activation, and it happens only this once, as no other form exists.
    if (!focused_) {
        focused_ = true;
        ++activations_;
        if (OnActivate)
            OnActivate(*this);
    }
    // A failure while the shown notice is handled goes to the default
    // exception display; showing and running go on.
    try {
        Dispatch({MessageKind::ShowWindow});
    } catch (...) {
        application_.HandleCurrentException();
    }
}

void TForm::Close()
{
    // No close-query or close handler: the close goes ahead.
    if (application_.MainForm() == this)
        application_.Terminate();
    else
        Visible = false;
}

void TForm::DestroyWindowHandle()
{
    if (!handleAllocated_)
        return;
    Dispatch({MessageKind::Destroy});
    application_.Platform().Window.Destroy();
    handleAllocated_ = false;
    Visible = false;
}

void TForm::Dispatch(const WindowMessage& message)
{
    WndProc(message);
    // Watchers are never removed, and a map's iterators outlive insertions:
    // one added by a watcher here first sees the next message.
    const int added = nextWatcher_;
    for (auto it = watchers_.begin(); it != watchers_.end() && it->first < added; ++it)
        it->second(message);
}

void TForm::WndProc(const WindowMessage& message)
{
    // Alt+F4 closes the window, system menu or not.
    if (message.Kind == MessageKind::KeyDown && message.Alt && message.Key == platform::vk::F4)
        Close();
}

int TForm::AddWatcher(Watcher watcher)
{
    const int handle = nextWatcher_++;
    watchers_.emplace(handle, std::move(watcher));
    return handle;
}
