#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace recog {

/// A two-colour glyph picture: `ink` holds width * height flags, row by row from the top,
/// true where the pixel has the text colour.
struct GlyphMask {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> ink;

    bool At(int x, int y) const { return ink[static_cast<std::size_t>(y * width + x)] != 0; }
};

/// Markers of run signatures and glyph tables.
inline constexpr std::int32_t kRowEnd = 0;
inline constexpr std::int32_t kSignatureEnd = -1;
inline constexpr std::int32_t kSectionEnd = 2000;
inline constexpr std::int32_t kZeroCode = -9999;

/// The run signature of a glyph: for each row from the top, the lengths of the runs of equal
/// pixels from left to right (the first run has the colour of the row's leftmost pixel), then
/// kRowEnd; after the last row kSignatureEnd. An empty mask gives just kSignatureEnd.
std::vector<std::int32_t> EncodeRunSignature(const GlyphMask& glyph);

/// The glyph as the reader cuts it from the screen: the ink columns with one empty column on
/// each side, and only the rows from the first to the last row that holds ink. Empty when the
/// mask holds no ink.
GlyphMask FrameGlyph(const GlyphMask& mask);

/// Whether the ink columns of a mask form one piece; a glyph with an empty column inside would
/// be cut into two glyphs by the reader.
bool HasContiguousColumns(const GlyphMask& mask);

/// Character code of a table record: "0" is kZeroCode, "1" to "9" are -1 to -9, any other
/// character is minus its code. Nothing for characters that cannot be coded (NUL).
std::optional<std::int32_t> CharacterCode(char character);

/// The character of a record's code, or '.' for a code that names none.
char CharacterFromCode(std::int32_t code);

/// Compares a run signature with one glyph record (run lengths, kRowEnd after each row, the
/// character code at the end) the way the glyph matcher walks them: row counts must be equal;
/// at most `rowTolerance` rows may differ in their number of runs; at most `runTolerance` run
/// lengths may differ by more than one pixel. Malformed input does not match.
bool SignatureMatchesRecord(std::span<const std::int32_t> signature,
                            std::span<const std::int32_t> record, int runTolerance,
                            int rowTolerance);

/// One section of a glyph table: its set id, tolerances and records (each ends with its code).
struct GlyphSection {
    std::int32_t setId = 0;
    int runTolerance = 0;
    int rowTolerance = 0;
    std::vector<std::span<const std::int32_t>> records;
};

/// The section of `table` whose first entry is `setId`; nothing when the table has no such
/// section or the section is malformed (no end marker).
std::optional<GlyphSection> FindSection(std::span<const std::int32_t> table, std::int32_t setId);

/// The character of the first record of the section that the signature matches, or '.'.
char MatchSignature(const GlyphSection& section, std::span<const std::int32_t> signature);

}  // namespace recog
