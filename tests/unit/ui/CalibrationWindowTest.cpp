// The calibration dialog on Qt's offscreen platform over an in-memory desktop whose game
// window shows the practice table's alt-art calibration screenshots one after another, with
// the values a player would type for each.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "PngReader.h"
#include "app/ReadBack.h"
#include "app/qt/CCalibrationDlg.h"
#include "platform/sim/SimDesktop.h"
#include "tests/common/TestPaths.h"

namespace {

struct Shot {
    const char* file;
    const char* shows;
    const char* tokens;
    const char* bet;
    const char* cards;
    platform::Point anchor;  ///< the button screen's, for the corner click
};

// The order the dialog asks for (button screen, bet, draw with a held card, pick, prompt),
// then the others; the values as the screenshots show them.
const Shot kShots[] = {
    {"cal-1-button", "Button screen", "", "", "", {200, 150}},
    {"cal-3-bet", "Bet phase", "12345678", "2", "JC AD AH 8S 5C", {}},
    {"cal-4-draw", "Draw phase", "9000", "3", "4D KH* 6S KC 2D", {}},
    {"cal-2-pick", "Pick board", "12345678", "1", "", {}},
    {"cal-6-prompt", "Prompt", "4321", "2", "2S QC 9D 9H 3S", {}},
    {"cal-5-draw", "Draw phase", "9000", "1", "KH 5S* 4C 10D 9H", {}},
    {"cal-7-prompt", "Prompt", "5678", "3", "7C 7D 10H 3S QC", {}},
    {"cal-8-bet", "Bet phase", "1090", "1", "3D W 2S KH 3C", {}},
    {"cal-9-draw", "Draw phase", "1009", "1", "10C QD 7H 10D 10H", {}},
    {"cal-10-draw", "Draw phase", "1010", "1", "QC 10D 6H QS 7H", {}},
    {"cal-11-draw", "Draw phase", "1011", "1", "6C QS 10C 2C 2S", {}},
};

platform::Image24 LoadShot(const std::string& name) {
    gen::SpriteImage rgb;
    std::string error;
    const std::string path = zindle::test::AltFixtureDir() + "/" + name + ".png";
    EXPECT_TRUE(gen::ReadPng(path, rgb, error)) << error;
    return sim::ImageFromRgb(rgb.width, rgb.height, rgb.rgb);
}

class CalibrationWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder = std::filesystem::temp_directory_path() /
                 ("zindle-calibration-window-" + std::to_string(getpid())) / "calibration";
        std::filesystem::remove_all(folder.parent_path());
        sim::WindowSpec spec;
        spec.className = "Chromium";
        spec.title = "Runevault";
        spec.outer = {0, 0, 1024, 768};
        game = desktop.AddWindow(spec);
        dialog = std::make_unique<app::CCalibrationDlg>(app::CCalibrationDlg::Services{
            desktop,
            [this] { return game; },
            folder,
            [this](const screen::CalibrationLoad& load) { inForce.push_back(load.Summary()); },
            {},
            {}});
        dialog->show();
    }
    void TearDown() override {
        dialog.reset();
        screen::ResetCalibration();
        std::filesystem::remove_all(folder.parent_path());
    }

    template <typename T>
    T* Field(const char* name) {
        T* field = dialog->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(field, nullptr) << name;
        return field;
    }

    /// Shows the shot in the game window, types its values and presses Capture as a player
    /// would; for the button screen then clicks the picture `off` pixels from the box's
    /// corner. Returns the dialog's status once the capture is kept or refused.
    QString Capture(const Shot& shot, platform::Point off = {3, -2}) {
        desktop.SetContents(game, LoadShot(shot.file));
        QComboBox* shows = Field<QComboBox>("shows");
        shows->setCurrentIndex(shows->findText(QString::fromLatin1(shot.shows)));
        Field<QLineEdit>("tokens")->setText(QString::fromLatin1(shot.tokens));
        Field<QLineEdit>("bet")->setText(QString::fromLatin1(shot.bet));
        Field<QLineEdit>("cards")->setText(QString::fromLatin1(shot.cards));
        const std::size_t before = dialog->Session().Count();
        QTest::mouseClick(Field<QPushButton>("capture"), Qt::LeftButton);
        const auto state = [this] { return LayoutValue("state"); };
        // The capture is taken on the dialog's timer.
        EXPECT_TRUE(QTest::qWaitFor([&] { return state() != "capturing"; }, 5000));
        if (std::string(shot.shows) == "Button screen") {
            EXPECT_EQ(state(), "corner") << dialog->StatusText().toStdString();
            // "picture LEFT TOP WIDTH HEIGHT SCALE_PER_MILLE"
            const std::string picture = LayoutValue("picture");
            const double scale = std::stoi(picture.substr(picture.rfind(' ') + 1)) / 1000.0;
            dialog->ClickPictureAt(
                QPoint(static_cast<int>((shot.anchor.x - 11 + off.x) * scale + 0.5),
                       static_cast<int>((shot.anchor.y - 11 + off.y) * scale + 0.5)));
        }
        EXPECT_LE(dialog->Session().Count(), before + 1);
        return dialog->StatusText();
    }

    /// The rest of the layout line that starts with `key`.
    std::string LayoutValue(const std::string& key) const {
        const std::string layout = "\n" + dialog->Layout();
        const auto at = layout.find("\n" + key + " ");
        if (at == std::string::npos) {
            return {};
        }
        const auto from = at + key.size() + 2;
        return layout.substr(from, layout.find('\n', from) - from);
    }

    sim::SimDesktop desktop{{1280, 1024}};
    platform::WindowId game = platform::kNoWindow;
    std::filesystem::path folder;
    std::unique_ptr<app::CCalibrationDlg> dialog;
    std::vector<std::string> inForce;
};

TEST_F(CalibrationWindowTest, LearnsFromTheStatesItAsksForAndSavesWhatReadsBack) {
    for (std::size_t i = 0; i < std::size(kShots); ++i) {
        const QString status = Capture(kShots[i]);
        ASSERT_EQ(dialog->Session().Count(), i + 1)
            << kShots[i].file << ": " << status.toStdString();
        // The five states asked for come first; each kept one asks for the next.
        EXPECT_EQ(dialog->AskedStep(), static_cast<int>(std::min<std::size_t>(i + 1, 5)));
    }
    EXPECT_TRUE(dialog->Session().Missing().empty());
    ASSERT_TRUE(dialog->SaveCalibration()) << dialog->StatusText().toStdString();
    EXPECT_TRUE(std::filesystem::exists(folder / "glyphs.txt"));
    ASSERT_EQ(inForce.size(), 1u);
    EXPECT_NE(inForce[0].find("Calibration:"), std::string::npos) << inForce[0];
}

/// The regular files directly in `dir` with their bytes.
std::map<std::string, std::string> FolderBytes(const std::filesystem::path& dir) {
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        if (entry.is_regular_file()) {
            std::ifstream in(entry.path(), std::ios::binary);
            files[entry.path().filename().string()] = {std::istreambuf_iterator<char>(in),
                                                       std::istreambuf_iterator<char>()};
        }
    }
    return files;
}

// A full calibration, then one more capture saved from a fresh dialog: every earlier picture
// and font stays in force, and Restore brings the folder back byte for byte.
TEST_F(CalibrationWindowTest, ALateCaptureSavedInAFreshDialogKeepsTheEarlierCalibration) {
    for (const Shot& shot : kShots) {
        Capture(shot);
    }
    ASSERT_EQ(dialog->Session().Count(), std::size(kShots));
    ASSERT_TRUE(dialog->SaveCalibration()) << dialog->StatusText().toStdString();
    const std::map<std::string, std::string> full = FolderBytes(folder);
    ASSERT_EQ(full.size(), 28u);

    dialog = std::make_unique<app::CCalibrationDlg>(app::CCalibrationDlg::Services{
        desktop,
        [this] { return game; },
        folder,
        [this](const screen::CalibrationLoad& load) { inForce.push_back(load.Summary()); },
        {},
        {}});
    dialog->show();
    EXPECT_TRUE(Field<QPushButton>("restore")->isEnabled());
    Capture(kShots[10]);
    ASSERT_EQ(dialog->Session().Count(), 1u) << dialog->StatusText().toStdString();
    ASSERT_TRUE(dialog->SaveCalibration()) << dialog->StatusText().toStdString();
    EXPECT_EQ(inForce.back(), "Calibration: 27 pictures, 3 fonts");
    const std::map<std::string, std::string> after = FolderBytes(folder);
    EXPECT_EQ(after.size(), 28u);
    // What the folder puts in force reads every alt-art capture, the first one's too.
    screen::LoadCalibration(folder);
    EXPECT_EQ(app::ReadPictures({LoadShot("cal-5-draw")}).cards, "KH 5S* 4C 10D 9H");
    EXPECT_EQ(app::ReadPictures({LoadShot("cal-3-bet")}).tokens, 12345678);

    QTest::mouseClick(Field<QPushButton>("restore"), Qt::LeftButton);
    EXPECT_EQ(FolderBytes(folder), full) << dialog->StatusText().toStdString();
    EXPECT_NE(dialog->StatusText().indexOf(QStringLiteral("previous calibration is back")), -1)
        << dialog->StatusText().toStdString();
}

TEST_F(CalibrationWindowTest, AMistypedSuitSavesNothingAndNamesTheCaptureAndField) {
    // The first card of the draw phase is a diamond: typed as a heart, the heart's picture is
    // learnt from it, and the real hearts elsewhere no longer read as typed.
    for (const Shot& shot : kShots) {
        Shot typed = shot;
        if (std::string(shot.file) == "cal-4-draw") {
            typed.cards = "4H KH* 6S KC 2D";
        }
        Capture(typed);
    }
    ASSERT_EQ(dialog->Session().Count(), std::size(kShots));
    EXPECT_FALSE(dialog->SaveCalibration());
    const std::string status = dialog->StatusText().toStdString();
    EXPECT_NE(status.find("Nothing saved"), std::string::npos) << status;
    EXPECT_NE(status.find("cards"), std::string::npos) << status;
    EXPECT_FALSE(std::filesystem::exists(folder / "glyphs.txt"));
    EXPECT_TRUE(inForce.empty());
}

TEST_F(CalibrationWindowTest, ADigitTypedAgainstAnEarlierCaptureIsNotKept) {
    for (std::size_t i = 0; i < 8; ++i) {
        Capture(kShots[i]);
    }
    ASSERT_EQ(dialog->Session().Count(), 8u);
    Shot typed = kShots[8];
    typed.tokens = "1008";  // the game shows 1009; its 9 was learnt from 9000
    const std::string status = Capture(typed).toStdString();
    EXPECT_EQ(dialog->Session().Count(), 8u);
    EXPECT_NE(status.find("Not kept"), std::string::npos) << status;
    EXPECT_NE(status.find("tokens"), std::string::npos) << status;
    // Typed right, the same picture is kept.
    Capture(kShots[8]);
    EXPECT_EQ(dialog->Session().Count(), 9u) << dialog->StatusText().toStdString();
}

TEST_F(CalibrationWindowTest, RefusesWhatCannotBeTakenAndKeepsNothingOfIt) {
    // Values that cannot be a table's, a table with too few cards typed, the button screen
    // clicked far from its box: each refused with a message, nothing of it kept.
    const Shot bad[] = {
        {"cal-3-bet", "Bet phase", "12a45", "2", "JC AD AH 8S 5C", {}},
        {"cal-3-bet", "Bet phase", "12345678", "2", "JC AD AH 8S", {}},
    };
    for (const Shot& shot : bad) {
        const QString status = Capture(shot);
        EXPECT_EQ(dialog->Session().Count(), 0u) << status.toStdString();
        EXPECT_FALSE(status.isEmpty());
    }
    Capture(kShots[0], {300, 300});
    EXPECT_EQ(dialog->Session().Count(), 0u) << dialog->StatusText().toStdString();
    EXPECT_EQ(dialog->AskedStep(), 0);
    EXPECT_FALSE(dialog->SaveCalibration());
    EXPECT_FALSE(std::filesystem::exists(folder));
}

TEST_F(CalibrationWindowTest, UndoForgetsTheLastCapture) {
    Capture(kShots[0]);
    Capture(kShots[1]);
    ASSERT_EQ(dialog->Session().Count(), 2u);
    QTest::mouseClick(Field<QPushButton>("undo"), Qt::LeftButton);
    EXPECT_EQ(dialog->Session().Count(), 1u);
}

}  // namespace
