// Fuzzes the settings file: the pay table section reads in range; load, save and load again
// must give the same ten values, and a second save must write the same file as the first (the
// other lines are kept as they were).
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>

#include "FuzzInput.h"
#include "coach/PayTableSetting.h"
#include "config/Settings.h"
#include "config/SettingsFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const fuzz::ScratchFolder folder;
    const std::filesystem::path file = folder.Write("zindle.ini", data, size);

    // The pay table the coach reads from the same file: every value in its range.
    std::string problems;
    const engine::PayTable table = coach::LoadPayTable(file, problems);
    for (const int multiplier : table.multipliers) {
        fuzz::Check(multiplier >= 0 && multiplier <= coach::kMaxMultiplier);
    }
    fuzz::Check(table.lowestPayingPair >= 2 && table.lowestPayingPair <= 14);

    config::Settings loaded;
    config::LoadSettings(loaded, file);
    fuzz::Check(loaded.PlaySpeed >= 1 && loaded.PlaySpeed <= 10);
    fuzz::Check(loaded.EditValue >= 0 && loaded.EditValue <= 6);
    fuzz::Check(loaded.PlayTime >= 6 || loaded.AlwaysPlayAgain);

    const config::SaveResult saved = config::SaveSettings(loaded, file);
    if (!saved) {
        // Nothing written: the file is still the input.
        fuzz::Check(fuzz::ReadAll(file) == std::string(reinterpret_cast<const char*>(data), size));
        return 0;
    }
    config::Settings reloaded;
    config::LoadSettings(reloaded, file);
    fuzz::Check(reloaded == loaded);

    const std::string first = fuzz::ReadAll(file);
    fuzz::Check(static_cast<bool>(config::SaveSettings(reloaded, file)));
    fuzz::Check(fuzz::ReadAll(file) == first);
    return 0;
}
