// Placeholder bodies so the main window builds before the windows themselves; each shows a
// plain box saying the window is not built yet.
#include <windows.h>

#include "app/win32/panels/CalibrationWindow.h"
#include "app/win32/panels/CoachWindow.h"

namespace app::win32 {

struct CoachWindow::State {
    HWND owner;
};

CoachWindow::CoachWindow(HWND owner, std::int64_t, Exporter) : state_(new State{owner}) {}
CoachWindow::~CoachWindow() { delete state_; }
void CoachWindow::Show() {
    MessageBoxW(state_->owner, L"The Coach window is not built yet.", L"Coach", MB_OK);
}
bool CoachWindow::IsOpen() const { return false; }
HWND CoachWindow::Handle() const { return nullptr; }
void CoachWindow::SetHands(const std::vector<coach::HandRecord>&) {}
void CoachWindow::AddHand(const coach::HandRecord&) {}
void CoachWindow::SetProblem(const std::string&) {}
void CoachWindow::SetGameReturns(const std::string&) {}

struct CalibrationWindow::State {
    HWND owner;
};

CalibrationWindow::CalibrationWindow(HWND owner, Services) : state_(new State{owner}) {}
CalibrationWindow::~CalibrationWindow() { delete state_; }
void CalibrationWindow::Show() {
    MessageBoxW(state_->owner, L"The calibration window is not built yet.",
                L"Calibrate for the live game", MB_OK);
}
HWND CalibrationWindow::Handle() const { return nullptr; }

bool TakeDialogMessage(void*) { return false; }

}  // namespace app::win32
