// zindle-tool calibrate: learns the game's pictures and fonts from screenshots whose content a
// truth file beside each gives, checks that the result reads every screenshot back to its
// truth, and only then saves it as a calibration folder.
#include <ostream>
#include <string>
#include <vector>

#include "Command.h"
#include "JsonValue.h"
#include "app/ReadBack.h"
#include "config/FileIo.h"
#include "platform/PictureDesktop.h"
#include "screen/CalibrationFiles.h"
#include "screen/Calibrator.h"
#include "image/WindowCapture.h"

namespace tool {

namespace {

constexpr std::size_t kMaxCaptures = 12;
constexpr std::size_t kMaxTruthBytes = 4 * 1024 * 1024;
constexpr platform::WindowId kGameWindow = 0x47414d45;

constexpr const char* kUsage =
    "usage: zindle-tool calibrate OUTDIR SHOT TRUTH [SHOT TRUTH ...]   (at most 12 pairs)\n"
    "  Learns the game's pictures and fonts from screenshots of the game window (PNG or BMP)\n"
    "  and their truth files (JSON as practice/shoot writes them: \"state\" says what the\n"
    "  screenshot shows, \"reader\" what the reader must read from it). The anchor of a table\n"
    "  is found from the colours of the dark panel and the orange line; the truth's anchor\n"
    "  must agree. Before anything is saved the new calibration must read every screenshot\n"
    "  back to its truth exactly; otherwise it says which screenshot and field disagree and\n"
    "  saves nothing. What the screenshots teach is saved over what OUTDIR holds: pictures\n"
    "  and glyphs they do not teach stay, and the files as they were are kept in\n"
    "  OUTDIR/previous (zindle-tool calibration restore puts them back). The companion's\n"
    "  own folder is $XDG_DATA_HOME/runevault-zindle/calibration.\n";

bool Fail(std::ostream& err, const std::string& message) {
    err << "zindle-tool calibrate: " << message << "\n";
    return false;
}

bool IntOf(const JsonValue& value, long long low, long long high, long long& out) {
    if (!value.IsNumber() || value.AsNumber() < static_cast<double>(low) ||
        value.AsNumber() > static_cast<double>(high) ||
        value.AsNumber() != static_cast<double>(static_cast<long long>(value.AsNumber()))) {
        return false;
    }
    out = static_cast<long long>(value.AsNumber());
    return true;
}

int RankOf(const JsonValue& value) {
    long long rank = 0;
    if (IntOf(value, 2, 14, rank)) {
        return static_cast<int>(rank);
    }
    if (value.IsString()) {
        const std::string& text = value.AsString();
        if (text == "J") return 11;
        if (text == "Q") return 12;
        if (text == "K") return 13;
        if (text == "A") return 14;
        if (text == "10" || text == "T") return 10;
        if (text.size() == 1 && text[0] >= '2' && text[0] <= '9') return text[0] - '0';
    }
    return 0;
}

/// The truth of one screenshot from its file's "state" member; false with `error` naming the
/// field.
bool TruthFromJson(const JsonValue& state, screen::CaptureTruth& truth, std::string& error) {
    if (!state.IsObject()) {
        error = "state: missing";
        return false;
    }
    const std::string screenName = state["screen"].IsString() ? state["screen"].AsString() : "";
    if (screenName == "button") {
        truth.kind = screen::ScreenKind::ButtonScreen;
    } else if (screenName == "table") {
        truth.kind = screen::ScreenKind::Table;
    } else {
        error = "state.screen: must be \"table\" or \"button\"";
        return false;
    }
    const JsonValue& anchor = state["anchor"];
    long long ax = 0;
    long long ay = 0;
    if (anchor.IsArray() && anchor.Items().size() == 2 && IntOf(anchor.Items()[0], 0, 16384, ax) &&
        IntOf(anchor.Items()[1], 0, 16384, ay)) {
        truth.anchor = platform::Point{static_cast<int>(ax), static_cast<int>(ay)};
    } else if (!anchor.IsNull()) {
        error = "state.anchor: must be [x, y]";
        return false;
    }
    truth.buttonShown = !state["leaving"].IsBool() || !state["leaving"].AsBool();
    if (truth.kind == screen::ScreenKind::ButtonScreen) {
        return true;
    }
    truth.phase = state["phase"].IsString() ? state["phase"].AsString() : "bet";
    if (truth.phase != "bet" && truth.phase != "draw" && truth.phase != "pick" &&
        truth.phase != "prompt") {
        error = "state.phase: must be bet, draw, pick or prompt";
        return false;
    }
    long long number = 0;
    if (!IntOf(state["tokens"], 0, 99999999, number)) {
        error = "state.tokens: must be 0 to 99999999";
        return false;
    }
    truth.tokens = number;
    if (!IntOf(state["bet"], 1, 3, number)) {
        error = "state.bet: must be 1, 2 or 3";
        return false;
    }
    truth.bet = static_cast<int>(number);
    const JsonValue& looks = state["looks"];
    truth.anchorLook = looks["anchor"].IsString() ? looks["anchor"].AsString() : "157";
    truth.disc = looks["disc"].IsBool() && looks["disc"].AsBool();
    truth.heldLook = looks["held"].IsNumber() && looks["held"].AsNumber() == 2 ? 2 : 1;
    truth.promptLook = looks["prompt"].IsNumber() && looks["prompt"].AsNumber() == 2 ? 2 : 1;
    const JsonValue& picks = state["picks"];
    const bool board = truth.phase == "pick" || (truth.phase == "prompt" && picks.IsArray());
    if (picks.IsArray()) {
        if (picks.Items().size() != 16) {
            error = "state.picks: must hold 16 entries";
            return false;
        }
        for (const JsonValue& pick : picks.Items()) {
            truth.hiddenTargets.push_back(pick.IsNull() && truth.phase == "pick");
        }
    }
    const JsonValue& cards = state["cards"];
    if (board || cards.IsNull()) {
        return true;
    }
    if (!cards.IsArray() || cards.Items().size() != 5) {
        error = "state.cards: must be five cards";
        return false;
    }
    for (std::size_t k = 0; k < 5; ++k) {
        const JsonValue& c = cards.Items()[k];
        const std::string field = "state.cards[" + std::to_string(k) + "]";
        screen::CaptureTruth::Card card;
        card.back = c["back"].IsBool() && c["back"].AsBool();
        card.held = c["held"].IsBool() && c["held"].AsBool();
        card.style = c["style"].IsNumber() && c["style"].AsNumber() == 2 ? 2 : 1;
        const JsonValue& wild = c["wild"];
        card.wild = wild.IsString();
        card.wildW = wild.IsString() && wild.AsString() == "W";
        if (!card.back && !card.wild) {
            card.rank = RankOf(c["rank"]);
            const std::string suit = c["suit"].IsString() ? c["suit"].AsString() : "";
            if (card.rank == 0 || suit.size() != 1 ||
                std::string("CSHD").find(suit) == std::string::npos) {
                error = field + ": needs a rank 2-14 and a suit C, S, H or D";
                return false;
            }
            card.suit = suit[0];
        }
        truth.cards.push_back(card);
    }
    return true;
}

struct Capture {
    std::string name;
    platform::Image24 picture;
    JsonValue truthFile;
    screen::CaptureTruth truth;
};

/// The fields the reader must read from a capture, as the truth file's "reader" member has
/// them, in the read command's notation.
std::vector<std::pair<std::string, std::string>> ExpectedReading(const JsonValue& reader) {
    std::vector<std::pair<std::string, std::string>> expected;
    const auto number = [](const JsonValue& v) {
        return std::to_string(static_cast<long long>(v.AsNumber()));
    };
    if (reader["state"].IsString()) {
        expected.emplace_back("state", reader["state"].AsString());
    }
    if (reader["kind"].IsNumber()) {
        expected.emplace_back("kind", number(reader["kind"]));
    }
    const JsonValue& anchor = reader["anchor"];
    if (anchor.IsArray() && anchor.Items().size() == 2) {
        expected.emplace_back("anchor",
                              number(anchor.Items()[0]) + "," + number(anchor.Items()[1]));
    }
    if (reader["cards"].IsArray()) {
        std::string cards;
        for (const JsonValue& card : reader["cards"].Items()) {
            cards += (cards.empty() ? "" : " ") + (card.IsString() ? card.AsString() : "");
        }
        expected.emplace_back("cards", cards);
    }
    const std::string state = reader["state"].IsString() ? reader["state"].AsString() : "";
    // The bet is read outside a pick phase only.
    if (reader["kind"].IsNumber() && reader["kind"].AsNumber() == 3 && reader["bet"].IsNumber() &&
        state.size() > 21 && state[21] != 'X') {
        expected.emplace_back("bet", number(reader["bet"]));
    }
    if (reader["tokens"].IsNumber()) {
        expected.emplace_back("tokens", number(reader["tokens"]));
    }
    // The read command's pick quadrant is 1.
    const JsonValue& picks = reader["picks"]["1"];
    if (picks.IsArray()) {
        std::string text;
        for (const JsonValue& p : picks.Items()) {
            if (p.IsArray() && p.Items().size() == 2) {
                text +=
                    (text.empty() ? "" : " ") + number(p.Items()[0]) + "," + number(p.Items()[1]);
            }
        }
        expected.emplace_back("picks", text);
    }
    return expected;
}

std::string Field(const app::ReadResult& result, const std::string& key) {
    if (key == "state") return result.state;
    if (key == "kind") return std::to_string(result.kind);
    if (key == "anchor") return result.anchor;
    if (key == "cards") return result.cards;
    if (key == "bet") return std::to_string(result.bet);
    if (key == "tokens") return std::to_string(result.tokens);
    if (key == "picks") return result.picks;
    return "";
}

/// Reads every capture with the calibration in force; one line per field that disagrees.
std::vector<std::string> Disagreements(const std::vector<Capture>& captures,
                                       const screen::CalibrationSet& set) {
    const screen::ScopedCalibration inForce(set);
    // A table whose only landmark is a bar keeps the kind a running reader already had: such
    // a capture is read after one of a table found by another landmark, as it would be live.
    const platform::Image24* primer = nullptr;
    for (const Capture& capture : captures) {
        const std::string& look = capture.truth.anchorLook;
        if (capture.truth.kind == screen::ScreenKind::Table && (look == "157" || look == "175")) {
            primer = &capture.picture;
            break;
        }
    }
    std::vector<std::string> lines;
    for (const Capture& capture : captures) {
        const auto expected = ExpectedReading(capture.truthFile["reader"]);
        app::ReadResult result = app::ReadPictures({capture.picture});
        const bool barOnly = capture.truth.kind == screen::ScreenKind::Table &&
                             capture.truth.anchorLook.rfind("99", 0) == 0;
        if (result.kind == 0 && barOnly && primer != nullptr) {
            result = app::ReadPictures({*primer, capture.picture});
        }
        for (const auto& [key, value] : expected) {
            const std::string got = Field(result, key);
            if (got != value) {
                lines.push_back(capture.name + ": " + key + "=" + got + ", the truth says " +
                                value);
            }
        }
    }
    return lines;
}

}  // namespace

int RunCalibrate(CommandArgs args, std::ostream& out, std::ostream& err) {
    if (!args.empty() && (args[0] == "--help" || args[0] == "-h")) {
        out << kUsage;
        return kExitOk;
    }
    if (args.size() < 3 || args.size() % 2 == 0) {
        err << "zindle-tool calibrate: needs OUTDIR and pairs of SHOT TRUTH\n" << kUsage;
        return kExitBadInput;
    }
    if ((args.size() - 1) / 2 > kMaxCaptures) {
        err << "zindle-tool calibrate: at most " << kMaxCaptures << " screenshots\n";
        return kExitBadInput;
    }
    const std::string outDir = args[0];
    std::vector<Capture> captures;
    for (std::size_t i = 1; i + 1 < args.size(); i += 2) {
        Capture capture;
        capture.name = args[i];
        std::string error;
        if (!LoadPicture(args[i], capture.picture, error)) {
            Fail(err, error);
            return kExitBadInput;
        }
        const config::FileContents truthBytes = config::ReadWholeFile(args[i + 1], kMaxTruthBytes);
        if (truthBytes.status != config::FileContents::Status::Ok) {
            Fail(err, args[i + 1] + ": cannot be read (a regular file of at most 4 MiB)");
            return kExitBadInput;
        }
        if (!JsonValue::Parse(truthBytes.bytes, capture.truthFile, error) ||
            !TruthFromJson(capture.truthFile["state"], capture.truth, error)) {
            Fail(err, args[i + 1] + ": " + error);
            return kExitBadInput;
        }
        captures.push_back(std::move(capture));
    }

    platform::PictureDesktop desktop;  // the capture is given, never taken
    screen::Calibrator calibrator;
    for (const Capture& capture : captures) {
        screen::WindowCapture windowCapture(desktop);
        screen::CxImage image;
        image.CreateFromBitmap(capture.picture);
        windowCapture.Assign(kGameWindow, std::move(image));
        std::string error;
        if (!calibrator.AddCapture(capture.name, windowCapture, kGameWindow, capture.truth,
                                   error)) {
            Fail(err, error + "; nothing saved");
            return kExitFailure;
        }
        const platform::Point anchor = calibrator.Anchors().at(capture.name);
        out << "capture " << capture.name << ": anchor " << anchor.x << "," << anchor.y
            << (capture.truth.kind == screen::ScreenKind::Table ? " (found by its colours)"
                                                                : " (from the truth)")
            << "\n";
    }

    // What the folder holds already stays unless the screenshots teach it anew, so the
    // screenshots are read back with what will be in force after the save.
    screen::CalibrationSet base;
    const screen::CalibrationLoad earlier = screen::ReadCalibration(outDir, base);
    for (const std::string& problem : earlier.problems) {
        out << "not kept: " << problem << "\n";
    }
    // The reader's own tolerances first; exact ones when two learnt glyphs are too alike.
    constexpr int kTolerances[][2] = {{2, 1}, {0, 0}};
    std::vector<std::string> disagreements;
    for (const auto& tolerance : kTolerances) {
        const screen::CalibrationSet learnt = calibrator.Build(tolerance[0], tolerance[1]);
        const screen::CalibrationSet set = screen::MergeCalibration(base, learnt);
        disagreements = Disagreements(captures, set);
        if (!disagreements.empty()) {
            continue;
        }
        std::string error;
        if (!screen::SaveCalibration(outDir, set, error)) {
            Fail(err, error);
            return kExitFailure;
        }
        out << "saved " << learnt.templates.size() << " pictures and " << learnt.glyphSets.size()
            << " glyph sets (tolerances " << tolerance[0] << ", " << tolerance[1] << ") to "
            << outDir << "; in force there: " << set.templates.size() << " pictures, "
            << set.glyphSets.size() << " glyph sets\n";
        for (int id : calibrator.MissingTemplates()) {
            out << "not shown: template " << id << " (the folder's or the built-in one stays)\n";
        }
        for (const std::string& missing : calibrator.MissingGlyphs()) {
            out << "not shown: glyph " << missing << "\n";
        }
        return kExitOk;
    }
    for (const std::string& line : disagreements) {
        err << "zindle-tool calibrate: " << line << "\n";
    }
    err << "zindle-tool calibrate: the calibration does not read its own screenshots back; "
           "nothing saved\n";
    return kExitFailure;
}

}  // namespace tool
