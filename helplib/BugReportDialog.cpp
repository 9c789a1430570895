#include "helplib/BugReportDialog.h"

#include <QCheckBox>
#include <QDateTime>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QStandardPaths>
#include <QVBoxLayout>
#include <utility>

#include "config/ProgramPaths.h"
#include "helplib/X11WindowClass.h"

namespace helplib {

namespace {

// Bounded: the settings file is small; anything larger is not ours.
constexpr qint64 kMaxOptionsBytes = 64 * 1024;
// Bounded: file names already taken in the same second.
constexpr int kMaxNameAttempts = 100;

QString ReadOptions(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        return QStringLiteral("(no settings file)");
    }
    return QString::fromUtf8(file.read(kMaxOptionsBytes));
}

}  // namespace

QString FormatBugReport(const BugReportContent& c) {
    QString text;
    text += QStringLiteral("Runevault Zindle bug report\n");
    text += QStringLiteral("Program: %1\n").arg(c.programVersion);
    text += QStringLiteral("Opened from: %1\n").arg(c.tag);
    text += QStringLiteral("Game window: %1\n")
                .arg(c.gameWindow == 0 ? QStringLiteral("none")
                                       : QStringLiteral("0x%1").arg(c.gameWindow, 0, 16));
    text += QStringLiteral("Screenshot: %1\n")
                .arg(c.screenshotFile.isEmpty() ? QStringLiteral("none") : c.screenshotFile);
    text += QStringLiteral("\nDescription:\n%1\n").arg(c.description);
    text += QStringLiteral("\nOptions (%1):\n%2\n").arg(c.optionsPath, c.options);
    return text;
}

QString DefaultReportFolder() {
    QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (base.isEmpty()) {
        base = QDir::homePath();
    }
    return base + QStringLiteral("/runevault-zindle/bug-reports");
}

std::optional<QString> WriteReportFile(const QString& folder, const QString& stamp,
                                       const QString& text) {
    if (!QDir().mkpath(folder)) {
        return std::nullopt;
    }
    for (int attempt = 1; attempt <= kMaxNameAttempts; ++attempt) {
        const QString name = attempt == 1
                                 ? QStringLiteral("bug-report-%1.txt").arg(stamp)
                                 : QStringLiteral("bug-report-%1-%2.txt").arg(stamp).arg(attempt);
        const QString path = QDir(folder).filePath(name);
        QFile file(path);
        // NewOnly: never replaces a file, never follows a link planted in the folder.
        if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly | QIODevice::Text)) {
            if (file.exists()) {
                continue;
            }
            return std::nullopt;
        }
        const QByteArray bytes = text.toUtf8();
        if (file.write(bytes) != bytes.size() || !file.flush()) {
            file.close();
            file.remove();
            return std::nullopt;
        }
        return path;
    }
    return std::nullopt;
}

BugReportDialog::BugReportDialog(QString tag, std::uint64_t gameWindow, QString folder,
                                 QWidget* parent)
    : QDialog(parent), tag_(std::move(tag)), gameWindow_(gameWindow), folder_(std::move(folder)) {
    setWindowTitle(QString::fromLatin1(kBugReportTitle));
    setObjectName(QString::fromLatin1(kBugReportClass));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Describe what went wrong and what you did "
                                                "just before:"),
                                 this));
    description_ = new QPlainTextEdit(this);
    description_->setMinimumSize(360, 140);
    layout->addWidget(description_);
    screenshot_ = new QCheckBox(QStringLiteral("Attach a screenshot of the game window"), this);
    screenshot_->setChecked(false);
    screenshot_->setEnabled(gameWindow_ != 0);
    layout->addWidget(screenshot_);
    auto* where = new QLabel(
        QStringLiteral("The report is saved as a file in:\n%1\nNothing is sent anywhere.")
            .arg(QDir::toNativeSeparators(folder_)),
        this);
    where->setTextInteractionFlags(Qt::TextSelectableByMouse);
    where->setWordWrap(true);
    layout->addWidget(where);
    status_ = new QLabel(this);
    status_->setWordWrap(true);
    layout->addWidget(status_);
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(QStringLiteral("Save Report"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QDialogButtonBox::Cancel);
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        if (SaveReport()) {
            accept();
        }
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

BugReportDialog::~BugReportDialog() = default;

bool BugReportDialog::SaveReport() {
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    BugReportContent content;
    content.tag = tag_;
    content.description = description_->toPlainText();
    content.programVersion = QStringLiteral("Runevault Zindle 3.0 - Vexa version");
    content.optionsPath = QString::fromStdString(config::SettingsFilePath().string());
    content.options = ReadOptions(content.optionsPath);
    content.gameWindow = gameWindow_;

    if (screenshot_->isChecked() && gameWindow_ != 0) {
        QScreen* screen = QGuiApplication::primaryScreen();
        const QPixmap shot =
            screen != nullptr ? screen->grabWindow(static_cast<WId>(gameWindow_)) : QPixmap();
        const QString name = QStringLiteral("bug-report-%1.png").arg(stamp);
        if (!shot.isNull() && QDir().mkpath(folder_) &&
            !QFile::exists(QDir(folder_).filePath(name)) &&
            shot.save(QDir(folder_).filePath(name), "PNG")) {
            content.screenshotFile = name;
        }
    }

    const std::optional<QString> path = WriteReportFile(folder_, stamp, FormatBugReport(content));
    if (!path) {
        status_->setText(QStringLiteral("The report could not be saved in %1.")
                             .arg(QDir::toNativeSeparators(folder_)));
        return false;
    }
    savedPath_ = *path;
    return true;
}

void BugReportDialog::ApplyWindowClass() {
    SetX11WindowClass(winId(), kBugReportClass, kBugReportClass);
}

}  // namespace helplib
