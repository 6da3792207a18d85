#pragma once
// The few base types the form and its components share: every component and
// the form are objects that can be a handler's Sender; messages are what the
// message loop hands to the form and to the application's own window.

#include <cstdint>
#include <functional>

class TObject {
public:
    virtual ~TObject() = default;
};

using TNotifyEvent = std::function<void(TObject& Sender)>;

// A 32-bit colour laid out as $00BBGGRR.
using TColor = std::uint32_t;
inline constexpr TColor clWhite = 0xFFFFFF;
inline constexpr TColor clBlack = 0x000000;
// System colours, resolved by the system; only ever stored here.
inline constexpr TColor clBtnFace = 0xFF00000F;
inline constexpr TColor clWindowText = 0xFF000008;

enum class MessageKind {
    ShowWindow,    // the form's window has been shown
    ActivateApp,   // the application became active (posted notice)
    DeactivateApp, // the application became inactive (posted notice)
    Destroy,       // the form's window is being destroyed
    Paint,         // the window must be repainted
    KeyDown,       // Key is the virtual-key code, Alt whether Alt was held
    KeyUp,
    SurfacesLost, // the screen's picture resources were lost
};

// Whether the display is initialised, as the active options and the image
// items' rebuild are told.
enum class DisplayState { NotInitialized, Initialized };

struct WindowMessage {
    MessageKind Kind = MessageKind::ShowWindow;
    int Key = 0;
    bool Alt = false;
};
