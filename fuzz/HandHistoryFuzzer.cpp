// Fuzzes the hand history's opening: any bytes where hands.db should be either open as a
// history (after being set aside as damaged, kept byte for byte) or give an error; every hand
// it yields can be summarised, printed and exported, and a new hand can be stored.
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>

#include "FuzzInput.h"
#include "coach/HandHistory.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const fuzz::ScratchFolder folder;
    for (const auto& entry : std::filesystem::directory_iterator(folder.Path())) {
        std::filesystem::remove_all(entry.path());
    }
    const std::filesystem::path file = folder.Write("hands.db", data, size);
    const std::string input(reinterpret_cast<const char*>(data), size);

    std::string notice;
    std::string error;
    const auto history = coach::HandHistory::Open(file, notice, error);
    if (!notice.empty()) {
        // Set aside, never lost.
        std::filesystem::path aside = file;
        aside += ".damaged-1";
        fuzz::Check(fuzz::ReadAll(aside) == input);
    }
    if (!history) {
        fuzz::Check(!error.empty());
        return 0;
    }
    std::size_t text = 0;
    for (const coach::HandRecord& hand : history->Hands()) {
        text += coach::HoldText(hand.dealt, hand.playerHold).size();
        text += coach::HoldText(hand.final, hand.strategyHold).size();
    }
    (void)history->Summary();
    (void)history->LastDiffering(5);
    fuzz::Check(history->ExportCsv(folder.Path() / "hands.csv", error));
    coach::HandRecord hand;
    hand.dealt = {0, 1, 2, 3, 52};
    hand.final = hand.dealt;
    fuzz::Check(history->Append(hand, error) || !error.empty());
    return text == static_cast<std::size_t>(-1);
}
