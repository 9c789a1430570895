// Fuzzes the ticker file: parse, text builds at the moments the file itself names, and the
// scroll of every text at several strip widths. Input layout: one byte choosing the strip
// width, then the file's bytes.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "ticker/TickerFile.h"
#include "ticker/TickerScroll.h"
#include "ticker/TickerSession.h"
#include "ticker/TickerText.h"

namespace {

void Check(bool condition) {
    if (!condition) {
        __builtin_trap();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    const std::size_t fitCount = data[0] % 40;
    const std::string_view file(reinterpret_cast<const char*>(data + 1), size - 1);

    const std::vector<ticker::TickerEntry> entries = ticker::ParseTickerFile(file);
    Check(entries.size() <= file.size() / 5 + 1);

    // Every entry's start and end are valid calendar times after normalisation.
    std::vector<platform::LocalDateTime> moments = {{2020, 1, 5, 12, 0, 0}};
    for (const ticker::TickerEntry& entry : entries) {
        for (const platform::LocalDateTime& when : {entry.start, entry.end}) {
            Check(when.month >= 1 && when.month <= 12 && when.day >= 1 && when.day <= 31 &&
                  when.hour >= 0 && when.hour <= 23 && when.minute >= 0 && when.minute <= 59);
            Check(platform::FromSecondsSinceEpoch(platform::ToSecondsSinceEpoch(when)) == when);
        }
        if (moments.size() < 8) {
            moments.push_back(entry.start);
            moments.push_back(entry.end);
        }
    }

    const std::vector<std::string> tags = ticker::CompanionTags();
    for (const platform::LocalDateTime& now : moments) {
        for (const int counter : {0, 1, 1000}) {
            const std::string text = ticker::BuildTickerText(entries, tags, counter, now);
            Check(text.size() <= file.size() + 5 * entries.size());
        }
    }

    std::size_t clockIndex = 0;
    ticker::TickerSession session(entries, tags, [&] {
        return moments[clockIndex++ % moments.size()];
    });
    session.Begin();
    const ticker::FitMeasure measure = [fitCount](std::string_view text) {
        return text.size() < fitCount ? text.size() : fitCount;
    };
    for (int tick = 0; tick < 6 && session.OnSecondTimer(); ++tick) {
        for (int paint = 0; paint < 4; ++paint) {
            const std::string frame = session.PaintText(measure);
            Check(frame.size() <= session.Text().size() * 2 + 5);
            // A scrolling text keeps its index inside it; a text that fits leaves the index
            // where it was, and the next scrolling paint starts it over.
            if (measure(session.Text()) < session.Text().size()) {
                Check(session.ScrollIndex() < session.Text().size());
            }
        }
    }
    return 0;
}
