#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <unistd.h>

#include "helplib/BugReportDialog.h"
#include "helplib/HelpPages.h"

namespace {

QString TempFolder(const char* name) {
    const QString folder =
        QDir::temp().filePath(QStringLiteral("zindle-help-%1-%2").arg(name).arg(getpid()));
    QDir(folder).removeRecursively();
    return folder;
}

TEST(BugReport, DialogSavesTheDescriptionWithoutScreenshotByDefault) {
    const QString folder = TempFolder("save");
    helplib::BugReportDialog dialog(QStringLiteral("hlpmenu"), 0, folder);
    EXPECT_EQ(dialog.windowTitle(), "Send Bug Report");
    EXPECT_FALSE(dialog.ScreenshotBox()->isChecked());
    EXPECT_FALSE(dialog.ScreenshotBox()->isEnabled());  // no game window to show
    dialog.Description()->setPlainText(QStringLiteral("The hint mark sat on the wrong card."));
    ASSERT_TRUE(dialog.SaveReport());
    QFile saved(dialog.SavedPath());
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(saved.readAll());
    EXPECT_TRUE(text.contains("The hint mark sat on the wrong card."));
    EXPECT_TRUE(text.contains("Runevault Zindle 3.0 - Vexa version"));
    EXPECT_TRUE(text.contains("hlpmenu"));
    EXPECT_TRUE(text.contains("Screenshot: none"));
    EXPECT_TRUE(text.contains("Options ("));
    EXPECT_TRUE(dialog.SavedPath().startsWith(folder));
    QDir(folder).removeRecursively();
}

TEST(BugReport, TwoReportsInOneSecondKeepBothFiles) {
    const QString folder = TempFolder("twice");
    const auto first = helplib::WriteReportFile(folder, QStringLiteral("stamp"), "one");
    const auto second = helplib::WriteReportFile(folder, QStringLiteral("stamp"), "two");
    ASSERT_TRUE(first && second);
    EXPECT_NE(*first, *second);
    QFile file(*first);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), "one");
    QDir(folder).removeRecursively();
}

TEST(BugReport, UnwritableFolderKeepsTheDialogOpenWithTheReason) {
    const QString base = TempFolder("blocked");
    QDir().mkpath(base);
    QFile blocker(base + "/file");
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    helplib::BugReportDialog dialog(QStringLiteral("hlpmenu"), 0, base + "/file/reports");
    EXPECT_FALSE(dialog.SaveReport());
    EXPECT_TRUE(dialog.StatusLabel()->text().contains("could not be saved"));
    QDir(base).removeRecursively();
}

TEST(HelpPages, FirstReadableCandidateWinsAndNoneGivesEmpty) {
    const QString folder = TempFolder("pages");
    QDir().mkpath(folder + "/docs");
    QFile page(folder + "/docs/instructions.html");
    ASSERT_TRUE(page.open(QIODevice::WriteOnly));
    page.close();
    const QStringList candidates = helplib::InstructionCandidates(folder);
    ASSERT_FALSE(candidates.isEmpty());
    EXPECT_EQ(helplib::FindInstructions(candidates),
              QFileInfo(folder + "/docs/instructions.html").canonicalFilePath());
    EXPECT_EQ(helplib::FindInstructions({folder + "/missing.html"}), QString());
    QDir(folder).removeRecursively();
}

}  // namespace
