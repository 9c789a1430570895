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
#include <string_view>
#include <utility>

#include "config/ProgramPaths.h"
#include "helplib/X11WindowClass.h"

namespace helplib {

namespace {

QString FromUtf8(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

QString ReadOptions(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        return FromUtf8(kNoSettingsFileText);
    }
    return QString::fromUtf8(file.read(static_cast<qint64>(kMaxOptionsBytes)));
}

}  // namespace

QString FormatBugReport(const BugReportContent& c) {
    BugReportFields fields;
    fields.tag = c.tag.toStdString();
    fields.description = c.description.toStdString();
    fields.programVersion = c.programVersion.toStdString();
    fields.optionsPath = c.optionsPath.toStdString();
    fields.options = c.options.toStdString();
    fields.screenshotFile = c.screenshotFile.toStdString();
    fields.gameWindow = c.gameWindow;
    return QString::fromStdString(FormatBugReportText(fields));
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
    for (int attempt = 1; attempt <= kMaxReportNameAttempts; ++attempt) {
        const QString name = QString::fromStdString(ReportFileName(stamp.toStdString(), attempt));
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
    layout->addWidget(new QLabel(FromUtf8(kDescriptionPrompt), this));
    description_ = new QPlainTextEdit(this);
    description_->setMinimumSize(360, 140);
    layout->addWidget(description_);
    screenshot_ = new QCheckBox(FromUtf8(kScreenshotBoxText), this);
    screenshot_->setChecked(false);
    screenshot_->setEnabled(gameWindow_ != 0);
    layout->addWidget(screenshot_);
    auto* where = new QLabel(
        QString::fromStdString(SaveFolderNotice(QDir::toNativeSeparators(folder_).toStdString())),
        this);
    where->setTextInteractionFlags(Qt::TextSelectableByMouse);
    where->setWordWrap(true);
    layout->addWidget(where);
    status_ = new QLabel(this);
    status_->setWordWrap(true);
    layout->addWidget(status_);
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(FromUtf8(kSaveButtonText), QDialogButtonBox::AcceptRole);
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
    content.programVersion = FromUtf8(kProgramVersionText);
    content.optionsPath = QString::fromStdString(config::SettingsFilePath().string());
    content.options = ReadOptions(content.optionsPath);
    content.gameWindow = gameWindow_;

    if (screenshot_->isChecked() && gameWindow_ != 0) {
        QScreen* screen = QGuiApplication::primaryScreen();
        const QPixmap shot =
            screen != nullptr ? screen->grabWindow(static_cast<WId>(gameWindow_)) : QPixmap();
        const QString name = QString::fromStdString(ScreenshotFileName(stamp.toStdString()));
        if (!shot.isNull() && QDir().mkpath(folder_) &&
            !QFile::exists(QDir(folder_).filePath(name)) &&
            shot.save(QDir(folder_).filePath(name), "PNG")) {
            content.screenshotFile = name;
        }
    }

    const std::optional<QString> path = WriteReportFile(folder_, stamp, FormatBugReport(content));
    if (!path) {
        status_->setText(QString::fromStdString(
            SaveFailedText(QDir::toNativeSeparators(folder_).toStdString())));
        return false;
    }
    savedPath_ = *path;
    return true;
}

void BugReportDialog::ApplyWindowClass() {
    SetX11WindowClass(winId(), kBugReportClass, kBugReportClass);
}

}  // namespace helplib
