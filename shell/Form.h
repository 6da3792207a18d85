#pragma once
// A top-level form: its stored settings, its window (made hidden, shown by the
// message loop's first step), its activation handler, and the message dispatch
// that its components watch. TForm1 derives from it; the application object
// shows it, hands it window messages and destroys it at the end.

#include <functional>
#include <map>
#include <string>

#include "base/Classes.h"
#include "shell/Application.h"

enum class TFormBorderStyle { bsNone, bsSingle, bsSizeable, bsDialog, bsToolWindow, bsSizeToolWin };

enum class TFontCharset { DEFAULT_CHARSET, ANSI_CHARSET, SHIFTJIS_CHARSET };

struct FontSettings {
    std::string Name = "MS Sans Serif";
    int Height = -11;
    TFontCharset Charset = TFontCharset::DEFAULT_CHARSET;
    TColor Color = clWindowText;
};

class TForm : public TObject {
public:
    explicit TForm(TApplication& application);
    ~TForm() override;

    TApplication& Application() { return application_; }

    // Stored settings.
    TFormBorderStyle BorderStyle = TFormBorderStyle::bsSizeable;
    int Left = 0;
    int Top = 0;
    int ClientWidth = 1;
    int ClientHeight = 1;
    std::string Caption;
    TColor Color = clBtnFace;
    FontSettings Font;
    int PixelsPerInch = 96;
    int TextHeight = 13;
    bool OldCreateOrder = false;
    bool Visible = false;
    TNotifyEvent OnActivate;

    // Makes the form's window, still hidden. Throws when it cannot be made.
    void CreateWindowHandle();
    bool HandleAllocated() const { return handleAllocated_; }
    // Makes the window visible. The first showing activates the form (its
    // OnActivate runs) and then tells the watchers that it has been shown.
    void Show();
    // A close request: closing the main form terminates the application.
    void Close();
    // Destroys the window; the watchers see Destroy first.
    void DestroyWindowHandle();

    // A message for the form's window: the form's own handling, then every
    // watcher in the order they were added.
    void Dispatch(const WindowMessage& message);
    using Watcher = std::function<void(const WindowMessage&)>;
    int AddWatcher(Watcher watcher);

    int ActivationCount() const { return activations_; }

protected:
    // The form's own handling of a message, before the watchers see it.
    virtual void WndProc(const WindowMessage& message);

private:
    TApplication& application_;
    bool handleAllocated_ = false;
    bool focused_ = false;
    int activations_ = 0;
    std::map<int, Watcher> watchers_;
    int nextWatcher_ = 1;
};
