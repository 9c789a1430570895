#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/BestHold.h"
#include "engine/ExpectedReturn.h"

namespace engine {

/// How often each final category comes up under one strategy, over every deal and every draw,
/// each deal equally likely and each draw of a deal equally likely; and the return that gives.
struct StrategyOutcome {
    std::array<double, kHandCategoryCount> frequency{};  ///< sums to 1
    double expectedReturn = 0;                           ///< per unit bet
};

/// The fifteen rules against the best play, over every deal of a deck.
struct DealAnalysis {
    std::uint64_t deals = 0;
    StrategyOutcome rules;
    StrategyOutcome best;
};

/// Counts, for any five cards of a deck and any hold of them, how the draws from the rest of
/// the deck end, by category, without enumerating the draws.
///
/// For every set S of at most four cards it keeps how the five-card hands that contain S end
/// (a table of a few megabytes for the 54-card deck). The draws of a hold K of the dealt cards
/// D are the hands H with H and D sharing exactly K; by inclusion and exclusion their count
/// is the sum, over the sets S between K and D, of (-1)^(|S| - |K|) times the count of the
/// hands that contain S. The 32 holds of a deal take one look-up per subset of D and one
/// transform over the subsets.
class DrawTable {
public:
    /// `deck`: distinct card codes, at least five; the hands are categorised with
    /// `lowestPayingPair`.
    DrawTable(std::vector<DeckCard> deck, int lowestPayingPair);
    ~DrawTable();
    DrawTable(const DrawTable&) = delete;
    DrawTable& operator=(const DrawTable&) = delete;

    const std::vector<DeckCard>& Deck() const { return deck_; }

    /// The draw tallies of all 32 holds of the deal, indexed by hold mask. `dealt` gives
    /// positions in the deck (0-based), in table order.
    std::array<DrawTally, kHoldCount> HoldTallies(const std::array<int, 5>& dealt) const;

private:
    std::size_t IndexOf(const int* sortedPositions, int count) const;

    std::vector<DeckCard> deck_;
    int lowestPayingPair_;
    /// binomial_[n][k] for n up to the deck's size and k up to 5.
    std::vector<std::array<std::uint64_t, 6>> binomial_;
    /// tallies_[k]: for each k-set of deck positions (combinatorial number system), how the
    /// hands that contain it end.
    std::array<std::vector<DrawTally>, 5> tallies_;
};

/// The expected return of each hold from its draw tally (TallyReturn), indexed by mask.
HoldReturns TallyReturns(const std::array<DrawTally, kHoldCount>& tallies, const PayTable& table);

/// Every deal of five cards from `deck` (all of them, each once), played by the fifteen rules
/// and by the best hold (ChooseBestHold), with the draws counted exactly. The rules see each
/// deal's cards in deck order. `threads` workers share the deals (at least one).
/// `progress`, when given, is called now and then with the share done (0..1) from one of them.
/// `stop`, when given and set, ends the work early (within a few milliseconds): the result
/// then covers only part of the deals and is to be thrown away.
DealAnalysis AnalyseDeals(const std::vector<DeckCard>& deck, const PayTable& table,
                          unsigned threads, const std::function<void(double)>& progress = nullptr,
                          const std::atomic<bool>* stop = nullptr);

/// The game's deck: 52 natural cards and two wild cards.
std::vector<DeckCard> FullDeck();

}  // namespace engine
