#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/Desktop.h"

namespace screen {

/// Class-name fragments of windows that never show the game: the shell, docks, tool tips,
/// dialog boxes, framework-generated classes and resident utilities. Plain case-sensitive
/// substring tests, in this order.
extern const std::vector<std::string_view> kSkippedClassFragments;

/// A candidate must be larger than this in both directions (outer rectangle).
inline constexpr int kMinCandidateWidth = 450;
inline constexpr int kMinCandidateHeight = 400;
/// Titles and class names are read up to these lengths.
inline constexpr std::size_t kMaxTitleChars = 250;
inline constexpr std::size_t kMaxClassChars = 100;
inline constexpr std::size_t kMaxChildTitleChars = 16768;

/// Top-level windows that may show the game, topmost first: visible, not minimised, titled,
/// not of a skipped class, not titled "Microsoft Store", larger than 450 x 400, a normal
/// application window or dialog, and not one of this program's own windows.
std::vector<platform::WindowId> CandidateWindows(const platform::Desktop& desktop);

/// The first descendant of `window` whose title contains every include text and none of the
/// exclude texts; kNoWindow when there is none.
platform::WindowId FindChildByTitle(const platform::Desktop& desktop, platform::WindowId window,
                                    const std::vector<std::string>& includeTexts,
                                    const std::vector<std::string>& excludeTexts,
                                    bool caseSensitive);

}  // namespace screen
