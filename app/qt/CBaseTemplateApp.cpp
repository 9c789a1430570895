#include "app/qt/CBaseTemplateApp.h"

#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/PlayState.h"
#include "app/qt/CBaseTemplateDlg.h"
#include "config/Settings.h"
#include "platform/SystemClock.h"
#include "platform/x11/X11Desktop.h"

namespace app {

int CBaseTemplateApp::Run(int argc, char** argv) {
    const char* display = std::getenv("DISPLAY");
    if (display == nullptr || *display == '\0') {
        std::fprintf(stderr, "zindle: no X display: DISPLAY is not set\n");
        return 1;
    }
    // The program reads the screen through X11, so its own windows live there too. It adapts
    // its size to the screen's DPI itself, as a DPI-aware program does; Qt's own scaling
    // would enlarge it a second time.
    qputenv("QT_QPA_PLATFORM", "xcb");
    qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");

    std::string error;
    std::unique_ptr<platform::x11::X11Desktop> desktop =
        platform::x11::X11Desktop::Open(nullptr, error);
    if (!desktop) {
        std::fprintf(stderr, "zindle: %s\n", error.c_str());
        return 1;
    }

    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("runevault-zindle"));
    QGuiApplication::setDesktopFileName(QStringLiteral("runevault-zindle"));

    platform::SystemClock clock;
    config::Settings settings;
    PlayState playState;
    CBaseTemplateDlg dialog(CBaseTemplateDlg::Services{*desktop, clock, settings, playState});
    dialog.OnInitDialog();
    dialog.exec();
    return 0;
}

}  // namespace app
