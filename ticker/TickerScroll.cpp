#include "ticker/TickerScroll.h"

#include "ticker/TickerText.h"

namespace ticker {

std::string TickerScroll::NextFrame(std::string_view text, std::size_t fitCount) {
    if (fitCount >= text.size()) {
        return std::string(text);
    }
    // A rebuild may have left the text shorter than the index.
    if (scrollIndex >= text.size()) {
        scrollIndex = 0;
    }
    std::string frame(text.substr(scrollIndex));
    if (frame.size() < fitCount) {
        frame += kTickerSeparator;
        frame += text;
    }
    ++scrollIndex;
    if (scrollIndex >= text.size()) {
        scrollIndex = 0;
    }
    return frame;
}

}  // namespace ticker
