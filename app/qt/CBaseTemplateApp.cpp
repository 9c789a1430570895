#include "app/qt/CBaseTemplateApp.h"

#include <QApplication>
#include <QEvent>
#include <QMessageBox>
#include <QTimer>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "screen/PlayState.h"
#include "app/CommandLine.h"
#include "app/RunReport.h"
#include "app/UserFiles.h"
#include "app/qt/CBaseTemplateDlg.h"
#include "config/FileIo.h"
#include "config/InstanceLock.h"
#include "config/Settings.h"
#include "config/UserFolders.h"
#include "platform/SystemClock.h"
#include "platform/x11/X11Desktop.h"
#include "screen/CalibrationFiles.h"

namespace app {

namespace {

/// The exit status when the run itself went well but its report could not be written.
constexpr int kReportNotWritten = 3;

/// The main window of the companion that holds the lock: the window it published, if that
/// window still says it belongs to the holder's process, else a window of the holder's
/// process with the companion's class. The lock file is only a hint; X says who owns what.
platform::WindowId FindFirstInstanceWindow(const platform::x11::X11Desktop& desktop,
                                           const config::InstanceLock::Holder& holder) {
    if (!holder.pid) {
        return platform::kNoWindow;
    }
    if (holder.window && desktop.ProcessOf(*holder.window) == *holder.pid) {
        return *holder.window;
    }
    for (const platform::WindowId window : desktop.TopLevelWindows()) {
        if (desktop.ProcessOf(window) == *holder.pid &&
            desktop.ClassName(window).find("runevault-zindle") != std::string::npos) {
            return window;
        }
    }
    return platform::kNoWindow;
}

/// Keeps the `--layout` file true: rewritten, whole, whenever the window or one of its
/// buttons is shown, moved or resized (a collapse moves the buttons; a dense screen resizes
/// the window after it is shown). Several changes in one pass of the event loop give one write.
class ButtonLayoutWriter : public QObject {
public:
    ButtonLayoutWriter(CBaseTemplateDlg& dialog, const char* path) : dialog_(dialog), path_(path) {
        dialog_.installEventFilter(this);
        for (const MainControlId id :
             {kShowHintControl, kPlayHintControl, kAutoPlayControl, kCollapseControl}) {
            dialog_.Button(id).installEventFilter(this);
        }
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        const QEvent::Type type = event->type();
        if ((type == QEvent::Show || type == QEvent::Move || type == QEvent::Resize) && !pending_) {
            pending_ = true;
            QTimer::singleShot(0, this, [this] { Write(); });
        }
        return QObject::eventFilter(watched, event);
    }

private:
    void Write() {
        pending_ = false;
        const config::FileWriteResult written =
            config::WriteFileWhole(path_, dialog_.ButtonLayout());
        if (!written.Ok() && !warned_) {
            warned_ = true;
            std::fprintf(stderr, "zindle: cannot write the button layout to %s: %s\n", path_,
                         written.error.c_str());
        }
    }

    CBaseTemplateDlg& dialog_;
    const char* path_;
    bool pending_ = false;
    bool warned_ = false;
};

/// The live report (app::LiveRunReport) on a Qt timer.
class LiveReportWriter : public QObject {
public:
    LiveReportWriter(CBaseTemplateDlg& dialog, const screen::PlayState& playState,
                     const char* path)
        : dialog_(dialog), playState_(playState), report_(path) {
        connect(&timer_, &QTimer::timeout, this, [this] {
            report_.Poll(dialog_.Cycle().statistics(), dialog_.Text(0), playState_.autoPlay,
                         dialog_.RefusedClicks());
        });
        timer_.start(LiveRunReport::kPollMs);
    }

private:
    CBaseTemplateDlg& dialog_;
    const screen::PlayState& playState_;
    LiveRunReport report_;
    QTimer timer_;
};

}  // namespace

int CBaseTemplateApp::Run(int argc, char** argv) {
    // Diagnostic and test options; everything else is configured through the settings file.
    const RunOptions options = ParseCommandLine(argc, argv);
    if (options.help) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    const char* reportPath = options.report ? options.report->c_str() : nullptr;
    const char* layoutPath = options.layout ? options.layout->c_str() : nullptr;
    const std::string& tickerUrl = options.tickerUrl;
    const char* calibrationPath = options.calibration ? options.calibration->c_str() : nullptr;
    const char* dumpPath = options.dumpGlyphs ? options.dumpGlyphs->c_str() : nullptr;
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

    // Two companions on one display would both click into the same game: a second start
    // shows the first one and leaves.
    const auto runtimeFolder = config::UserRuntimeFolder(config::UserFolderEnvironment::Current());
    std::optional<config::InstanceLock> instanceLock;
    if (runtimeFolder) {
        instanceLock.emplace(config::InstanceLock::Acquire(*runtimeFolder, display));
    }
    if (instanceLock && instanceLock->Result() == config::InstanceLock::Outcome::HeldElsewhere) {
        const config::InstanceLock::Holder& holder = instanceLock->HolderRecord();
        const platform::WindowId first = FindFirstInstanceWindow(*desktop, holder);
        const bool shown = first != platform::kNoWindow && desktop->BringToFront(first);
        std::printf("zindle: already running on display %s (process %lld)%s\n", display,
                    static_cast<long long>(holder.pid.value_or(0)),
                    shown ? "; brought its window to the front" : "");
        return 0;
    }
    if (!instanceLock || instanceLock->Result() == config::InstanceLock::Outcome::Failed) {
        // Not a reason to refuse to run: the user may have only this one.
        std::fprintf(stderr, "zindle: cannot check for another companion on display %s: %s\n",
                     display,
                     instanceLock ? instanceLock->Error().c_str() : "no runtime or home folder");
    }

    // A desktop's scale factors for Qt programs (set by some desktops for dense screens) would
    // scale the window a second time as well. They are read when the application object is
    // made; programs the companion opens, the browser among them, get them back.
    std::vector<std::pair<const char*, std::optional<QByteArray>>> scaleVariables;
    for (const char* name : {"QT_SCALE_FACTOR", "QT_SCREEN_SCALE_FACTORS"}) {
        scaleVariables.emplace_back(
            name, qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name)) : std::nullopt);
        qunsetenv(name);
    }
    if (dumpPath != nullptr) {
        std::error_code ignored;
        std::filesystem::create_directories(dumpPath, ignored);
        recog::EnableGlyphDump(dumpPath);
    }
    const CalibrationStart calibration = LoadUserCalibration(
        calibrationPath != nullptr ? std::optional<std::filesystem::path>(calibrationPath)
                                   : std::nullopt);

    QApplication application(argc, argv);
    for (const auto& [name, value] : scaleVariables) {
        if (value) {
            qputenv(name, *value);
        }
    }
    QApplication::setApplicationName(QStringLiteral("runevault-zindle"));
    QGuiApplication::setDesktopFileName(QStringLiteral("runevault-zindle"));

    platform::SystemClock clock;
    config::Settings settings;
    screen::PlayState playState;
    CBaseTemplateDlg dialog(CBaseTemplateDlg::Services{
        *desktop, clock, settings, playState, true, tickerUrl, {}, HandHistoryPath(),
        calibration.folder,
        layoutPath != nullptr ? std::filesystem::path(std::string(layoutPath) + ".calibration")
                              : std::filesystem::path()});
    dialog.OnInitDialog();
    if (calibration.load.folderFound) {
        // The first tick's status replaces it; a refused file is also named on stderr.
        static_cast<ui::CSkinDialog&>(dialog).SetText(0u, calibration.load.Summary());
    }
    // A refused calibration file must not go unnoticed behind a status line the next tick
    // rewrites: a box that does not stop the companion names each one.
    std::optional<QMessageBox> calibrationBox;
    if (!calibration.load.problems.empty()) {
        const QString text = QString::fromStdString(calibration.RefusedText());
        calibrationBox.emplace(QMessageBox::Warning, QStringLiteral("Calibration"), text,
                               QMessageBox::Ok);
        calibrationBox->setModal(false);
    }
    // The program runs until the window is closed (close button, Escape, Exit). A modal
    // exec() loop would also end when the window hides itself into the tray.
    QApplication::setQuitOnLastWindowClosed(false);
    QObject::connect(&dialog, &QDialog::finished, &application, &QCoreApplication::quit);
    std::optional<ButtonLayoutWriter> layoutWriter;
    if (layoutPath != nullptr) {
        layoutWriter.emplace(dialog, layoutPath);
    }
    std::optional<LiveReportWriter> liveReport;
    if (reportPath != nullptr) {
        liveReport.emplace(dialog, playState, reportPath);
    }
    dialog.show();
    if (calibrationBox) {
        calibrationBox->show();
    }
    if (instanceLock && instanceLock->Result() == config::InstanceLock::Outcome::Acquired &&
        !instanceLock->PublishWindow(static_cast<std::uint64_t>(dialog.winId()))) {
        std::fprintf(stderr, "zindle: %s\n", instanceLock->Error().c_str());
    }
    QApplication::exec();
    if (reportPath != nullptr &&
        !WriteRunReport(reportPath, dialog.Cycle().statistics(), dialog.Text(0),
                        playState.autoPlay, dialog.RefusedClicks())) {
        return kReportNotWritten;
    }
    return 0;
}

}  // namespace app
