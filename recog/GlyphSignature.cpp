#include "recog/GlyphSignature.h"

#include <algorithm>
#include <cstdlib>

namespace recog {

std::vector<std::int32_t> EncodeRunSignature(const GlyphMask& glyph) {
    std::vector<std::int32_t> signature;
    for (int y = 0; y < glyph.height; ++y) {
        int run = 0;
        bool colour = glyph.width > 0 && glyph.At(0, y);
        for (int x = 0; x < glyph.width; ++x) {
            if (glyph.At(x, y) == colour) {
                ++run;
            } else {
                signature.push_back(run);
                colour = !colour;
                run = 1;
            }
        }
        if (run > 0) {
            signature.push_back(run);
        }
        signature.push_back(kRowEnd);
    }
    signature.push_back(kSignatureEnd);
    return signature;
}

namespace {

bool ColumnHasInk(const GlyphMask& mask, int x) {
    for (int y = 0; y < mask.height; ++y) {
        if (mask.At(x, y)) {
            return true;
        }
    }
    return false;
}

bool RowHasInk(const GlyphMask& mask, int y) {
    for (int x = 0; x < mask.width; ++x) {
        if (mask.At(x, y)) {
            return true;
        }
    }
    return false;
}

}  // namespace

GlyphMask FrameGlyph(const GlyphMask& mask) {
    int left = mask.width;
    int right = -1;
    for (int x = 0; x < mask.width; ++x) {
        if (ColumnHasInk(mask, x)) {
            left = std::min(left, x);
            right = x;
        }
    }
    if (right < 0) {
        return {};
    }
    int top = 0;
    while (!RowHasInk(mask, top)) {
        ++top;
    }
    int bottom = mask.height - 1;
    while (!RowHasInk(mask, bottom)) {
        --bottom;
    }
    GlyphMask framed;
    framed.width = right - left + 3;
    framed.height = bottom - top + 1;
    framed.ink.assign(static_cast<std::size_t>(framed.width * framed.height), 0);
    for (int y = 0; y < framed.height; ++y) {
        for (int x = left; x <= right; ++x) {
            framed.ink[static_cast<std::size_t>(y * framed.width + x - left + 1)] =
                mask.At(x, y + top) ? 1 : 0;
        }
    }
    return framed;
}

bool HasContiguousColumns(const GlyphMask& mask) {
    bool seenInk = false;
    bool gapAfterInk = false;
    for (int x = 0; x < mask.width; ++x) {
        const bool ink = ColumnHasInk(mask, x);
        if (ink && gapAfterInk) {
            return false;
        }
        if (ink) {
            seenInk = true;
        } else if (seenInk) {
            gapAfterInk = true;
        }
    }
    return true;
}

std::optional<std::int32_t> CharacterCode(char character) {
    if (character == '0') {
        return kZeroCode;
    }
    if (character >= '1' && character <= '9') {
        return -(character - '0');
    }
    const auto code = static_cast<unsigned char>(character);
    // Codes 1 to 9 would read back as digits.
    if (code <= 9) {
        return std::nullopt;
    }
    return -static_cast<std::int32_t>(code);
}

char CharacterFromCode(std::int32_t code) {
    if (code == kZeroCode) {
        return '0';
    }
    if (code >= -9 && code <= -1) {
        return static_cast<char>('0' - code);
    }
    if (code <= -10 && code >= -255) {
        return static_cast<char>(-code);
    }
    return '.';
}

bool SignatureMatchesRecord(std::span<const std::int32_t> signature,
                            std::span<const std::int32_t> record, int runTolerance,
                            int rowTolerance) {
    std::size_t i = 0;
    std::size_t j = 0;
    int runDifferences = 0;
    int rowDifferences = 0;
    while (i < signature.size() && j < record.size()) {
        const std::int32_t s = signature[i];
        const std::int32_t r = record[j];
        const bool signatureEnds = s < 0;
        const bool recordEnds = r < 0;
        if (signatureEnds && recordEnds) {
            return runDifferences <= runTolerance && rowDifferences <= rowTolerance;
        }
        if (signatureEnds || recordEnds) {
            return false;  // the row counts differ
        }
        if (s == kRowEnd && r != kRowEnd) {
            ++rowDifferences;
            while (j < record.size() && record[j] > 0) {
                ++j;
            }
            continue;
        }
        if (r == kRowEnd && s != kRowEnd) {
            ++rowDifferences;
            while (i < signature.size() && signature[i] > 0) {
                ++i;
            }
            continue;
        }
        if (std::abs(s - r) > 1) {
            ++runDifferences;
        }
        ++i;
        ++j;
    }
    return false;
}

std::optional<GlyphSection> FindSection(std::span<const std::int32_t> table, std::int32_t setId) {
    std::size_t pos = 0;
    while (pos + 3 <= table.size()) {
        const bool wanted = table[pos] == setId;
        GlyphSection section;
        section.setId = table[pos];
        section.runTolerance = table[pos + 1];
        section.rowTolerance = table[pos + 2];
        pos += 3;
        std::size_t start = pos;
        bool ended = false;
        while (pos < table.size()) {
            const std::int32_t value = table[pos++];
            if (value == kSectionEnd && pos - 1 == start) {
                ended = true;
                break;
            }
            if (value < 0) {
                section.records.push_back(table.subspan(start, pos - start));
                start = pos;
            }
        }
        if (!ended) {
            return std::nullopt;
        }
        if (wanted) {
            return section;
        }
    }
    return std::nullopt;
}

char MatchSignature(const GlyphSection& section, std::span<const std::int32_t> signature) {
    for (const auto record : section.records) {
        if (SignatureMatchesRecord(signature, record, section.runTolerance,
                                   section.rowTolerance)) {
            return CharacterFromCode(record.back());
        }
    }
    return '.';
}

}  // namespace recog
