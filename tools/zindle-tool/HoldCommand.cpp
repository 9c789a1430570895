// zindle-tool hold: what the hold strategy does with a hand, click by click.
#include <cctype>
#include <cstddef>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

#include "Command.h"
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
    out << "usage: zindle-tool hold C1 C2 C3 C4 C5\n"
           "  Prints the 1-based positions the hold strategy clicks, in order, then 'draw'.\n"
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

}  // namespace

int RunHold(CommandArgs args, std::ostream& out, std::ostream& err) {
    for (const std::string& arg : args) {
        if (arg == "--help" || arg == "-h") {
            PrintUsage(out);
            return kExitOk;
        }
    }
    if (args.size() != kHandSize) {
        err << "zindle-tool hold: expected 5 cards, got " << args.size() << "\n";
        return kExitBadInput;
    }
    engine::Hand hand;
    for (std::size_t i = 0; i < args.size(); ++i) {
        std::optional<engine::card> parsed = ParseCard(args[i]);
        if (!parsed) {
            err << "zindle-tool hold: bad card '" << args[i] << "'\n";
            return kExitBadInput;
        }
        parsed->x = static_cast<int>(i) + 1;
        parsed->y = kCardY;
        hand.push_back(*parsed);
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
