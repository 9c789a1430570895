#include "app/qt/CBaseTemplateApp.h"

#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "app/PlayState.h"
#include "app/qt/CBaseTemplateDlg.h"
#include "config/Settings.h"
#include "platform/SystemClock.h"
#include "platform/x11/X11Desktop.h"

namespace app {

namespace {

/// Writes the run's statistics for the practice session, which compares them with the game's
/// own log. Only ever a file the user named on the command line.
void WriteReport(const char* path, const Statistics& statistics, const std::string& status,
                 const PlayState& playState, const input::RefusalTally& refused) {
    std::ofstream report(path, std::ios::trunc);
    report << "games=" << statistics.games() << "\nbest=" << statistics.best()
           << "\ntokens=" << statistics.tokens() << "\nstatus=" << status
           << "\nautoplay=" << (playState.autoPlay ? 1 : 0) << "\n";
    // refused_clicks=N, then refused_reasons=covered:2,window-moved:1 (empty when none).
    report << "refused_clicks=" << refused.Total() << "\nrefused_reasons=";
    const char* separator = "";
    for (int reason = 1; reason < input::kClickRefusalCount; ++reason) {
        const auto refusal = static_cast<input::ClickRefusal>(reason);
        if (refused.Count(refusal) != 0) {
            report << separator << input::RefusalName(refusal) << ':' << refused.Count(refusal);
            separator = ",";
        }
    }
    report << "\n";
    if (!report) {
        std::fprintf(stderr, "zindle: cannot write the report to %s\n", path);
    }
}

}  // namespace

int CBaseTemplateApp::Run(int argc, char** argv) {
    // One diagnostic option; everything else is configured through the settings file.
    const char* reportPath = nullptr;
    std::string tickerUrl;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--report") == 0 && i + 1 < argc) {
            reportPath = argv[++i];
        } else if (std::strcmp(argv[i], "--ticker-url") == 0 && i + 1 < argc) {
            // For tests: the ticker accepts plain http only from a loopback host.
            tickerUrl = argv[++i];
        } else if (std::strcmp(argv[i], "--help") == 0) {
            std::printf("usage: zindle [--report FILE] [--ticker-url URL]\n"
                        "  --report FILE  write the run's statistics, last status line and AutoPlay state\n"
                        "                 to FILE when the window closes\n"
                        "  --ticker-url URL  fetch the news ticker from URL (tests: loopback)\n");
            return 0;
        }
    }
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
    CBaseTemplateDlg dialog(
        CBaseTemplateDlg::Services{*desktop, clock, settings, playState, true, tickerUrl});
    dialog.OnInitDialog();
    // The program runs until the window is closed (close button, Escape, Exit). A modal
    // exec() loop would also end when the window hides itself into the tray.
    QApplication::setQuitOnLastWindowClosed(false);
    QObject::connect(&dialog, &QDialog::finished, &application, &QCoreApplication::quit);
    dialog.show();
    QApplication::exec();
    if (reportPath != nullptr) {
        WriteReport(reportPath, dialog.Cycle().statistics(), dialog.Text(0), playState,
                    dialog.RefusedClicks());
    }
    return 0;
}

}  // namespace app
