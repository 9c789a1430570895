// zindle-tool hold: what the hold strategy does with a hand, click by click.
#include <algorithm>
#include <bit>
#include <cctype>
#include <cstddef>
#include <cstdio>
#include <numeric>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "Command.h"
#include "coach/PayTableSetting.h"
#include "engine/BestHold.h"
#include "engine/Card.h"
#include "engine/HoldStrategy.h"

namespace tool {
namespace {

constexpr std::size_t kHandSize = 5;
// Each answer holds one more card, so six answers always reach the draw; the limit only
// guards against a strategy that would repeat itself.
constexpr int kMaxClicks = 16;
// Cards sit at x = position (1..5); the Deal/Draw point is apart from all of them.
constexpr int kCardY = 1;
constexpr platform::Point kDealDrawPoint{0, 0};

void PrintUsage(std::ostream& out) {
    out << "usage: zindle-tool hold [--best [--all] [--settings FILE]] C1 C2 C3 C4 C5\n"
           "  Prints the 1-based positions the hold strategy clicks, in order, then 'draw'.\n"
           "  --best  the hold with the highest expected return for the default pay table\n"
           "          instead: its positions not yet held, left to right, then 'draw' (ties go\n"
           "          to the rules' hold, else to fewer cards; held cards stay held)\n"
           "  --settings FILE  with --best: the pay table of FILE's [PAYTABLE] section\n"
           "  --all   with --best: all 32 holds with their expected return per unit bet,\n"
           "          best first, the chosen one and the rules' one marked\n"
           "  A card is a rank (2-9, 10 or T, J, Q, K, A, ? = unrecognised) then a suit\n"
           "  (C, S, H, D, ? = unrecognised), case-insensitive, optionally followed by\n"
           "  '*' (already held) and/or 'w' (wild). Example: zindle-tool hold AH KH QH JH 9H\n";
}

std::optional<int> ParseRank(std::string_view token, std::size_t& used) {
    if (token.size() >= 2 && token.substr(0, 2) == "10") {
        used = 2;
        return 10;
    }
    if (token.empty()) {
        return std::nullopt;
    }
    used = 1;
    const char c = static_cast<char>(std::toupper(static_cast<unsigned char>(token[0])));
    if (c >= '2' && c <= '9') {
        return c - '0';
    }
    switch (c) {
        case 'T':
            return 10;
        case 'J':
            return engine::kJack;
        case 'Q':
            return engine::kQueen;
        case 'K':
            return engine::kKing;
        case 'A':
            return engine::kAce;
        case '?':
            return engine::kRankUnknown;
        default:
            return std::nullopt;
    }
}

std::optional<int> ParseSuit(char letter) {
    switch (std::toupper(static_cast<unsigned char>(letter))) {
        case 'C':
            return engine::kClubs;
        case 'S':
            return engine::kSpades;
        case 'H':
            return engine::kHearts;
        case 'D':
            return engine::kDiamonds;
        case '?':
            return engine::kSuitUnknown;
        default:
            return std::nullopt;
    }
}

/// One card token in the hold notation, or nothing if it is malformed.
std::optional<engine::card> ParseCard(std::string_view token) {
    std::size_t used = 0;
    const std::optional<int> rank = ParseRank(token, used);
    if (!rank || used >= token.size()) {
        return std::nullopt;
    }
    const std::optional<int> suit = ParseSuit(token[used]);
    if (!suit) {
        return std::nullopt;
    }
    engine::card result;
    result.rank = *rank;
    result.suit = *suit;
    for (char suffix : token.substr(used + 1)) {
        if (suffix == '*' && !result.held) {
            result.held = true;
        } else if ((suffix == 'w' || suffix == 'W') && !result.wild) {
            result.wild = true;
        } else {
            return std::nullopt;
        }
    }
    return result;
}

std::string Positions(engine::HoldMask hold) {
    std::string text;
    for (int i = 0; i < 5; ++i) {
        if ((hold >> i) & 1u) {
            text += (text.empty() ? "" : " ") + std::to_string(i + 1);
        }
    }
    return text.empty() ? "none" : text;
}

int PrintBestHold(const engine::Hand& hand, bool all, const engine::PayTable& table,
                  std::ostream& out, std::ostream& err) {
    const std::optional<engine::BestHoldChoice> choice = engine::EvaluateHolds(hand, table);
    if (!choice) {
        err << "zindle-tool hold: --best needs five known, different cards (at most two "
               "wild)\n";
        return kExitBadInput;
    }
    if (!all) {
        const engine::HoldMask toClick = choice->bestHold & ~engine::HeldMask(hand);
        std::string clicks;
        for (int i = 0; i < 5; ++i) {
            if ((toClick >> i) & 1u) {
                clicks += std::to_string(i + 1) + " ";
            }
        }
        out << clicks << "draw\n";
        return kExitOk;
    }
    // Best first; equal returns in the order the tie rule prefers them.
    std::vector<int> holds(engine::kHoldCount);
    std::iota(holds.begin(), holds.end(), 0);
    const auto rank = [&](int hold) {
        return std::make_tuple(-choice->returns.byHold[hold], hold != choice->bestHold,
                               hold != choice->rulesHold, std::popcount(unsigned(hold)), hold);
    };
    std::stable_sort(holds.begin(), holds.end(), [&](int a, int b) { return rank(a) < rank(b); });
    for (const int hold : holds) {
        char line[96];
        std::snprintf(line, sizeof(line), "%-10s %12.9f", Positions(hold).c_str(),
                      choice->returns.byHold[hold]);
        std::string marks;
        if (hold == choice->bestHold) {
            marks += " best";
        }
        if (hold == choice->rulesHold) {
            marks += " rules";
        }
        out << line << marks << "\n";
    }
    return kExitOk;
}

}  // namespace

int RunHold(CommandArgs args, std::ostream& out, std::ostream& err) {
    bool best = false;
    bool all = false;
    std::optional<std::string> settings;
    std::vector<std::string> cards;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--help" || arg == "-h") {
            PrintUsage(out);
            return kExitOk;
        }
        if (arg == "--settings") {
            if (i + 1 >= args.size()) {
                err << "zindle-tool hold: --settings needs a file\n";
                return kExitBadInput;
            }
            settings = args[++i];
        } else if (arg == "--best") {
            best = true;
        } else if (arg == "--all") {
            all = true;
        } else if (arg.size() > 2 && arg.rfind("--", 0) == 0) {
            err << "zindle-tool hold: unknown option '" << arg << "'\n";
            return kExitBadInput;
        } else {
            cards.push_back(arg);
        }
    }
    if (all && !best) {
        err << "zindle-tool hold: --all goes with --best\n";
        return kExitBadInput;
    }
    if (settings && !best) {
        err << "zindle-tool hold: --settings goes with --best\n";
        return kExitBadInput;
    }
    if (cards.size() != kHandSize) {
        err << "zindle-tool hold: expected 5 cards, got " << cards.size() << "\n";
        return kExitBadInput;
    }
    engine::Hand hand;
    for (std::size_t i = 0; i < cards.size(); ++i) {
        std::optional<engine::card> parsed = ParseCard(cards[i]);
        if (!parsed) {
            err << "zindle-tool hold: bad card '" << cards[i] << "'\n";
            return kExitBadInput;
        }
        parsed->x = static_cast<int>(i) + 1;
        parsed->y = kCardY;
        hand.push_back(*parsed);
    }

    if (best) {
        engine::PayTable table;
        if (settings) {
            std::string problems;
            table = coach::LoadPayTable(*settings, problems);
            if (!problems.empty()) {
                err << "zindle-tool hold: the pay table keeps its defaults for: " << problems;
            }
        }
        return PrintBestHold(hand, all, table, out, err);
    }

    // As in the game: each clicked card shows as held before the next decision.
    std::string clicks;
    for (int round = 0; round < kMaxClicks; ++round) {
        const platform::Point point = engine::NextHoldClick(hand, kDealDrawPoint);
        if (point == kDealDrawPoint) {
            out << clicks << "draw\n";
            return kExitOk;
        }
        engine::card& clicked = hand.at(static_cast<std::size_t>(point.x - 1));
        clicked.held = true;
        clicks += std::to_string(point.x) + " ";
    }
    err << "zindle-tool hold: the strategy did not reach the draw\n";
    return kExitFailure;
}

}  // namespace tool
