// What a player types in the calibration dialog, parsed strictly into the truth of a capture.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>

#include "app/CalibrationSession.h"

namespace {

using screen::ScreenKind;

struct Typed {
    const char* name;
    ScreenKind kind;
    const char* phase;
    const char* tokens;
    const char* bet;
    const char* cards;
    std::optional<platform::Point> corner;
    const char* expected;  // the truth, described; or the error
};

app::TypedValues ValuesOf(const Typed& typed) {
    app::TypedValues values;
    values.kind = typed.kind;
    values.phase = typed.phase;
    values.tokens = typed.tokens;
    values.bet = typed.bet;
    values.cards = typed.cards;
    values.corner = typed.corner;
    return values;
}

std::string Describe(const screen::CaptureTruth& truth) {
    std::string text = "kind=" + std::to_string(static_cast<int>(truth.kind)) +
                       " phase=" + truth.phase + " tokens=" + std::to_string(truth.tokens) +
                       " bet=" + std::to_string(truth.bet) + " cards=";
    for (const screen::CaptureTruth::Card& card : truth.cards) {
        text += card.wild ? (card.wildW ? "W" : "w")
                          : std::to_string(card.rank) + std::string(1, card.suit);
        text += card.held ? "* " : " ";
    }
    text += truth.looksGiven ? "looks given" : "looks from the picture";
    return text;
}

const Typed kAccepted[] = {
    {"draw", ScreenKind::Table, "draw", "1010", "1", "QC 10D 6H QS 7H", std::nullopt,
     "kind=3 phase=draw tokens=1010 bet=1 cards=12C 10D 6H 12S 7H looks from the picture"},
    {"case-ten-held-wild", ScreenKind::Table, "bet", "0", "3", " qc td* 6h w* 7H ", std::nullopt,
     "kind=3 phase=bet tokens=0 bet=3 cards=12C 10D* 6H W* 7H looks from the picture"},
    {"pick-spaces", ScreenKind::Table, "pick", " 12345678 ", "", "", std::nullopt,
     "kind=3 phase=pick tokens=12345678 bet=0 cards=looks from the picture"},
    {"prompt-nothing-shown", ScreenKind::Table, "prompt", "", "", "", std::nullopt,
     "kind=3 phase=prompt tokens=-1 bet=0 cards=looks from the picture"},
    {"button", ScreenKind::ButtonScreen, "", "", "", "", platform::Point{192, 137},
     "kind=1 phase= tokens=-1 bet=0 cards=looks from the picture"},
};

const Typed kRefused[] = {
    {"four-cards", ScreenKind::Table, "draw", "1", "1", "QC 10D 6H QS", std::nullopt,
     "cards: 4 cards, the table shows 5"},
    {"six-cards", ScreenKind::Table, "draw", "1", "1", "QC 10D 6H QS 7H 8H", std::nullopt,
     "cards: 6 cards, the table shows 5"},
    {"rank-one", ScreenKind::Table, "draw", "1", "1", "1C 10D 6H QS 7H", std::nullopt,
     "cards: card 1 \"1C\": the rank is 2 to 10 (or T), J, Q, K or A"},
    {"rank-eleven", ScreenKind::Table, "draw", "1", "1", "QC 11D 6H QS 7H", std::nullopt,
     "cards: card 2 \"11D\": the rank is"},
    {"suit", ScreenKind::Table, "draw", "1", "1", "QC 10D 6X QS 7H", std::nullopt,
     "cards: card 3 \"6X\": the suit is C, S, H or D"},
    {"no-suit", ScreenKind::Table, "draw", "1", "1", "QC 10D 6H Q 7H", std::nullopt,
     "cards: card 4 \"Q\": a rank and a suit, or W"},
    {"held-twice", ScreenKind::Table, "draw", "1", "1", "QC 10D 6H QS 7H**", std::nullopt,
     "cards: card 5 \"7H**\""},
    {"pick-cards", ScreenKind::Table, "pick", "1", "1", "QC 10D 6H QS 7H", std::nullopt,
     "cards: the pick board shows no cards"},
    {"tokens-letter", ScreenKind::Table, "bet", "12a4", "1", "", std::nullopt,
     "tokens: not a number"},
    {"tokens-comma", ScreenKind::Table, "bet", "1,234", "1", "", std::nullopt,
     "tokens: not a number"},
    {"tokens-negative", ScreenKind::Table, "bet", "-5", "1", "", std::nullopt,
     "tokens: not a number"},
    {"tokens-leading-zero", ScreenKind::Table, "bet", "0123", "1", "", std::nullopt,
     "tokens: the count is shown without leading zeros"},
    {"tokens-nine-digits", ScreenKind::Table, "bet", "123456789", "1", "", std::nullopt,
     "tokens: more than 8 digits"},
    {"bet-four", ScreenKind::Table, "bet", "1", "4", "", std::nullopt, "bet: 1, 2 or 3"},
    {"bet-twelve", ScreenKind::Table, "bet", "1", "12", "", std::nullopt, "bet: 1, 2 or 3"},
    {"bet-zero", ScreenKind::Table, "bet", "1", "0", "", std::nullopt, "bet: 1, 2 or 3"},
    {"phase", ScreenKind::Table, "deal", "1", "1", "", std::nullopt,
     "phase: bet, draw, pick or prompt"},
    {"phase-case", ScreenKind::Table, "Draw", "1", "1", "", std::nullopt,
     "phase: bet, draw, pick or prompt"},
    {"table-click", ScreenKind::Table, "bet", "1", "1", "", platform::Point{5, 5},
     "corner: only the button screen is clicked"},
    {"button-no-click", ScreenKind::ButtonScreen, "", "", "", "", std::nullopt,
     "corner: click the top-left corner of the button screen's box"},
    {"button-tokens", ScreenKind::ButtonScreen, "", "100", "", "", platform::Point{5, 5},
     "tokens: the button screen shows none"},
    {"button-phase", ScreenKind::ButtonScreen, "bet", "", "", "", platform::Point{5, 5},
     "phase: the button screen shows none"},
    {"no-screen", ScreenKind::None, "bet", "1", "1", "", std::nullopt,
     "screen: the table or the button screen"},
};

void PrintTo(const Typed& typed, std::ostream* out) { *out << typed.name; }

std::string NameOf(const testing::TestParamInfo<Typed>& info) {
    std::string name = info.param.name;
    std::replace(name.begin(), name.end(), '-', '_');
    return name;
}

class AcceptedTypedTest : public testing::TestWithParam<Typed> {};

TEST_P(AcceptedTypedTest, GivesTheTruthWithLooksLeftToThePicture) {
    screen::CaptureTruth truth;
    std::string error;
    ASSERT_TRUE(app::TruthFromTyped(ValuesOf(GetParam()), truth, error)) << error;
    EXPECT_EQ(Describe(truth), GetParam().expected);
    EXPECT_FALSE(truth.anchor.has_value());  // found from the picture, never typed
}

INSTANTIATE_TEST_SUITE_P(Typed, AcceptedTypedTest, testing::ValuesIn(kAccepted), NameOf);

class RefusedTypedTest : public testing::TestWithParam<Typed> {};

TEST_P(RefusedTypedTest, NamesTheFieldAndLeavesTheTruthAlone) {
    screen::CaptureTruth truth;
    truth.phase = "untouched";
    std::string error;
    EXPECT_FALSE(app::TruthFromTyped(ValuesOf(GetParam()), truth, error));
    EXPECT_EQ(error.rfind(GetParam().expected, 0), 0u) << error;
    EXPECT_EQ(truth.phase, "untouched");
}

INSTANTIATE_TEST_SUITE_P(Typed, RefusedTypedTest, testing::ValuesIn(kRefused), NameOf);

}  // namespace
