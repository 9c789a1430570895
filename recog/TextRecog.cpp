#include "recog/TextRecog.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "recog/GlyphSignature.h"
#include "recog/GlyphTables.h"
#include "image/Capture.h"

namespace recog {

namespace {

using screen::Colour;
using screen::CxImage;

/// Process-wide state of the glyph dump: counter, hashes already dumped, the debug log.
struct DumpState {
    int counter = 0;
    std::vector<std::uint32_t> dumpedHashes;
    std::filesystem::path logFile;
    bool firstWrite = true;
    std::filesystem::path folder;  ///< the process-wide dump mode's folder
};

DumpState& Dump() {
    static DumpState state;
    return state;
}

/// A calibrated glyph set: its table entries and the section that points into them.
struct CalibratedSet {
    std::vector<std::int32_t> entries;
    GlyphSection section;
};

std::map<int, std::unique_ptr<CalibratedSet>>& CalibratedSets() {
    static std::map<int, std::unique_ptr<CalibratedSet>> sets;
    return sets;
}

/// The section of a set id: the calibrated one when installed, else the built-in table's,
/// looked up once per set id.
const GlyphSection* SectionOf(int glyphSetId) {
    const auto& calibrated = CalibratedSets();
    if (const auto it = calibrated.find(glyphSetId); it != calibrated.end()) {
        return &it->second->section;
    }
    static const std::map<int, GlyphSection> sections = [] {
        std::map<int, GlyphSection> found;
        for (std::int32_t id : {kTokenGlyphSet, kRankGlyphSet, kBetGlyphSet}) {
            if (std::optional<GlyphSection> section = FindSection(GlyphTable(), id)) {
                found.emplace(id, std::move(*section));
            }
        }
        return found;
    }();
    const auto it = sections.find(glyphSetId);
    return it == sections.end() ? nullptr : &it->second;
}

/// The ink mask of a two-colour picture, rows from the top.
GlyphMask MaskOf(const CxImage& twoColour, Colour textColour) {
    GlyphMask mask;
    mask.width = twoColour.Width();
    mask.height = twoColour.Height();
    mask.ink.resize(static_cast<std::size_t>(mask.width) * static_cast<std::size_t>(mask.height));
    const screen::RgbQuad text = screen::ToQuad(textColour);
    for (int y = 0; y < mask.height; ++y) {
        const std::uint8_t* pixel = twoColour.RowPointer(mask.height - 1 - y);
        for (int x = 0; x < mask.width; ++x, pixel += 3) {
            mask.ink[static_cast<std::size_t>(y * mask.width + x)] =
                pixel[0] == text.blue && pixel[1] == text.green && pixel[2] == text.red;
        }
    }
    return mask;
}

bool ColumnHasText(const CxImage& strip, int column, const screen::RgbQuad& text) {
    for (int row = 0; row < strip.Height(); ++row) {
        const std::uint8_t* pixel = strip.RowPointer(row) + static_cast<std::size_t>(column) * 3;
        if (pixel[0] == text.blue && pixel[1] == text.green && pixel[2] == text.red) {
            return true;
        }
    }
    return false;
}

/// The dump's text of a run signature: ",", each run "%d,", each row end "0," and the last
/// row's end "0,-1".
std::string SignatureText(const std::vector<std::int32_t>& signature) {
    std::string text = ",";
    for (std::size_t i = 0; i < signature.size(); ++i) {
        const std::int32_t value = signature[i];
        if (value == kSignatureEnd) {
            break;
        }
        const bool lastRowEnd = value == kRowEnd && i + 1 < signature.size() &&
                                signature[i + 1] == kSignatureEnd;
        text += std::to_string(value);
        text += lastRowEnd ? ",-1" : ",";
    }
    return text;
}

}  // namespace

TextRecog::TextRecog(const screen::WindowCapture& capture) : capture_(&capture) {}

void TextRecog::Init(platform::WindowId window, int anchorX, int anchorY, int glyphSetId) {
    window_ = window;
    anchorX_ = anchorX;
    anchorY_ = anchorY;
    glyphSetId_ = glyphSetId;
}

int TextRecog::FindGlyphStart(const CxImage& strip, int startColumn, Colour textColour) {
    if (!strip.IsValid() || strip.HasPalette()) {
        return -1;
    }
    const screen::RgbQuad text = screen::ToQuad(textColour);
    bool seenEmpty = false;
    for (int column = std::max(startColumn, 0); column < strip.Width(); ++column) {
        const bool empty = !ColumnHasText(strip, column, text);
        if (empty) {
            seenEmpty = true;
        } else if (seenEmpty) {
            return column - 1;
        }
    }
    return -1;
}

int TextRecog::FindGlyphEnd(const CxImage& strip, int startColumn, Colour textColour) {
    if (!strip.IsValid() || strip.HasPalette()) {
        return -1;
    }
    const screen::RgbQuad text = screen::ToQuad(textColour);
    for (int column = std::max(startColumn, 0); column < strip.Width(); ++column) {
        if (!ColumnHasText(strip, column, text)) {
            return column;
        }
    }
    return -1;
}

template <typename OnGlyph>
void TextRecog::CutGlyphs(const platform::Rect& rect, Colour textColour, Colour backColour,
                          int tolerance, int gap, bool tight, OnGlyph&& onGlyph) {
    CxImage area;
    if (!screen::CaptureRect(*capture_, window_, rect, area)) {
        return;
    }
    CxImage strip;
    Binarize(area, textColour, backColour, tolerance, strip);
    const int width = strip.Width();
    const int height = strip.Height();
    // Each pass moves at least one column right, so the loop ends within the strip's width.
    const int step = std::max(gap, 1) - 1;
    CxImage glyph;
    int u = 0;
    while (u < width) {
        const int v = FindGlyphStart(strip, u, textColour);
        if (v < 0) {
            break;
        }
        const int e = FindGlyphEnd(strip, v + 1, textColour);
        if (e < 0) {
            break;
        }
        int topRow = 0;
        int bottomRow = height - 1;
        if (tight && height >= 2) {
            const auto top =
                FindColourPixel(strip, textColour, v, e - 1, 0, height - 2, RowSearch::Down);
            const auto bottom =
                FindColourPixel(strip, textColour, v, e - 1, height - 2, 0, RowSearch::Up);
            if (top && bottom) {
                topRow = top->y;
                bottomRow = bottom->y;
            }
        }
        const platform::Rect glyphRect{rect.left + v, rect.top + topRow, rect.left + e,
                                       rect.top + bottomRow};
        if (!screen::CaptureRect(*capture_, window_, glyphRect, glyph)) {
            glyph.Destroy();
        }
        onGlyph(glyph);
        u = std::max(e + step, u + 1);
    }
}

std::string TextRecog::ReadText(const platform::Rect& rect, Colour textColour, Colour backColour,
                                bool dump, int tolerance, int gap, bool tight) {
    std::string result;
    const std::filesystem::path& folder = dumpFolder_.empty() ? GlyphDumpFolder() : dumpFolder_;
    const std::string dumpPrefix = folder.empty() ? std::string() : (folder / "new_lett_").string();
    CutGlyphs(rect, textColour, backColour, tolerance, gap, tight, [&](const CxImage& glyph) {
        char ch = '.';
        if (glyph.IsValid()) {
            ch = MatchGlyph(glyph, textColour, backColour, tolerance);
            if (ch == '.' && dump && !dumpPrefix.empty()) {
                DumpGlyph(glyph, textColour, backColour, tolerance, dumpPrefix);
            }
        }
        result += ch;
    });
    return result;
}

std::vector<std::vector<std::int32_t>> TextRecog::GlyphSignatures(const platform::Rect& rect,
                                                                  Colour textColour,
                                                                  Colour backColour, int tolerance,
                                                                  int gap, bool tight) {
    std::vector<std::vector<std::int32_t>> signatures;
    CutGlyphs(rect, textColour, backColour, tolerance, gap, tight, [&](const CxImage& glyph) {
        CxImage twoColour;
        if (!glyph.IsValid() || !Binarize(glyph, textColour, backColour, tolerance, twoColour)) {
            signatures.emplace_back();
            return;
        }
        signatures.push_back(EncodeRunSignature(MaskOf(twoColour, textColour)));
    });
    return signatures;
}

char TextRecog::MatchGlyph(const CxImage& glyph, Colour textColour, Colour backColour,
                           int tolerance) const {
    CxImage twoColour;
    if (!Binarize(glyph, textColour, backColour, tolerance, twoColour)) {
        return '.';
    }
    const GlyphSection* section = SectionOf(glyphSetId_);
    if (section == nullptr) {
        return '.';
    }
    const std::vector<std::int32_t> signature = EncodeRunSignature(MaskOf(twoColour, textColour));
    return MatchSignature(*section, signature);
}

void TextRecog::DumpGlyph(const CxImage& glyph, Colour textColour, Colour backColour,
                          int tolerance, const std::string& prefix) {
    CxImage twoColour;
    if (!Binarize(glyph, textColour, backColour, tolerance, twoColour)) {
        return;
    }
    DumpState& state = Dump();
    const int n = state.counter + 1;
    const std::uint32_t hash = GlyphHash(twoColour);
    if (std::find(state.dumpedHashes.begin(), state.dumpedHashes.end(), hash) !=
        state.dumpedHashes.end()) {
        return;
    }
    state.counter = n;
    state.dumpedHashes.push_back(hash);
    screen::SaveBitmapFile(twoColour, prefix + std::to_string(n) + ".bmp");
    const std::string text = SignatureText(EncodeRunSignature(MaskOf(twoColour, textColour)));
    WriteDebugLog("case 0x%x: return 'new lett %d' ; %s", static_cast<unsigned>(hash), n,
                  text.c_str());
}

bool Binarize(const CxImage& bitmap, Colour textColour, Colour backColour, int tolerance,
              CxImage& out) {
    if (!bitmap.IsValid() || out.Create(bitmap.Width(), bitmap.Height(), 24, 0) == nullptr) {
        out.Destroy();
        return false;
    }
    const int red = screen::RedOf(textColour);
    const int green = screen::GreenOf(textColour);
    const int blue = screen::BlueOf(textColour);
    const screen::RgbQuad text = screen::ToQuad(textColour);
    const screen::RgbQuad back = screen::ToQuad(backColour);
    auto within = [tolerance](int value, int channel) {
        return value >= channel - tolerance && value <= channel + tolerance;
    };
    bool anyText = false;
    for (int row = 0; row < bitmap.Height(); ++row) {
        std::uint8_t* dst = out.RowPointer(row);
        const std::uint8_t* src = bitmap.HasPalette() ? nullptr : bitmap.RowPointer(row);
        for (int x = 0; x < bitmap.Width(); ++x) {
            screen::RgbQuad pixel;
            if (src != nullptr) {
                pixel = {src[x * 3], src[x * 3 + 1], src[x * 3 + 2], 0};
            } else {
                pixel = bitmap.PixelColor(x, row);
            }
            const bool isText =
                within(pixel.red, red) && within(pixel.green, green) && within(pixel.blue, blue);
            const screen::RgbQuad& colour = isText ? text : back;
            dst[x * 3] = colour.blue;
            dst[x * 3 + 1] = colour.green;
            dst[x * 3 + 2] = colour.red;
            anyText = anyText || isText;
        }
        std::fill(dst + bitmap.Width() * 3, dst + out.Stride(), std::uint8_t{0});
    }
    return anyText;
}

std::optional<platform::Point> FindColourPixel(const CxImage& bitmap, Colour colour,
                                               int firstColumn, int lastColumn, int fromRow,
                                               int toRow, RowSearch direction) {
    if (!bitmap.IsValid()) {
        return std::nullopt;
    }
    const int height = bitmap.Height();
    firstColumn = std::max(firstColumn, 0);
    lastColumn = std::min(lastColumn, bitmap.Width() - 1);
    fromRow = std::clamp(fromRow, 0, height - 1);
    toRow = std::clamp(toRow, 0, height - 1);
    const int step = direction == RowSearch::Down ? 1 : -1;
    if ((toRow - fromRow) * step < 0) {
        return std::nullopt;
    }
    const screen::RgbQuad want = screen::ToQuad(colour);
    for (int y = fromRow;; y += step) {
        for (int x = firstColumn; x <= lastColumn; ++x) {
            if (bitmap.PixelColor(x, height - 1 - y) == want) {
                return platform::Point{x, y};
            }
        }
        if (y == toRow) {
            break;
        }
    }
    return std::nullopt;
}

std::uint32_t GlyphHash(const CxImage& bitmap) {
    static const std::array<std::uint32_t, 256> table = [] {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t i = 0; i < 256; ++i) {
            std::uint32_t c = i;
            for (int k = 0; k < 8; ++k) {
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            }
            t[i] = c;
        }
        return t;
    }();
    std::uint32_t h = 0xFFFFFFFFu;
    for (int y = 0; y < bitmap.Height(); ++y) {
        for (int x = 0; x < bitmap.Width(); ++x) {
            const screen::RgbQuad pixel = bitmap.PixelColor(x, bitmap.Height() - 1 - y);
            for (std::uint8_t b : {pixel.blue, pixel.green, pixel.red}) {
                h = ~(table[(h ^ b) & 0xFFu] ^ (h >> 8));
            }
        }
    }
    return h;
}

int TextToInt(std::string_view text) {
    long long value = 0;
    for (char ch : text) {
        if (ch >= '0' && ch <= '9') {
            value = std::min<long long>(value * 10 + (ch - '0'), INT_MAX);
        }
    }
    if (!text.empty() && text.front() == '-') {
        value = -value;
    }
    return static_cast<int>(value);
}

void SetDebugLogFile(std::filesystem::path file) {
    DumpState& state = Dump();
    state.logFile = std::move(file);
    state.firstWrite = true;
}

void WriteDebugLog(const char* format, ...) {
    DumpState& state = Dump();
    if (state.logFile.empty() || format == nullptr) {
        return;
    }
    std::vector<char> line(65536);
    va_list args;
    va_start(args, format);
    std::vsnprintf(line.data(), line.size(), format, args);
    va_end(args);
    if (state.firstWrite) {
        std::error_code ignored;
        std::filesystem::remove(state.logFile, ignored);
        state.firstWrite = false;
    }
    std::ofstream log(state.logFile, std::ios::app | std::ios::binary);
    log << line.data() << '\n';
}

bool SetCalibratedGlyphSet(std::vector<std::int32_t> section) {
    if (section.size() < 4) {
        return false;
    }
    auto set = std::make_unique<CalibratedSet>();
    set->entries = std::move(section);
    const std::int32_t setId = set->entries.front();
    std::optional<GlyphSection> found = FindSection(set->entries, setId);
    if (!found) {
        return false;
    }
    set->section = std::move(*found);
    CalibratedSets()[setId] = std::move(set);
    return true;
}

void ClearCalibratedGlyphSets() { CalibratedSets().clear(); }

std::vector<std::vector<std::int32_t>> CalibratedGlyphSetsInForce() {
    std::vector<std::vector<std::int32_t>> sets;
    for (const auto& [id, set] : CalibratedSets()) {
        sets.push_back(set->entries);
    }
    return sets;
}

void EnableGlyphDump(std::filesystem::path folder) {
    DumpState& state = Dump();
    state.folder = std::move(folder);
    if (!state.folder.empty()) {
        // A new folder starts its own numbering.
        state.counter = 0;
        state.dumpedHashes.clear();
        SetDebugLogFile(state.folder / "debug.log");
    }
}

const std::filesystem::path& GlyphDumpFolder() { return Dump().folder; }

void ResetGlyphDump() {
    DumpState& state = Dump();
    state.counter = 0;
    state.dumpedHashes.clear();
}

}  // namespace recog
