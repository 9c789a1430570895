#include "helplib/HelpLibrary.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFileInfo>
#include <QString>
#include <QUrl>
#include <string_view>

#include "config/ExternalAddresses.h"
#include "config/ProgramPaths.h"
#include "helplib/BugReportDialog.h"
#include "helplib/HelpPages.h"

namespace {

void OpenAddress(std::string_view address) {
    QDesktopServices::openUrl(
        QUrl(QString::fromUtf8(address.data(), static_cast<qsizetype>(address.size()))));
}

}  // namespace

extern "C" {

void RequestAFeature() { OpenAddress(config::kSupportContactUrl); }

void Forum() { OpenAddress(config::kMakerHomeUrl); }

void HelpFile() {
    const QString page = helplib::FindInstructions(
        helplib::InstructionCandidates(QString::fromStdString(config::GetProgramFolder())));
    if (!page.isEmpty()) {
        QDesktopServices::openUrl(QUrl::fromLocalFile(page));
    }
}

void BugReport(const char* tag, std::uint64_t window) {
    helplib::BugReportDialog dialog(QString::fromUtf8(tag != nullptr ? tag : ""), window,
                                    helplib::DefaultReportFolder(), QApplication::activeWindow());
    dialog.ApplyWindowClass();
    dialog.exec();
}
}
