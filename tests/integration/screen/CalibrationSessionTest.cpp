// The in-app calibration without its dialog: captures of the alt-art table with only what a
// player types, the looks worked out from the pictures, the read-back before anything is
// handed out, and the button screen's anchor from a click near its corner.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "Command.h"
#include "JsonValue.h"
#include "app/CalibrationSession.h"
#include "app/ReadBack.h"
#include "platform/sim/Pixels.h"
#include "platform/sim/SimDesktop.h"
#include "screen/CalibrationFiles.h"
#include "screen/Calibrator.h"
#include "image/Capture.h"
#include "image/WindowCapture.h"
#include "tests/common/TestPaths.h"

namespace {

namespace fs = std::filesystem;
using tool::JsonValue;

const fs::path kAlt = zindle::test::AltFixtureDir();
const char* const kShots[] = {"cal-1-button", "cal-2-pick",   "cal-3-bet",    "cal-4-draw",
                              "cal-5-draw",   "cal-6-prompt", "cal-7-prompt", "cal-8-bet",
                              "cal-9-draw",   "cal-10-draw",  "cal-11-draw"};
/// The button screen's box corner is drawn 11 pixels up and left of the anchor.
constexpr int kCornerFromAnchor = 11;
/// Any window but the desktop's: captures are read through the window capture.
constexpr platform::WindowId kGameWindow = 0x47414d45;

JsonValue ReadJson(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    JsonValue value;
    std::string error;
    EXPECT_TRUE(JsonValue::Parse(text, value, error)) << path << ": " << error;
    return value;
}

platform::Image24 LoadPng(const fs::path& path) {
    platform::Image24 picture;
    std::string error;
    EXPECT_TRUE(tool::LoadPicture(path.string(), picture, error)) << error;
    return picture;
}

std::string Number(const JsonValue& value) {
    return std::to_string(static_cast<long long>(value.AsNumber()));
}

platform::Point AnchorOf(const JsonValue& state) {
    return {static_cast<int>(state["anchor"].Items()[0].AsNumber()),
            static_cast<int>(state["anchor"].Items()[1].AsNumber())};
}

/// What a player looking at the screenshot types: what its truth file's "state" says is shown,
/// and for the button screen a click a few pixels off the box's corner.
app::TypedValues TypedFrom(const JsonValue& state) {
    app::TypedValues typed;
    if (state["screen"].AsString() == "button") {
        typed.kind = screen::ScreenKind::ButtonScreen;
        const platform::Point anchor = AnchorOf(state);
        typed.corner =
            platform::Point{anchor.x - kCornerFromAnchor + 3, anchor.y - kCornerFromAnchor - 2};
        return typed;
    }
    typed.kind = screen::ScreenKind::Table;
    typed.phase = state["phase"].AsString();
    typed.tokens = Number(state["tokens"]);
    typed.bet = Number(state["bet"]);
    if (state["cards"].IsArray()) {
        for (const JsonValue& card : state["cards"].Items()) {
            std::string text;
            if (card["wild"].IsString()) {
                text = "W";
            } else {
                const int rank = static_cast<int>(card["rank"].AsNumber());
                text = rank <= 10 ? std::to_string(rank) : std::string(1, "JQKA"[rank - 11]);
                text += card["suit"].AsString();
            }
            if (card["held"].IsBool() && card["held"].AsBool()) {
                text += '*';
            }
            typed.cards += (typed.cards.empty() ? "" : " ") + text;
        }
    }
    return typed;
}

struct Shot {
    std::string name;
    platform::Image24 picture;
    JsonValue truth;
    app::TypedValues typed;
};

const std::vector<Shot>& Shots() {
    static const std::vector<Shot> shots = [] {
        std::vector<Shot> loaded;
        for (const char* name : kShots) {
            Shot shot{name,
                      LoadPng(kAlt / (std::string(name) + ".png")),
                      ReadJson(kAlt / (std::string(name) + ".json")),
                      {}};
            shot.typed = TypedFrom(shot.truth["state"]);
            loaded.push_back(std::move(shot));
        }
        return loaded;
    }();
    return shots;
}

/// Every fixture state re-rendered in the alt art, read with `set` installed; one line per
/// field that differs from its ground truth.
std::vector<std::string> MisreadStates(const screen::CalibrationSet& set, int& frames) {
    const fs::path states = kAlt / "states";
    const platform::Image24 primer = LoadPng(states / "bet-157-tl.png");
    std::vector<std::string> misreads;
    screen::InstallCalibration(set);
    frames = 0;
    for (const auto& entry : fs::directory_iterator(states)) {
        const fs::path png = entry.path();
        if (png.extension() != ".png" || !fs::exists(fs::path(png).replace_extension(".json"))) {
            continue;
        }
        ++frames;
        const JsonValue truth = ReadJson(fs::path(png).replace_extension(".json"))["reader"];
        const platform::Image24 picture = LoadPng(png);
        app::ReadResult read = app::ReadPictures({picture});
        // A frame whose only landmark is a bar keeps the kind a running reader already had.
        if (read.kind == 0 && truth["kind"].AsNumber() != 0) {
            read = app::ReadPictures({primer, picture});
        }
        std::map<std::string, std::pair<std::string, std::string>> fields = {
            {"state", {read.state, truth["state"].AsString()}},
            {"kind", {std::to_string(read.kind), Number(truth["kind"])}},
            {"anchor",
             {read.anchor,
              Number(truth["anchor"].Items()[0]) + "," + Number(truth["anchor"].Items()[1])}},
        };
        if (truth["cards"].IsArray()) {
            std::string cards;
            for (const JsonValue& card : truth["cards"].Items()) {
                cards += (cards.empty() ? "" : " ") + card.AsString();
            }
            fields["cards"] = {read.cards, cards};
        }
        if (truth["kind"].AsNumber() == 3 && truth["bet"].IsNumber() &&
            truth["state"].AsString()[21] != 'X') {
            fields["bet"] = {std::to_string(read.bet), Number(truth["bet"])};
        }
        if (truth["tokens"].IsNumber()) {
            fields["tokens"] = {std::to_string(read.tokens), Number(truth["tokens"])};
        }
        if (truth["picks"]["1"].IsArray()) {
            std::string picks;
            for (const JsonValue& p : truth["picks"]["1"].Items()) {
                picks +=
                    (picks.empty() ? "" : " ") + Number(p.Items()[0]) + "," + Number(p.Items()[1]);
            }
            fields["picks"] = {read.picks, picks};
        }
        for (const auto& [key, values] : fields) {
            if (values.first != values.second) {
                misreads.push_back(png.filename().string() + ": " + key + "=" + values.first +
                                   ", the truth says " + values.second);
            }
        }
    }
    screen::ResetCalibration();
    return misreads;
}

std::string Lines(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) {
        text += line + "\n";
    }
    return text;
}

class CalibrationSessionTest : public testing::Test {
protected:
    void TearDown() override { screen::ResetCalibration(); }
};

TEST_F(CalibrationSessionTest, ElevenAltShotsWithTypedValuesReadEveryAltState) {
    app::CalibrationSession session;
    EXPECT_FALSE(session.Missing().empty());
    for (const Shot& shot : Shots()) {
        std::string error;
        ASSERT_TRUE(session.Add(shot.picture, shot.typed, error)) << shot.name << ": " << error;
    }
    EXPECT_EQ(session.Count(), 11u);
    // The captures are kept packed for the read-back: all eleven take less than one of them.
    EXPECT_LT(session.KeptPictureBytes(),
              static_cast<std::size_t>(Shots()[0].picture.stride) * Shots()[0].picture.height);
    EXPECT_EQ(Lines(session.Missing()), "");
    EXPECT_EQ(session.LastSummary().rfind("capture 11: anchor 550,540 found by its colours; "
                                          "landmark: the table's corner; disc",
                                          0),
              0u)
        << session.LastSummary();

    screen::CalibrationSet set;
    std::vector<std::string> disagreements;
    ASSERT_TRUE(session.Finish(set, disagreements)) << Lines(disagreements);
    EXPECT_TRUE(disagreements.empty());
    EXPECT_EQ(set.templates.size(), 27u);
    EXPECT_EQ(set.glyphSets.size(), 3u);
    // Finishing leaves the built-ins in force: the alt art is not found until the set is in.
    EXPECT_EQ(app::ReadPictures({Shots()[4].picture}).anchor, "0,0");

    int frames = 0;
    const std::vector<std::string> misreads = MisreadStates(set, frames);
    EXPECT_EQ(frames, 42);
    EXPECT_EQ(Lines(misreads), "");
}

// A full calibration saved, then one more capture saved from a fresh session: the folder puts
// every earlier picture and font in force still, and reads every alt-art state.
TEST_F(CalibrationSessionTest, OneMoreCaptureSavedLaterKeepsEveryEarlierPictureAndFont) {
    const fs::path folder = fs::temp_directory_path() /
                            ("zindle-session-" + std::to_string(::getpid())) / "calibration";
    fs::remove_all(folder.parent_path());
    const auto save = [&folder](const app::CalibrationSession& session) {
        screen::CalibrationSet saved;
        screen::ReadCalibration(folder, saved);
        screen::CalibrationSet set;
        std::vector<std::string> disagreements;
        std::string error;
        return session.Finish(saved, set, disagreements) &&
               screen::SaveCalibration(folder, set, error);
    };
    app::CalibrationSession full;
    std::string error;
    for (const Shot& shot : Shots()) {
        ASSERT_TRUE(full.Add(shot.picture, shot.typed, error)) << error;
    }
    ASSERT_TRUE(save(full));

    app::CalibrationSession late;
    ASSERT_TRUE(late.Add(Shots()[10].picture, Shots()[10].typed, error)) << error;
    EXPECT_FALSE(late.Missing().empty());
    ASSERT_TRUE(save(late));

    screen::CalibrationSet set;
    const screen::CalibrationLoad load = screen::ReadCalibration(folder, set);
    EXPECT_EQ(load.Summary(), "Calibration: 27 pictures, 3 fonts");
    int frames = 0;
    EXPECT_EQ(Lines(MisreadStates(set, frames)), "");
    EXPECT_EQ(frames, 42);
    fs::remove_all(folder.parent_path());
}

// The read-back installs the new pictures only while it reads: whatever was in force before
// (the user's folder, loaded at start-up) is in force again afterwards.
TEST_F(CalibrationSessionTest, FinishLeavesInForceWhatWasInForceBefore) {
    screen::CalibrationSet user;
    screen::CxImage corner = *screen::BuiltInTemplate(screen::kTableCorner);
    corner.SetPixel(0, 0, screen::MakeColour(1, 2, 3));
    user.templates.emplace(screen::kTableCorner, corner);
    screen::InstallCalibration(user);

    app::CalibrationSession session;
    std::string error;
    for (std::size_t i = 0; i < 3; ++i) {
        ASSERT_TRUE(session.Add(Shots()[i].picture, Shots()[i].typed, error)) << error;
    }
    screen::CalibrationSet set;
    std::vector<std::string> disagreements;
    session.Finish(set, disagreements);
    EXPECT_EQ(screen::LoadTemplate(screen::kTableCorner)->PixelColor(0, 0),
              corner.PixelColor(0, 0));
    EXPECT_EQ(screen::InstalledCalibration().templates.size(), 1u);
}

// The places the looks are worked out at are the reader's: a session on default-art frames
// with only typed values gives back the built-in pictures pixel for pixel.
TEST_F(CalibrationSessionTest, DefaultArtGivesBackTheBuiltInTemplates) {
    const fs::path dir = zindle::test::FixtureDir();
    app::CalibrationSession session;
    for (const char* name :
         {"bet-157-tl", "draw-1", "pick-one", "prompt1-cards", "prompt2-cards", "button-tl",
          "draw-wild-w", "bet-996-border-x", "bet-997-br", "bet-998-bl"}) {
        const app::TypedValues typed =
            TypedFrom(ReadJson(dir / (std::string(name) + ".json"))["state"]);
        std::string error;
        ASSERT_TRUE(session.Add(LoadPng(dir / (std::string(name) + ".png")), typed, error))
            << name << ": " << error;
    }
    screen::CalibrationSet set;
    std::vector<std::string> disagreements;
    ASSERT_TRUE(session.Finish(set, disagreements)) << Lines(disagreements);
    for (const auto& [id, cut] : set.templates) {
        const screen::CxImage* builtIn = screen::BuiltInTemplate(id);
        ASSERT_EQ(cut.Width(), builtIn->Width()) << id;
        ASSERT_EQ(cut.Height(), builtIn->Height()) << id;
        for (int y = 0; y < cut.Height(); ++y) {
            for (int x = 0; x < cut.Width(); ++x) {
                ASSERT_EQ(cut.PixelColor(x, y), builtIn->PixelColor(x, y))
                    << "template " << id << " at " << x << "," << y;
            }
        }
    }
    EXPECT_GE(set.templates.size(), 20u) << Lines(session.Missing());
}

// The button screen's first and the table's later captures report what they taught.
TEST_F(CalibrationSessionTest, SummariesSayWhereTheAnchorCameFromAndWhatWasLearnt) {
    app::CalibrationSession session;
    std::string error;
    ASSERT_TRUE(session.Add(Shots()[0].picture, Shots()[0].typed, error)) << error;
    EXPECT_EQ(session.LastSummary(),
              "capture 1: anchor 200,150 from the click; new: the button screen's corner, "
              "the button screen's button");
    ASSERT_TRUE(session.Add(Shots()[1].picture, Shots()[1].typed, error)) << error;
    EXPECT_NE(session.LastSummary().find("14 hidden targets"), std::string::npos)
        << session.LastSummary();
    EXPECT_NE(session.LastSummary().find("the pick board's hidden target"), std::string::npos);
    EXPECT_NE(session.LastSummary().find("8 token digits"), std::string::npos);
    const std::vector<std::string> missing = session.Missing();
    EXPECT_NE(std::find(missing.begin(), missing.end(), "the held marker"), missing.end());
    EXPECT_NE(std::find(missing.begin(), missing.end(), "bet digits 2 3"), missing.end())
        << Lines(missing);
    EXPECT_NE(std::find(missing.begin(), missing.end(), "card ranks: 0 of 42 shapes seen"),
              missing.end())
        << Lines(missing);
}

struct WrongValue {
    const char* name;
    int shot;           // index into kShots
    const char* field;  // "tokens", "bet" or "cards"
    const char* typed;  // what the player typed instead
    bool refusedByAdd;  // else the read-back refuses it
    const char* message;
};

const WrongValue kWrongValues[] = {
    // The 2 of clubs is drawn in the shape capture 4 showed as the 2 of diamonds.
    {"rank-changed", 10, "cards", "6C QS 10C 3C 2S", true,
     "capture 11: card 4 rank: glyph 1 of \"3\" is the glyph of '2' in capture 4: card 5 rank"},
    {"tokens-digit-off", 3, "tokens", "9001", true,
     "capture 4: tokens: glyph 4 of \"9001\" is the glyph of '0' in capture 4: tokens"},
    {"held-not-shown", 9, "cards", "QC* 10D 6H QS 7H", false,
     "capture 10: cards: read QC 10D 6H QS 7H, typed QC* 10D 6H QS 7H"},
    {"suit-changed", 2, "cards", "JC AD AH 8S 5S", false, "capture 3: cards: read"},
};

void PrintTo(const WrongValue& wrong, std::ostream* out) { *out << wrong.name; }

class WrongValueTest : public CalibrationSessionTest,
                       public testing::WithParamInterface<WrongValue> {};

TEST_P(WrongValueTest, NamesTheCaptureAndFieldAndHandsOutNothing) {
    const WrongValue& wrong = GetParam();
    app::CalibrationSession session;
    bool refused = false;
    for (std::size_t i = 0; i < Shots().size(); ++i) {
        app::TypedValues typed = Shots()[i].typed;
        if (static_cast<int>(i) == wrong.shot) {
            const std::string field = wrong.field;
            (field == "tokens" ? typed.tokens
             : field == "bet"  ? typed.bet
                               : typed.cards) = wrong.typed;
        }
        std::string error;
        const bool added = session.Add(Shots()[i].picture, typed, error);
        if (static_cast<int>(i) != wrong.shot || !wrong.refusedByAdd) {
            ASSERT_TRUE(added) << Shots()[i].name << ": " << error;
            continue;
        }
        ASSERT_FALSE(added);
        refused = true;
        EXPECT_NE(error.find(wrong.message), std::string::npos) << error;
        // Nothing of the refused capture stays: the right values are taken in its place.
        EXPECT_EQ(session.Count(), i);
        ASSERT_TRUE(session.Add(Shots()[i].picture, Shots()[i].typed, error)) << error;
    }
    screen::CalibrationSet set;
    std::vector<std::string> disagreements;
    if (wrong.refusedByAdd) {
        EXPECT_TRUE(refused);
        EXPECT_TRUE(session.Finish(set, disagreements)) << Lines(disagreements);
        return;
    }
    EXPECT_FALSE(session.Finish(set, disagreements));
    EXPECT_NE(Lines(disagreements).find(wrong.message), std::string::npos) << Lines(disagreements);
    EXPECT_TRUE(set.templates.empty());
    EXPECT_TRUE(set.glyphSets.empty());
}

INSTANTIATE_TEST_SUITE_P(Typed, WrongValueTest, testing::ValuesIn(kWrongValues),
                         [](const auto& info) {
                             std::string name = info.param.name;
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
                         });

TEST_F(CalibrationSessionTest, RemoveLastForgetsAWrongCaptureAndWhatItTaught) {
    app::CalibrationSession session;
    std::string error;
    for (std::size_t i = 0; i + 1 < Shots().size(); ++i) {
        ASSERT_TRUE(session.Add(Shots()[i].picture, Shots()[i].typed, error)) << error;
    }
    const std::vector<std::string> missingBefore = session.Missing();
    // The last draw typed as a bet: the deal and bet buttons are cut from the draw screen.
    app::TypedValues wrong = Shots().back().typed;
    wrong.phase = "bet";
    ASSERT_TRUE(session.Add(Shots().back().picture, wrong, error)) << error;
    screen::CalibrationSet set;
    std::vector<std::string> disagreements;
    EXPECT_FALSE(session.Finish(set, disagreements));
    EXPECT_NE(Lines(disagreements).find("capture 11: phase: read draw, typed bet"),
              std::string::npos)
        << Lines(disagreements);

    session.RemoveLast();
    EXPECT_EQ(session.Count(), 10u);
    EXPECT_EQ(session.Missing(), missingBefore);
    ASSERT_TRUE(session.Add(Shots().back().picture, Shots().back().typed, error)) << error;
    EXPECT_TRUE(session.Finish(set, disagreements)) << Lines(disagreements);
}

// Something at the anchor that fits no landmark's place (wider than the table's corner) is
// no landmark: the capture still teaches the rest, and its summary says so.
TEST_F(CalibrationSessionTest, APictureAtTheAnchorThatFitsNoLandmarkTeachesNone) {
    const Shot& bet = Shots()[2];  // the frame corner at 500,600
    platform::Image24 picture = bet.picture;
    const platform::Point anchor = AnchorOf(bet.truth["state"]);
    for (int dy = -3; dy <= 3; ++dy) {
        for (int dx = -9; dx <= 3; ++dx) {
            sim::SetPixel(picture, anchor.x + dx, anchor.y + dy, sim::Rgb{200, 40, 40});
        }
    }
    app::CalibrationSession session;
    std::string error;
    ASSERT_TRUE(session.Add(picture, bet.typed, error)) << error;
    EXPECT_NE(session.LastSummary().find("landmark: none fits what is drawn at the anchor"),
              std::string::npos)
        << session.LastSummary();
    const std::vector<std::string> missing = session.Missing();
    EXPECT_NE(std::find(missing.begin(), missing.end(), "the table's frame corner"), missing.end());
    EXPECT_EQ(std::find(missing.begin(), missing.end(), "the bet-max button"), missing.end());
}

// The looks a truth file gives are worked out from the pictures alone, the shots taken in
// their order (the first held marker, prompt and card face seen are the usual ones).
class InferredLooksTest : public testing::TestWithParam<int> {
protected:
    static void SetUpTestSuite() {
        calibrator_ = new screen::Calibrator;
        sim::SimDesktop desktop({1, 1});
        for (std::size_t i = 0; i < Shots().size(); ++i) {
            const Shot& shot = Shots()[i];
            screen::CaptureTruth truth;
            std::string error;
            ASSERT_TRUE(app::TruthFromTyped(shot.typed, truth, error)) << error;
            if (shot.typed.corner) {
                screen::CxImage image;
                image.CreateFromBitmap(shot.picture);
                truth.anchor = screen::ButtonScreenAnchorNear(image, *shot.typed.corner);
            }
            screen::WindowCapture capture(desktop);
            screen::CxImage image;
            image.CreateFromBitmap(shot.picture);
            capture.Assign(kGameWindow, std::move(image));
            ASSERT_TRUE(calibrator_->AddCapture(shot.name, capture, kGameWindow, truth, error))
                << error;
        }
    }
    static void TearDownTestSuite() {
        delete calibrator_;
        calibrator_ = nullptr;
    }
    static screen::Calibrator* calibrator_;
};
screen::Calibrator* InferredLooksTest::calibrator_ = nullptr;

TEST_P(InferredLooksTest, AreTheTruthFilesLooks) {
    ASSERT_NE(calibrator_, nullptr);
    const Shot& shot = Shots()[static_cast<std::size_t>(GetParam())];
    const JsonValue& state = shot.truth["state"];
    const screen::CaptureFindings& found = calibrator_->Findings().at(shot.name);
    EXPECT_EQ(calibrator_->Anchors().at(shot.name).x, AnchorOf(state).x);
    EXPECT_EQ(calibrator_->Anchors().at(shot.name).y, AnchorOf(state).y);
    if (state["screen"].AsString() == "button") {
        return;
    }
    const JsonValue& looks = state["looks"];
    EXPECT_EQ(found.anchorLook, looks["anchor"].AsString());
    EXPECT_EQ(found.disc, looks["disc"].AsBool());
    if (state["phase"].AsString() == "prompt") {
        EXPECT_EQ(found.promptLook, static_cast<int>(looks["prompt"].AsNumber()));
    }
    bool held = false;
    if (state["cards"].IsArray()) {
        const auto& cards = state["cards"].Items();
        ASSERT_EQ(found.styles.size(), cards.size());
        for (std::size_t k = 0; k < cards.size(); ++k) {
            held = held || (cards[k]["held"].IsBool() && cards[k]["held"].AsBool());
            const int style =
                cards[k]["wild"].IsString() ? 0 : static_cast<int>(cards[k]["style"].AsNumber());
            EXPECT_EQ(found.styles[k], style) << "card " << k + 1;
        }
    }
    EXPECT_EQ(found.heldLook, held ? static_cast<int>(looks["held"].AsNumber()) : 0);
    if (state["phase"].AsString() == "pick") {
        int hidden = 0;
        for (const JsonValue& pick : state["picks"].Items()) {
            hidden += pick.IsNull() ? 1 : 0;
        }
        EXPECT_EQ(found.hiddenTargets, hidden);
    }
}

INSTANTIATE_TEST_SUITE_P(AltShots, InferredLooksTest, testing::Range(0, 11), [](const auto& info) {
    std::string name = kShots[info.param];
    std::replace(name.begin(), name.end(), '-', '_');
    return name;
});

// The landmark, the disc and the hidden targets are worked out from each frame alone, in both
// art sets, also where the table runs off the window's edge.
class FrameLooksTest : public testing::TestWithParam<fs::path> {};

TEST_P(FrameLooksTest, AreTheTruthFilesLooks) {
    const JsonValue state = ReadJson(GetParam())["state"];
    screen::CaptureTruth truth;
    truth.kind = screen::ScreenKind::Table;
    truth.looksGiven = false;
    truth.phase = state["phase"].AsString();
    truth.anchor = AnchorOf(state);
    sim::SimDesktop desktop({1, 1});
    screen::WindowCapture capture(desktop);
    screen::CxImage image;
    image.CreateFromBitmap(LoadPng(fs::path(GetParam()).replace_extension(".png")));
    capture.Assign(kGameWindow, std::move(image));
    screen::Calibrator calibrator;
    std::string error;
    ASSERT_TRUE(calibrator.AddCapture("frame", capture, kGameWindow, truth, error)) << error;
    const screen::CaptureFindings& found = calibrator.Findings().at("frame");
    EXPECT_EQ(found.anchorLook, state["looks"]["anchor"].AsString());
    EXPECT_EQ(found.disc, state["looks"]["disc"].AsBool());
    if (truth.phase == "pick") {
        int hidden = 0;
        for (const JsonValue& pick : state["picks"].Items()) {
            hidden += pick.IsNull() ? 1 : 0;
        }
        EXPECT_EQ(found.hiddenTargets, hidden);
    }
}

/// The fixture frames of both art sets that show `screenName` ("table" or "button").
std::vector<fs::path> FixtureFrames(const std::string& screenName) {
    std::vector<fs::path> frames;
    for (const fs::path& dir : {fs::path(zindle::test::FixtureDir()), kAlt / "states"}) {
        for (const auto& entry : fs::directory_iterator(dir)) {
            fs::path png = entry.path();
            if (entry.path().extension() == ".json" && fs::exists(png.replace_extension(".png")) &&
                ReadJson(entry.path())["state"]["screen"].AsString() == screenName) {
                frames.push_back(entry.path());
            }
        }
    }
    std::sort(frames.begin(), frames.end());
    return frames;
}

std::string FrameName(const testing::TestParamInfo<fs::path>& info) {
    std::string name =
        info.param.parent_path().filename().string() + "_" + info.param.stem().string();
    std::replace(name.begin(), name.end(), '-', '_');
    return name;
}

INSTANTIATE_TEST_SUITE_P(BothArts, FrameLooksTest, testing::ValuesIn(FixtureFrames("table")),
                         FrameName);

// The button screen's anchor from a click a few pixels off its box's corner, in both art
// sets and wherever the box lies in the window.
class ButtonFrameClickTest : public testing::TestWithParam<fs::path> {};

TEST_P(ButtonFrameClickTest, FindsTheTruthAnchor) {
    const platform::Point anchor = AnchorOf(ReadJson(GetParam())["state"]);
    screen::CxImage image;
    image.CreateFromBitmap(LoadPng(fs::path(GetParam()).replace_extension(".png")));
    for (const platform::Point off : {platform::Point{3, -2}, platform::Point{-6, 5},
                                      platform::Point{-10, -10}, platform::Point{10, 10}}) {
        const auto found = screen::ButtonScreenAnchorNear(
            image, {anchor.x - kCornerFromAnchor + off.x, anchor.y - kCornerFromAnchor + off.y});
        ASSERT_TRUE(found.has_value()) << off.x << "," << off.y;
        EXPECT_EQ(found->x, anchor.x) << off.x << "," << off.y;
        EXPECT_EQ(found->y, anchor.y) << off.x << "," << off.y;
    }
}

INSTANTIATE_TEST_SUITE_P(BothArts, ButtonFrameClickTest, testing::ValuesIn(FixtureFrames("button")),
                         FrameName);

struct Click {
    const char* name;
    int dx;  // from the box's top-left corner
    int dy;
};

const Click kClicks[] = {{"on_it", 0, 0},          {"off_3_up_2", 3, -2},
                         {"up_left_10", -10, -10}, {"down_right_10", 10, 10},
                         {"up_right_10", 10, -10}, {"down_left_10", -10, 10},
                         {"left_7", -7, 1}};

void PrintTo(const Click& click, std::ostream* out) { *out << click.name; }

class ButtonScreenClickTest : public testing::TestWithParam<Click> {};

TEST_P(ButtonScreenClickTest, FindsTheAnchorOfTheBox) {
    const Click& click = GetParam();
    screen::CxImage image;
    image.CreateFromBitmap(Shots()[0].picture);
    const platform::Point anchor = AnchorOf(Shots()[0].truth["state"]);
    const auto found = screen::ButtonScreenAnchorNear(
        image, {anchor.x - kCornerFromAnchor + click.dx, anchor.y - kCornerFromAnchor + click.dy});
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ(found->x, anchor.x);
    EXPECT_EQ(found->y, anchor.y);
}

INSTANTIATE_TEST_SUITE_P(NearTheCorner, ButtonScreenClickTest, testing::ValuesIn(kClicks),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ButtonScreenAnchorNear, FindsNothingOnAPlainPictureOrOffIt) {
    screen::CxImage plain;
    plain.CreateFromBitmap(sim::MakeImage(640, 480, sim::Rgb{20, 24, 32}));
    EXPECT_FALSE(screen::ButtonScreenAnchorNear(plain, {189, 139}).has_value());
    screen::CxImage image;
    image.CreateFromBitmap(Shots()[0].picture);
    EXPECT_FALSE(screen::ButtonScreenAnchorNear(image, {60, 60}).has_value());
    EXPECT_FALSE(screen::ButtonScreenAnchorNear(image, {5000, 5000}).has_value());
}

}  // namespace
