// zindle-tool analyse: what the fifteen rules and the best play return over every deal.
#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ostream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "Command.h"
#include "coach/PayTableSetting.h"
#include "engine/DealAnalysis.h"

namespace tool {

namespace {

void PrintUsage(std::ostream& out) {
    out << "usage: zindle-tool analyse [--settings FILE] [--threads N] [--simulate HANDS [--seed S]]\n"
           "  The exact return of the fifteen rules and of the best hold over all 3,162,510\n"
           "  deals of the 54-card deck, every draw counted, with how often each final hand\n"
           "  comes up under each. The pay table is the settings file's [PAYTABLE] (default:\n"
           "  the practice table's). --threads sets the workers (default: one per core).\n"
           "  --simulate also plays HANDS random hands with each strategy and prints their\n"
           "  mean return and its standard error beside the exact figure.\n";
}

constexpr const char* kCategoryNames[engine::kHandCategoryCount] = {
    "natural royal flush", "five of a kind", "wild royal flush", "straight flush",
    "four of a kind",      "full house",     "flush",            "straight",
    "three of a kind",     "two pair",       "high pair",        "nothing"};

std::string Format(const char* format, double value) {
    char text[48];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

bool ParseCount(const std::string& text, unsigned long long maximum, unsigned long long& value) {
    if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos ||
        text.size() > 19) {
        return false;
    }
    value = std::strtoull(text.c_str(), nullptr, 10);
    return value >= 1 && value <= maximum;
}

struct Simulated {
    double mean = 0;
    double standardError = 0;
};

/// Plays `hands` random hands: a deal, the strategy's hold, a random draw; the mean pay.
Simulated Simulate(const engine::DrawTable& draws, const engine::PayTable& table, bool best,
                   unsigned long long hands, std::uint64_t seed) {
    std::mt19937_64 random(seed);
    const int n = static_cast<int>(draws.Deck().size());
    std::vector<int> order(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) order[i] = i;
    double sum = 0;
    double squares = 0;
    for (unsigned long long hand = 0; hand < hands; ++hand) {
        // The first ten of a partial shuffle: five dealt, then up to five drawn.
        for (int i = 0; i < 10; ++i) {
            std::uniform_int_distribution<int> pick(i, n - 1);
            std::swap(order[i], order[pick(random)]);
        }
        std::array<int, 5> dealt{};
        engine::FiveCards codes{};
        for (int i = 0; i < 5; ++i) {
            dealt[i] = order[i];
            codes[i] = draws.Deck()[order[i]];
        }
        const engine::HoldMask rules = engine::RulesHold(engine::HandOf(codes));
        engine::HoldMask hold = rules;
        if (best) {
            hold = engine::ChooseBestHold(
                engine::TallyReturns(draws.HoldTallies(dealt), table), rules);
        }
        int next = 5;
        for (int i = 0; i < 5; ++i) {
            if (((hold >> i) & 1u) == 0) {
                codes[i] = draws.Deck()[order[next++]];
            }
        }
        const double pay =
            table.multipliers[static_cast<int>(engine::Categorise(codes, table.lowestPayingPair))];
        sum += pay;
        squares += pay * pay;
    }
    Simulated result;
    const double count = static_cast<double>(hands);
    result.mean = sum / count;
    const double variance = hands > 1 ? (squares - sum * sum / count) / (count - 1) : 0;
    result.standardError = std::sqrt(std::max(variance, 0.0) / count);
    return result;
}

}  // namespace

int RunAnalyse(CommandArgs args, std::ostream& out, std::ostream& err) {
    std::string settings;
    unsigned long long threads = std::max(1u, std::thread::hardware_concurrency());
    unsigned long long simulate = 0;
    unsigned long long seed = 20261213;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--help" || arg == "-h") {
            PrintUsage(out);
            return kExitOk;
        }
        const bool takesValue =
            arg == "--settings" || arg == "--threads" || arg == "--simulate" || arg == "--seed";
        if (!takesValue) {
            err << "zindle-tool analyse: unknown argument '" << arg << "'\n";
            return kExitBadInput;
        }
        if (i + 1 >= args.size()) {
            err << "zindle-tool analyse: " << arg << " needs a value\n";
            return kExitBadInput;
        }
        const std::string& value = args[++i];
        if (arg == "--settings") {
            settings = value;
        } else if (arg == "--threads" && !ParseCount(value, 64, threads)) {
            err << "zindle-tool analyse: --threads takes 1 to 64, not '" << value << "'\n";
            return kExitBadInput;
        } else if (arg == "--simulate" && !ParseCount(value, 1000000000000ULL, simulate)) {
            err << "zindle-tool analyse: --simulate takes a number of hands, not '" << value
                << "'\n";
            return kExitBadInput;
        } else if (arg == "--seed" && !ParseCount(value, ~0ULL, seed)) {
            err << "zindle-tool analyse: --seed takes a whole number, not '" << value << "'\n";
            return kExitBadInput;
        }
    }

    engine::PayTable table;
    if (!settings.empty()) {
        std::string problems;
        table = coach::LoadPayTable(settings, problems);
        if (!problems.empty()) {
            err << problems;
            if (problems.back() != '\n') {
                err << "\n";
            }
        }
    }

    const auto started = std::chrono::steady_clock::now();
    const engine::DealAnalysis analysis =
        engine::AnalyseDeals(engine::FullDeck(), table, static_cast<unsigned>(threads));
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();

    out << "Every deal of the 54-card deck (" << analysis.deals
        << "), every draw counted; the pay table " << (settings.empty() ? "by default" : "of " + settings)
        << ", pairs paying from rank " << table.lowestPayingPair << ".\n\n";
    out << "final hand             pays   fifteen rules      best hold\n";
    for (int c = 0; c < engine::kHandCategoryCount; ++c) {
        char line[128];
        std::snprintf(line, sizeof line, "%-20s %6d   %13.9f  %13.9f\n", kCategoryNames[c],
                      table.multipliers[c], analysis.rules.frequency[c],
                      analysis.best.frequency[c]);
        out << line;
    }
    out << "return per unit bet          " << Format("%13.9f", analysis.rules.expectedReturn)
        << "  " << Format("%13.9f", analysis.best.expectedReturn) << "\n";
    out << "return                       " << Format("%12.4f %%", analysis.rules.expectedReturn * 100)
        << "   " << Format("%11.4f %%", analysis.best.expectedReturn * 100) << "\n";
    out << "(" << Format("%.1f", seconds) << " s on " << threads << " thread"
        << (threads == 1 ? "" : "s") << ")\n";

    if (simulate > 0) {
        const engine::DrawTable draws(engine::FullDeck(), table.lowestPayingPair);
        out << "\nsimulated, " << simulate << " hands each (seed " << seed << "):\n";
        const struct {
            const char* name;
            bool best;
            double exact;
        } strategies[] = {{"fifteen rules", false, analysis.rules.expectedReturn},
                          {"best hold", true, analysis.best.expectedReturn}};
        for (const auto& strategy : strategies) {
            const Simulated result = Simulate(draws, table, strategy.best, simulate, seed);
            const double deviations =
                result.standardError > 0 ? (result.mean - strategy.exact) / result.standardError
                                         : 0;
            char line[160];
            std::snprintf(line, sizeof line,
                          "%-14s mean %.6f, standard error %.6f, exact %.6f: %+.2f standard "
                          "errors\n",
                          strategy.name, result.mean, result.standardError, strategy.exact,
                          deviations);
            out << line;
        }
    }
    return kExitOk;
}

}  // namespace tool
