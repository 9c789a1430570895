#pragma once

#include <optional>

#include "engine/Card.h"
#include "engine/ExpectedReturn.h"

namespace engine {

/// The five cards of a hand as deck codes: wild cards take the codes 52 and 53 in table
/// order. Nullopt when the hand has not exactly five cards, a card is unread, a third wild
/// card shows, or the same card shows twice: a hand that cannot have been dealt.
std::optional<FiveCards> DeckCardsOf(const Hand& cards);

/// The hand the deck codes stand for, cards in table order, none held.
Hand HandOf(const FiveCards& cards);

/// The cards of a hand that show as held, as a mask.
HoldMask HeldMask(const Hand& cards);

/// The hold the fifteen rules end with for a hand, as a mask. Like the rules, it only ever
/// adds holds: cards that show as held stay held.
HoldMask RulesHold(const Hand& hand);

/// The hold with the highest expected return among those that keep every card of `kept`
/// (cards already held stay held: holds are only ever added). Holds whose returns are equal
/// to within rounding are a tie; a tie goes to `rulesHold` when it is among the best, else to
/// the hold of fewer cards, else to the lower mask.
HoldMask ChooseBestHold(const HoldReturns& returns, HoldMask rulesHold, HoldMask kept = 0);

/// Every hold of `hand` evaluated for `table`, and the best one chosen as ChooseBestHold
/// does, keeping the cards that show as held; nullopt for a hand that cannot have been dealt.
struct BestHoldChoice {
    HoldReturns returns;
    HoldMask rulesHold = 0;
    HoldMask bestHold = 0;
};
std::optional<BestHoldChoice> EvaluateHolds(const Hand& dealt, const PayTable& table);

}  // namespace engine
