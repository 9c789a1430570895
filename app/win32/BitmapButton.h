#pragma once

#include <array>
#include <string>

#include <windows.h>

#include "app/SkinGeometry.h"
#include "app/win32/GdiPicture.h"

namespace app::win32 {

using skin::ButtonLook;

/// A push button drawn entirely from four pictures (normal, hover, pressed, disabled): a child
/// window of its own class that takes no keyboard focus, shows the hand pointer, and sends its
/// parent WM_COMMAND (BN_CLICKED) with its control id when the left button is pressed and
/// released over it.
class BitmapButton {
public:
    BitmapButton() = default;
    ~BitmapButton();
    BitmapButton(const BitmapButton&) = delete;
    BitmapButton& operator=(const BitmapButton&) = delete;

    /// Makes the child window at `place` (client pixels of `parent`); false when it could
    /// not be made.
    bool Create(HWND parent, int controlId, const wchar_t* text, const RECT& place);
    /// Loads the four pictures by bitmap resource id and clears hover; repaints.
    void SetBitmaps(int normal, int hover, int pressed, int disabled);
    /// A dialog's default button starts in its hover look.
    void SetDefaultButtonLook();
    void SetText(const std::wstring& text);
    void Enable(bool enabled);
    bool IsEnabled() const;
    /// Moves the button by `dy` pixels down (negative: up).
    void MoveBy(int dy);

    HWND Handle() const { return window_; }
    /// The button's place in its parent's client pixels.
    RECT Place() const;
    ButtonLook CurrentLook() const;

private:
    static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam);
    void Paint();
    void SetHover(bool hover);

    HWND window_ = nullptr;
    int controlId_ = 0;
    std::array<GdiPicture, 4> pictures_;
    bool hover_ = false;
    bool pressed_ = false;
    bool tracking_ = false;
};

}  // namespace app::win32
