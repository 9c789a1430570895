#include "app/win32/Dialogs.h"

namespace app::win32 {

bool RunProgramOptionsDialog(HWND, config::Settings&, const std::filesystem::path&) {
    return false;
}

void RunAboutBox(HWND, HICON, const std::function<void(const std::string&)>&) {}

}  // namespace app::win32
