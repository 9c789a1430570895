#pragma once

// What the panel tests share: a plain owner window, the message loop run until something is
// seen (bounded), reading controls back as a screen reader would, and the modal boxes a window
// opens answered from a timer on the test's own thread (their loops run it).
#include <windows.h>

#include <functional>
#include <string>
#include <vector>

namespace panels_test {

/// How long a test waits for what a window does on its timers and posted messages.
constexpr DWORD kPatienceMs = 15000;

/// Runs the thread's messages until `seen` says so or kPatienceMs pass; whether it was seen.
bool PumpUntil(const std::function<bool()>& seen);
/// Runs the messages waiting now.
void PumpWaiting();

/// A plain visible top-level window at `outer` standing for the companion's main window.
HWND MakeOwner(const RECT& outer);

/// A control's text as UTF-8 ("\r\n" read as "\n").
std::string Text(HWND control);
std::string Text(HWND window, int id);
/// Every text in the window and its children, one a line.
std::string AllTexts(HWND window);

/// The visible top-level dialog boxes (class #32770) of this thread titled `title`.
std::vector<HWND> Dialogs(const std::wstring& title);

/// Calls `answer` on the first dialog titled `title` that shows, from a timer, while a modal
/// loop (or PumpUntil) runs; gives up after kPatienceMs, cancelling any such dialog then.
class DialogAnswerer {
public:
    DialogAnswerer(std::wstring title, std::function<void(HWND dialog)> answer);
    ~DialogAnswerer();
    DialogAnswerer(const DialogAnswerer&) = delete;
    DialogAnswerer& operator=(const DialogAnswerer&) = delete;
    bool Answered() const { return answered_; }

private:
    static void CALLBACK OnTimer(HWND, UINT, UINT_PTR id, DWORD);
    std::wstring title_;
    std::function<void(HWND)> answer_;
    UINT_PTR timer_ = 0;
    DWORD started_ = 0;
    bool answered_ = false;
};

/// The pixels of a window's client area as the window paints them (WM_PRINTCLIENT), 0xRRGGBB.
std::vector<unsigned> PaintedPixels(HWND window, int& width, int& height);
/// Writes a window's client area as the screen shows it to a 24-bit BMP file; false when it cannot.
bool SaveWindowBmp(HWND window, const std::wstring& file);

std::wstring Widen(const std::string& utf8);

}  // namespace panels_test
