#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace ticker {

/// How many leading characters of `text` fit into the strip's width with its font.
using FitMeasure = std::function<std::size_t(std::string_view text)>;

/// The scroll index of the strip and what each paint draws.
class TickerScroll {
public:
    virtual ~TickerScroll() = default;

    /// The string to draw for `text` when `fitCount` of its characters fit. A text that fits is
    /// drawn unchanged and the index stays; a longer one is drawn from the index, followed by
    /// the separator and the whole text again when the rest would leave the strip part-empty,
    /// and the index moves on by one character (back to 0 at the text's end).
    std::string NextFrame(std::string_view text, std::size_t fitCount);

    std::size_t Index() const { return scrollIndex; }

private:
    std::size_t scrollIndex = 0;
};

}  // namespace ticker
