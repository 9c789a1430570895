#include "app/CalibrationSession.h"

#include <algorithm>
#include <cctype>
#include <set>
#include <sstream>

#include "app/ReadBack.h"
#include "platform/PictureDesktop.h"
#include "recog/GlyphSignature.h"
#include "recog/GlyphTables.h"
#include "screen/GameScreen.h"
#include "image/WindowCapture.h"

namespace app {

namespace {

using screen::CaptureTruth;
using screen::ScreenKind;

constexpr platform::WindowId kGameWindow = 0x47414d45;
constexpr std::size_t kMaxTokenDigits = 8;
constexpr std::size_t kCardsShown = 5;

/// The reader's notation of a rank (2-14): "10" for ten.
std::string RankNotation(int rank) {
    constexpr const char* kRanks[] = {"2", "3",  "4", "5", "6", "7", "8",
                                      "9", "10", "J", "Q", "K", "A"};
    return rank >= 2 && rank <= 14 ? kRanks[rank - 2] : "?";
}

std::string Trimmed(const std::string& text) {
    const auto first = std::find_if_not(text.begin(), text.end(),
                                        [](unsigned char c) { return std::isspace(c) != 0; });
    const auto last = std::find_if_not(text.rbegin(), text.rend(), [](unsigned char c) {
                          return std::isspace(c) != 0;
                      }).base();
    return first < last ? std::string(first, last) : std::string();
}

std::string Upper(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return text;
}

bool AllDigits(const std::string& text) {
    return !text.empty() && std::all_of(text.begin(), text.end(),
                                        [](unsigned char c) { return std::isdigit(c) != 0; });
}

/// One card as typed: "QC", "10d", "TD", "W", with "*" last when it is shown held.
bool ParseCard(const std::string& typed, CaptureTruth::Card& card, std::string& error) {
    std::string text = Upper(typed);
    if (!text.empty() && text.back() == '*') {
        card.held = true;
        text.pop_back();
    }
    if (text == "W") {
        card.wild = true;
        card.wildW = true;
        return true;
    }
    if (text.size() < 2) {
        error = "\"" + typed + "\": a rank and a suit, or W";
        return false;
    }
    const std::string rank = text.substr(0, text.size() - 1);
    const char suit = text.back();
    if (rank == "10" || rank == "T") {
        card.rank = 10;
    } else if (rank.size() == 1 && rank[0] >= '2' && rank[0] <= '9') {
        card.rank = rank[0] - '0';
    } else if (rank == "J" || rank == "Q" || rank == "K" || rank == "A") {
        card.rank = static_cast<int>(std::string("JQKA").find(rank[0])) + 11;
    } else {
        error = "\"" + typed + "\": the rank is 2 to 10 (or T), J, Q, K or A";
        return false;
    }
    if (std::string("CSHD").find(suit) == std::string::npos) {
        error = "\"" + typed + "\": the suit is C, S, H or D";
        return false;
    }
    card.suit = suit;
    return true;
}

/// The cards as the reader writes them, from the truth typed.
std::string CardsNotation(const std::vector<CaptureTruth::Card>& cards) {
    std::string text;
    for (const CaptureTruth::Card& card : cards) {
        std::string token = card.wild ? "??w" : RankNotation(card.rank) + card.suit;
        if (card.held) {
            token += '*';
        }
        text += (text.empty() ? "" : " ") + token;
    }
    return text;
}

/// The game state string the reader gives for each kind of capture the dialog asks for.
std::string ExpectedState(const CaptureTruth& truth) {
    if (truth.kind == ScreenKind::ButtonScreen) return ".............X.........";
    if (truth.phase == "bet") return "...............XX.XX...";
    if (truth.phase == "draw") return ".................X.....";
    if (truth.phase == "prompt") return "..............X........";
    return ".....................X.";  // pick
}

/// A reading of the screen kind and state string in the player's words.
std::string KindName(int kind) {
    if (kind == static_cast<int>(ScreenKind::Table)) return "the table";
    if (kind == static_cast<int>(ScreenKind::ButtonScreen)) return "the button screen";
    return "nothing";
}

std::string PhaseName(const std::string& state) {
    if (state == ".............X.........") return "the button";
    if (state == "...............XX.XX...") return "bet";
    if (state == ".................X.....") return "draw";
    if (state == "..............X........") return "prompt";
    if (state == ".....................X.") return "pick";
    if (state == ".......................") return "nothing";
    return state;
}

const char* TemplateName(int id) {
    struct Named {
        int id;
        const char* name;
    };
    constexpr Named kNames[] = {
        {screen::kTableCorner, "the table's corner"},
        {screen::kBetPerLineStrip, "the bet-per-line button"},
        {screen::kBetMaxStrip, "the bet-max button"},
        {screen::kDrawLabel, "the draw button's label"},
        {screen::kDealLabel, "the deal button's label"},
        {screen::kDiamond, "the diamond on the first card face"},
        {screen::kHeart, "the heart on the first card face"},
        {screen::kClub, "the club on the first card face"},
        {screen::kSpade, "the spade on the first card face"},
        {screen::kHeldMarker, "the held marker"},
        {screen::kTableFrameCorner, "the table's frame corner"},
        {screen::kPromptEdge, "the prompt"},
        {screen::kPromptEdgePale, "the pale prompt"},
        {screen::kHeldMarkerPale, "the pale held marker"},
        {screen::kWildMarker, "the wild card's W"},
        {screen::kPickBanner, "the pick board's banner"},
        {screen::kPickTarget, "the pick board's hidden target"},
        {screen::kDiamond2, "the diamond on the second card face"},
        {screen::kHeart2, "the heart on the second card face"},
        {screen::kClub2, "the club on the second card face"},
        {screen::kSpade2, "the spade on the second card face"},
        {screen::kTableDisc, "the table's disc"},
        {screen::kButtonScreenCorner, "the button screen's corner"},
        {screen::kYellowButton, "the button screen's button"},
        {screen::kAnchorBar3, "the wide bar at the bet box"},
        {screen::kAnchorBar2, "the narrow bar at the bet box"},
        {screen::kAnchorBar1, "the short bar at the bet box"},
    };
    for (const Named& named : kNames) {
        if (named.id == id) {
            return named.name;
        }
    }
    return "a picture";
}

std::string LandmarkName(const std::string& look) {
    if (look == "157") return TemplateName(screen::kTableCorner);
    if (look == "175") return TemplateName(screen::kTableFrameCorner);
    if (look == "996") return TemplateName(screen::kAnchorBar3);
    if (look == "997") return TemplateName(screen::kAnchorBar2);
    if (look == "998") return TemplateName(screen::kAnchorBar1);
    return "none";
}

std::string Plural(int count, const std::string& one, const std::string& many) {
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

bool ValidPicture(const platform::Image24& picture) {
    return picture.width > 0 && picture.height > 0 && picture.stride >= 3 * picture.width &&
           picture.bits.size() >=
               static_cast<std::size_t>(picture.stride) * static_cast<std::size_t>(picture.height);
}

/// The number of shapes the built-in rank font has: a font of the game's kind draws some
/// ranks in more than one shape, and each must be seen once to be read.
std::size_t BuiltInRankShapes() {
    const auto section = recog::FindSection(recog::GlyphTable(), recog::kRankGlyphSet);
    return section ? section->records.size() : 0;
}

}  // namespace

bool TruthFromTyped(const TypedValues& typed, CaptureTruth& truth, std::string& error) {
    CaptureTruth parsed;
    parsed.looksGiven = false;
    parsed.kind = typed.kind;
    const std::string phase = Trimmed(typed.phase);
    const std::string tokens = Trimmed(typed.tokens);
    const std::string bet = Trimmed(typed.bet);
    const std::string cards = Trimmed(typed.cards);
    if (typed.kind == ScreenKind::ButtonScreen) {
        if (!typed.corner) {
            error = "corner: click the top-left corner of the button screen's box";
            return false;
        }
        if (!phase.empty() || !tokens.empty() || !bet.empty() || !cards.empty()) {
            error = std::string(!phase.empty()    ? "phase"
                                : !tokens.empty() ? "tokens"
                                : !bet.empty()    ? "bet"
                                                  : "cards") +
                    ": the button screen shows none";
            return false;
        }
        truth = parsed;
        return true;
    }
    if (typed.kind != ScreenKind::Table) {
        error = "screen: the table or the button screen";
        return false;
    }
    if (typed.corner) {
        error = "corner: only the button screen is clicked";
        return false;
    }
    if (phase != "bet" && phase != "draw" && phase != "pick" && phase != "prompt") {
        error = "phase: bet, draw, pick or prompt";
        return false;
    }
    parsed.phase = phase;
    if (!tokens.empty()) {
        if (!AllDigits(tokens)) {
            error = "tokens: not a number (digits only, as shown)";
            return false;
        }
        if (tokens.size() > kMaxTokenDigits) {
            error = "tokens: more than " + std::to_string(kMaxTokenDigits) + " digits";
            return false;
        }
        if (tokens.size() > 1 && tokens[0] == '0') {
            error = "tokens: the count is shown without leading zeros";
            return false;
        }
        parsed.tokens = std::stoll(tokens);
    }
    if (!bet.empty()) {
        if (bet.size() != 1 || bet[0] < '1' || bet[0] > '3') {
            error = "bet: 1, 2 or 3";
            return false;
        }
        parsed.bet = bet[0] - '0';
    }
    if (!cards.empty()) {
        if (phase == "pick") {
            error = "cards: the pick board shows no cards";
            return false;
        }
        std::istringstream words(cards);
        std::vector<std::string> tokensTyped;
        for (std::string word; words >> word;) {
            tokensTyped.push_back(word);
        }
        if (tokensTyped.size() != kCardsShown) {
            error = "cards: " + Plural(static_cast<int>(tokensTyped.size()), "card", "cards") +
                    ", the table shows " + std::to_string(kCardsShown);
            return false;
        }
        for (std::size_t k = 0; k < tokensTyped.size(); ++k) {
            CaptureTruth::Card card;
            std::string cardError;
            if (!ParseCard(tokensTyped[k], card, cardError)) {
                error = "cards: card " + std::to_string(k + 1) + " " + cardError;
                return false;
            }
            parsed.cards.push_back(card);
        }
    }
    truth = parsed;
    return true;
}

std::string CalibrationSession::CaptureName(std::size_t index) {
    return "capture " + std::to_string(index + 1);
}

bool CalibrationSession::Add(const platform::Image24& picture, const TypedValues& typed,
                             std::string& error) {
    const std::string name = CaptureName(captures_.size());
    Capture capture;
    if (!ValidPicture(picture)) {
        error = name + ": picture: empty";
        return false;
    }
    std::string typedError;
    if (!TruthFromTyped(typed, capture.truth, typedError)) {
        error = name + ": " + typedError;
        return false;
    }
    if (capture.truth.kind == ScreenKind::ButtonScreen) {
        screen::CxImage image;
        image.CreateFromBitmap(picture);
        capture.truth.anchor = screen::ButtonScreenAnchorNear(image, *typed.corner);
        if (!capture.truth.anchor) {
            error = name + ": corner: nothing is drawn near the click at " +
                    std::to_string(typed.corner->x) + "," + std::to_string(typed.corner->y);
            return false;
        }
    }
    // Taught to a copy of what the earlier captures taught: a refused capture leaves nothing
    // of itself behind, and the earlier ones are never taught again.
    screen::Calibrator taught = calibrator_;
    platform::PictureDesktop desktop;  // the capture is given, never taken
    screen::WindowCapture windowCapture(desktop);
    screen::CxImage image;
    image.CreateFromBitmap(picture);
    windowCapture.Assign(kGameWindow, std::move(image));
    if (!taught.AddCapture(name, windowCapture, kGameWindow, capture.truth, error)) {
        return false;
    }
    capture.picture = PackedPicture(picture);
    captures_.push_back(std::move(capture));
    before_.push_back(std::move(calibrator_));
    calibrator_ = std::move(taught);
    lastSummary_ = Summary(captures_.size() - 1);
    return true;
}

void CalibrationSession::RemoveLast() {
    if (captures_.empty()) {
        return;
    }
    captures_.pop_back();
    calibrator_ = std::move(before_.back());
    before_.pop_back();
    lastSummary_ = captures_.empty() ? std::string() : Summary(captures_.size() - 1);
}

std::size_t CalibrationSession::Count() const { return captures_.size(); }

std::size_t CalibrationSession::KeptPictureBytes() const {
    std::size_t bytes = 0;
    for (const Capture& capture : captures_) {
        bytes += capture.picture.PackedBytes();
    }
    return bytes;
}

std::vector<std::string> CalibrationSession::Missing() const {
    std::vector<std::string> missing;
    for (int id : calibrator_.MissingTemplates()) {
        missing.emplace_back(TemplateName(id));
    }
    struct Font {
        int setId;
        const char* name;
        const char* characters;
    };
    constexpr Font kFonts[] = {{screen::kTokenDigits, "token digits", "0123456789"},
                               {screen::kBetDigits, "bet digits", "123"},
                               {screen::kRankGlyphs, "card ranks", "23456789TJQKA"}};
    for (const Font& font : kFonts) {
        const std::vector<char> learnt = calibrator_.GlyphCharacters(font.setId);
        const std::set<char> seen(learnt.begin(), learnt.end());
        std::string lacking;
        for (const char* c = font.characters; *c != '\0'; ++c) {
            // A ten drawn as "1" and "0" is read from those two glyphs.
            const bool tenInTwo = *c == 'T' && seen.count('1') != 0 && seen.count('0') != 0;
            if (seen.count(*c) == 0 && !tenInTwo) {
                lacking += std::string(lacking.empty() ? "" : " ") +
                           (*c == 'T' ? "10" : std::string(1, *c));
            }
        }
        if (!lacking.empty()) {
            missing.push_back(std::string(font.name) + " " + lacking);
        }
    }
    const std::size_t shapes = calibrator_.GlyphCharacters(screen::kRankGlyphs).size();
    const std::size_t builtIn = BuiltInRankShapes();
    if (shapes < builtIn) {
        missing.push_back("card ranks: " + std::to_string(shapes) + " of " +
                          std::to_string(builtIn) + " shapes seen");
    }
    return missing;
}

std::string CalibrationSession::LastSummary() const { return lastSummary_; }

std::string CalibrationSession::Summary(std::size_t index) const {
    const std::string name = CaptureName(index);
    const Capture& capture = captures_.at(index);
    const platform::Point anchor = calibrator_.Anchors().at(name);
    const screen::CaptureFindings& found = calibrator_.Findings().at(name);
    std::string text = name + ": anchor " + std::to_string(anchor.x) + "," +
                       std::to_string(anchor.y) +
                       (found.anchorFromColours ? " found by its colours" : " from the click");
    if (capture.truth.kind == ScreenKind::Table) {
        text += found.anchorLook.empty() ? "; landmark: none fits what is drawn at the anchor"
                                         : "; landmark: " + LandmarkName(found.anchorLook);
        text += found.disc ? "; disc" : "; no disc";
        if (found.heldLook != 0) {
            text += found.heldLook == 1 ? "; held marker" : "; pale held marker";
        }
        if (found.promptLook != 0) {
            text += found.promptLook == 1 ? "; prompt" : "; pale prompt";
        }
        if (capture.truth.phase == "pick") {
            text += found.hiddenTargets == 0
                        ? "; no hidden targets found"
                        : "; " + Plural(found.hiddenTargets, "hidden target", "hidden targets");
        }
    }
    std::vector<std::string> learnt;
    for (int id : found.newTemplates) {
        learnt.emplace_back(TemplateName(id));
    }
    const auto glyphs = [&found](int setId) {
        const auto it = found.newGlyphs.find(setId);
        return it == found.newGlyphs.end() ? 0 : it->second;
    };
    if (const int count = glyphs(screen::kTokenDigits)) {
        learnt.push_back(Plural(count, "token digit", "token digits"));
    }
    if (const int count = glyphs(screen::kBetDigits)) {
        learnt.push_back(Plural(count, "bet digit", "bet digits"));
    }
    if (const int count = glyphs(screen::kRankGlyphs)) {
        learnt.push_back(Plural(count, "rank shape", "rank shapes"));
    }
    text += "; new: ";
    if (learnt.empty()) {
        text += "nothing";
    }
    for (std::size_t i = 0; i < learnt.size(); ++i) {
        text += (i ? ", " : "") + learnt[i];
    }
    return text;
}

std::vector<std::string> CalibrationSession::ReadBack(const screen::CalibrationSet& set) const {
    const screen::ScopedCalibration inForce(set);
    // A table whose only landmark is a bar keeps the kind a running reader already had: such
    // a capture is read after one of a table found by another landmark, as it would be live.
    const PackedPicture* primer = nullptr;
    for (std::size_t i = 0; i < captures_.size() && primer == nullptr; ++i) {
        const std::string& look = calibrator_.Findings().at(CaptureName(i)).anchorLook;
        if (captures_[i].truth.kind == ScreenKind::Table && (look == "157" || look == "175")) {
            primer = &captures_[i].picture;
        }
    }
    std::vector<std::string> lines;
    for (std::size_t i = 0; i < captures_.size(); ++i) {
        const std::string name = CaptureName(i);
        const CaptureTruth& truth = captures_[i].truth;
        const platform::Image24 picture = captures_[i].picture.Unpack();
        ReadResult result = ReadPictures({picture});
        const bool table = truth.kind == ScreenKind::Table;
        const std::string& look = calibrator_.Findings().at(name).anchorLook;
        if (result.kind == 0 && table && look.rfind("99", 0) == 0 && primer != nullptr) {
            result = ReadPictures({primer->Unpack(), picture});
        }
        const platform::Point anchor = calibrator_.Anchors().at(name);
        struct Field {
            const char* name;
            std::string read;
            std::string expected;
            const char* from = "typed";
        };
        std::vector<Field> fields = {
            {"screen", KindName(result.kind), KindName(static_cast<int>(truth.kind))},
            {"anchor", result.anchor, std::to_string(anchor.x) + "," + std::to_string(anchor.y),
             truth.anchor ? "from the click" : "found by its colours"},
            {table ? "phase" : "button", PhaseName(result.state), PhaseName(ExpectedState(truth)),
             table ? "typed" : "expected"},
        };
        if (truth.tokens >= 0) {
            fields.push_back(
                {"tokens", std::to_string(result.tokens), std::to_string(truth.tokens)});
        }
        // The bet is read outside the pick phase only.
        if (truth.bet > 0 && truth.phase != "pick") {
            fields.push_back({"bet", std::to_string(result.bet), std::to_string(truth.bet)});
        }
        if (!truth.cards.empty()) {
            fields.push_back({"cards", result.cards, CardsNotation(truth.cards)});
        }
        for (const Field& field : fields) {
            if (field.read != field.expected) {
                lines.push_back(name + ": " + field.name + ": read " + field.read + ", " +
                                field.from + " " + field.expected);
            }
        }
    }
    return lines;
}

bool CalibrationSession::Finish(screen::CalibrationSet& set,
                                std::vector<std::string>& disagreements) const {
    return Finish({}, set, disagreements);
}

bool CalibrationSession::Finish(const screen::CalibrationSet& base, screen::CalibrationSet& set,
                                std::vector<std::string>& disagreements) const {
    set = {};
    disagreements.clear();
    if (captures_.empty()) {
        disagreements.emplace_back("no captures yet");
        return false;
    }
    // The reader's own tolerances first; exact ones when two learnt glyphs are too alike.
    constexpr int kTolerances[][2] = {{2, 1}, {0, 0}};
    for (const auto& tolerance : kTolerances) {
        screen::CalibrationSet candidate =
            screen::MergeCalibration(base, calibrator_.Build(tolerance[0], tolerance[1]));
        disagreements = ReadBack(candidate);
        if (disagreements.empty()) {
            set = std::move(candidate);
            return true;
        }
    }
    return false;
}

}  // namespace app
