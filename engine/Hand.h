#pragma once

#include <span>

#include "engine/Card.h"

namespace engine {

// Copying, comparing and querying hands. The queries are the building blocks of the hold
// strategy; they take the hand they look at (in the running program: the engine hand).

/// Empties `destination`, then appends a copy of every card of `source` in order.
void CopyHand(const Hand& source, Hand& destination);

/// Whether the hands differ in size, or at some position in rank, suit or held. Wild and the
/// click point are ignored, so a card that only moved on the screen is no change.
bool HandsDiffer(const Hand& a, const Hand& b);

/// Whether some card is held and has rank `rank`.
bool AnyHeldOfRank(const Hand& hand, int rank);

/// The number of cards of suit `suit` whose rank is at least `lowestRank`.
int CountSuitFrom(const Hand& hand, int lowestRank, int suit);

/// Whether some card has rank `rank` and suit `suit`.
bool HasCard(const Hand& hand, int rank, int suit);

/// Sorts in place, smallest first, by selection sort (first of equal smallest values wins).
void SortAscending(std::span<int> values);

/// The suit value (1..4) with at least `atLeast` cards, the lowest such suit if several
/// qualify; 0 if none does.
int SuitWithAtLeast(const Hand& hand, int atLeast);

/// The rank that occurs exactly `count` times: every card in table order is counted against
/// the hand and its rank remembered when the count matches; the last one remembered wins, so
/// a later group of unrecognised cards (rank 0) answers 0 (none) even if another group exists.
int GroupRank(const Hand& hand, int count);

/// GroupRank with the cards of rank `excludedRank` counting as 0.
int GroupRankExcluding(const Hand& hand, int count, int excludedRank);

/// GroupRank counting only cards of rank jack or higher.
int HighGroupRank(const Hand& hand, int count);

}  // namespace engine
