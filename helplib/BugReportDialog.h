#pragma once

#include <QDialog>
#include <QString>
#include <cstdint>
#include <optional>

#include "helplib/BugReportText.h"

class QCheckBox;
class QLabel;
class QPlainTextEdit;

namespace helplib {

/// What goes into one report.
struct BugReportContent {
    QString tag;
    QString description;
    QString programVersion;
    QString optionsPath;
    QString options;       ///< the settings file's text, or a note that there is none
    QString screenshotFile;  ///< file name of the attached screenshot, empty for none
    std::uint64_t gameWindow = 0;
};

/// The text of a report file (FormatBugReportText).
QString FormatBugReport(const BugReportContent& content);

/// The folder reports are saved to: <user data folder>/runevault-zindle/bug-reports.
QString DefaultReportFolder();

/// Writes `text` to a new file "bug-report-<stamp>.txt" in `folder` (created if missing),
/// never replacing an existing file. The file's path, or nullopt when it cannot be written.
std::optional<QString> WriteReportFile(const QString& folder, const QString& stamp,
                                       const QString& text);

/// The bug-report dialog. The user describes the problem and saves the report; the
/// screenshot of the game window is attached only when the box is ticked.
class BugReportDialog : public QDialog {
public:
    BugReportDialog(QString tag, std::uint64_t gameWindow, QString folder,
                    QWidget* parent = nullptr);
    ~BugReportDialog() override;

    /// Saves the report; true and the dialog closes, or false and it stays open with the
    /// reason shown.
    bool SaveReport();

    QPlainTextEdit* Description() const { return description_; }
    QCheckBox* ScreenshotBox() const { return screenshot_; }
    QLabel* StatusLabel() const { return status_; }
    const QString& SavedPath() const { return savedPath_; }

    /// Sets the X11 class of the dialog's window (after it exists, before it is shown).
    void ApplyWindowClass();

private:
    QString tag_;
    std::uint64_t gameWindow_;
    QString folder_;
    QPlainTextEdit* description_ = nullptr;
    QCheckBox* screenshot_ = nullptr;
    QLabel* status_ = nullptr;
    QString savedPath_;
};

}  // namespace helplib
