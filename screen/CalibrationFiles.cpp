#include "screen/CalibrationFiles.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <system_error>

#include "config/FileIo.h"
#include "recog/GlyphSignature.h"
#include "recog/GlyphTables.h"
#include "recog/TextRecog.h"
#include "screen/GameScreen.h"
#include "screen/ReaderGeometry.h"
#include "image/Capture.h"

namespace screen {

namespace {

namespace fs = std::filesystem;

// clang-format off
constexpr std::array<int, 27> kTemplateIds = {
    kTableCorner, kBetPerLineStrip, kBetMaxStrip, kDrawLabel, kDealLabel, kDiamond, kHeart,
    kClub, kSpade, kHeldMarker, kTableFrameCorner, kPromptEdge, kPromptEdgePale,
    kHeldMarkerPale, kWildMarker, kPickBanner, kPickTarget, kDiamond2, kHeart2, kClub2,
    kSpade2, kTableDisc, kButtonScreenCorner, kYellowButton, kAnchorBar3, kAnchorBar2,
    kAnchorBar1,
};
// clang-format on

constexpr std::array<std::int32_t, 3> kGlyphSetIds = {kTokenDigits, kRankGlyphs, kBetDigits};

/// The characters a glyph of a set may stand for: the token count and the bet are numbers;
/// a rank is digits ("10" may be two glyphs) or one of the rank letters.
bool CharacterAllowed(std::int32_t setId, char character) {
    const bool digit = character >= '0' && character <= '9';
    if (setId == kRankGlyphs) {
        return digit || character == 'T' || character == 'J' || character == 'Q' ||
               character == 'K' || character == 'A';
    }
    return digit;
}

std::uint32_t ReadLe32(std::span<const std::uint8_t> bytes, std::size_t at) {
    return static_cast<std::uint32_t>(bytes[at]) | static_cast<std::uint32_t>(bytes[at + 1]) << 8 |
           static_cast<std::uint32_t>(bytes[at + 2]) << 16 |
           static_cast<std::uint32_t>(bytes[at + 3]) << 24;
}

/// The integers of a glyph file with the line each starts on.
struct Token {
    std::int32_t value = 0;
    int line = 0;
};

bool Tokenise(std::string_view text, std::vector<Token>& tokens, std::string& error) {
    int line = 1;
    std::size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        if (c == '\n') {
            ++line;
            ++i;
        } else if (c == ' ' || c == '\t' || c == '\r' || c == ',') {
            ++i;
        } else if (c == '#') {
            while (i < text.size() && text[i] != '\n') {
                ++i;
            }
        } else if (c == '-' || (c >= '0' && c <= '9')) {
            std::size_t end = i + 1;
            while (end < text.size() && text[end] >= '0' && text[end] <= '9') {
                ++end;
            }
            std::int32_t value = 0;
            const auto [ptr, ec] = std::from_chars(text.data() + i, text.data() + end, value);
            if (ec != std::errc() || ptr != text.data() + end) {
                error = "line " + std::to_string(line) + ": '" +
                        std::string(text.substr(i, std::min<std::size_t>(end - i, 16))) +
                        "' is not a number the glyph table can hold";
                return false;
            }
            tokens.push_back({value, line});
            i = end;
        } else {
            error = "line " + std::to_string(line) + ": unexpected character '" +
                    (static_cast<unsigned char>(c) >= 32 && static_cast<unsigned char>(c) < 127
                         ? std::string(1, c)
                         : "\\x" + std::to_string(static_cast<unsigned char>(c))) +
                    "'; a glyph file holds numbers, commas and # comments";
            return false;
        }
    }
    return true;
}

std::string SetIdList() {
    std::string list;
    for (std::int32_t id : kGlyphSetIds) {
        list += (list.empty() ? "" : ", ") + std::to_string(id);
    }
    return list;
}

/// Reads a file of at most `maxBytes`; false with `error` for anything but a regular file
/// that fits.
bool ReadCalibrationFile(const fs::path& file, std::uintmax_t maxBytes, std::string& bytes,
                         std::string& error) {
    config::FileContents contents = config::ReadWholeFile(file, static_cast<std::size_t>(maxBytes));
    if (contents.status != config::FileContents::Status::Ok) {
        error = "cannot be read (not a regular file of at most " + std::to_string(maxBytes) +
                " bytes, or no permission)";
        return false;
    }
    bytes = std::move(contents.bytes);
    return true;
}

/// The id of a template file name "<id>.bmp", or -1.
int TemplateIdOfName(const std::string& name) {
    if (name.size() < 5 || name.size() > 8 || name.compare(name.size() - 4, 4, ".bmp") != 0) {
        return -1;
    }
    int id = 0;
    const auto [ptr, ec] = std::from_chars(name.data(), name.data() + name.size() - 4, id);
    if (ec != std::errc() || ptr != name.data() + name.size() - 4 || name[0] == '0') {
        return -1;
    }
    return id;
}

bool IsKnownTemplateId(int id) {
    return std::find(kTemplateIds.begin(), kTemplateIds.end(), id) != kTemplateIds.end();
}

/// The calibration's files of a folder by name, byte for byte; an absent file has no entry.
using FolderFiles = std::map<std::string, std::string>;

/// The name of the staging folder a new previous generation is written to before it replaces
/// the old one.
constexpr std::string_view kStagingFolderName = "previous.new";

testing::FileStepCall g_fileStepCall = nullptr;

std::string TemplateFileName(int id) { return std::to_string(id) + ".bmp"; }

/// The names of a folder's files that are the calibration's, with the size bound of each.
std::vector<std::pair<std::string, std::uintmax_t>> CalibrationFileNames() {
    std::vector<std::pair<std::string, std::uintmax_t>> names;
    for (int id : kTemplateIds) {
        names.emplace_back(TemplateFileName(id), kMaxTemplateFileBytes);
    }
    names.emplace_back(std::string(kGlyphFileName), kMaxGlyphFileBytes);
    return names;
}

/// Reads every calibration file of `folder`. Something at a calibration file's name that is
/// not a regular file within its bound could not be put back after a change, so it is an
/// error: the change must not start.
bool ReadCalibrationFiles(const fs::path& folder, FolderFiles& files, std::string& error) {
    files.clear();
    for (const auto& [name, maxBytes] : CalibrationFileNames()) {
        const fs::path file = folder / name;
        std::error_code ec;
        if (!fs::exists(fs::symlink_status(file, ec))) {
            continue;
        }
        config::FileContents contents =
            config::ReadWholeFile(file, static_cast<std::size_t>(maxBytes));
        if (contents.status != config::FileContents::Status::Ok) {
            error = file.string() + ": cannot be read to be kept (not a regular file of at most " +
                    std::to_string(maxBytes) +
                    " bytes, or no permission); nothing was changed: move it away first";
            return false;
        }
        files.emplace(name, std::move(contents.bytes));
    }
    return true;
}

bool WriteStep(const fs::path& file, const std::string& bytes, std::string& error) {
    if (g_fileStepCall != nullptr && !g_fileStepCall(file)) {
        error = "write(" + file.string() + "): refused";
        return false;
    }
    const config::FileWriteResult written = config::WriteFileWhole(file, bytes);
    error = written.error;
    return written.Ok();
}

bool RemoveStep(const fs::path& file, std::string& error) {
    std::error_code ec;
    if (g_fileStepCall != nullptr && !g_fileStepCall(file)) {
        error = "remove(" + file.string() + "): refused";
        return false;
    }
    if (!fs::remove(file, ec) && ec) {
        error = "remove(" + file.string() + "): " + ec.message();
        return false;
    }
    return true;
}

/// Turns the calibration files of `folder` from `current` into `target`: each name `target`
/// holds is written whole, each only `current` holds is removed. When a step fails, every
/// name changed so far is put back as `current` had it, last first.
bool ApplyFiles(const fs::path& folder, const FolderFiles& current, const FolderFiles& target,
                std::string& error) {
    std::vector<std::string> changed;
    const auto undo = [&] {
        for (auto name = changed.rbegin(); name != changed.rend(); ++name) {
            const auto before = current.find(*name);
            std::string undoError;
            if (before != current.end() ? !WriteStep(folder / *name, before->second, undoError)
                                        : !RemoveStep(folder / *name, undoError)) {
                error += "; " + *name + " could not be put back: " + undoError;
            }
        }
    };
    for (const auto& [name, maxBytes] : CalibrationFileNames()) {
        const auto before = current.find(name);
        const auto after = target.find(name);
        bool ok = true;
        if (after != target.end()) {
            if (before != current.end() && before->second == after->second) {
                continue;
            }
            ok = WriteStep(folder / name, after->second, error);
        } else if (before != current.end()) {
            ok = RemoveStep(folder / name, error);
        } else {
            continue;
        }
        if (!ok) {
            undo();
            return false;
        }
        changed.push_back(name);
    }
    return true;
}

/// Writes `files` to a fresh staging folder beside previous/.
bool StagePrevious(const fs::path& folder, const FolderFiles& files, std::string& error) {
    const fs::path staging = folder / std::string(kStagingFolderName);
    std::error_code ec;
    fs::remove_all(staging, ec);  // left by a change cut short: ours, and never in force
    if (!fs::create_directory(staging, ec) || ec) {
        error = "create_directory(" + staging.string() +
                "): " + (ec ? ec.message() : std::string("already there"));
        return false;
    }
    for (const auto& [name, bytes] : files) {
        if (!WriteStep(staging / name, bytes, error)) {
            fs::remove_all(staging, ec);
            return false;
        }
    }
    return true;
}

/// The staged generation replaces previous/.
bool CommitPrevious(const fs::path& folder, std::string& error) {
    const fs::path staging = folder / std::string(kStagingFolderName);
    const fs::path previous = folder / std::string(kPreviousFolderName);
    std::error_code ec;
    fs::remove_all(previous, ec);
    if (!ec) {
        fs::rename(staging, previous, ec);
    }
    if (ec) {
        error = "rename(" + staging.string() + ", " + previous.string() + "): " + ec.message();
        return false;
    }
    return true;
}

/// One change of a calibration folder, all or nothing. The files as they are go to a staging
/// folder first; then the folder's files change, each written whole, and a failed step puts
/// back what changed from the copy in memory; only once every file is in place does the
/// staged copy become previous/. So a failure leaves the folder's calibration and previous/
/// as they were; should even putting back fail, the staged copy becomes previous/, from
/// which Restore brings the earlier files back.
bool ChangeFiles(const fs::path& folder, const FolderFiles& current, const FolderFiles& target,
                 std::string& error) {
    if (current == target) {
        return true;  // nothing changes: the previous generation stays the one before
    }
    if (!StagePrevious(folder, current, error)) {
        return false;
    }
    if (!ApplyFiles(folder, current, target, error)) {
        std::error_code ec;
        if (error.find("could not be put back") != std::string::npos) {
            std::string commitError;
            if (CommitPrevious(folder, commitError)) {
                error += "; the earlier files are kept in " +
                         (folder / std::string(kPreviousFolderName)).string();
            }
        } else {
            fs::remove_all(folder / std::string(kStagingFolderName), ec);
        }
        return false;
    }
    std::string commitError;
    if (!CommitPrevious(folder, commitError)) {
        // The new calibration is in place; only the copy of the one before could not be kept.
        error = "the calibration changed, but the earlier files could not be kept: " + commitError;
        return false;
    }
    return true;
}

/// The records of a glyph set (entries between the tolerances and the section end), each
/// with its character code last.
std::vector<std::vector<std::int32_t>> RecordsOf(const GlyphSetEntries& set) {
    std::vector<std::vector<std::int32_t>> records;
    std::vector<std::int32_t> record;
    for (std::size_t i = 3; i + 1 < set.size(); ++i) {
        record.push_back(set[i]);
        if (set[i] < 0) {
            records.push_back(std::move(record));
            record.clear();
        }
    }
    return records;
}

/// MergeCalibration's rule for glyph sets.
std::vector<GlyphSetEntries> MergeGlyphSets(const std::vector<GlyphSetEntries>& base,
                                            const std::vector<GlyphSetEntries>& learnt) {
    std::vector<GlyphSetEntries> merged;
    const auto find = [](const std::vector<GlyphSetEntries>& sets, std::int32_t id) {
        return std::find_if(sets.begin(), sets.end(), [id](const GlyphSetEntries& set) {
            return set.size() >= 3 && set.front() == id;
        });
    };
    for (std::int32_t id : kGlyphSetIds) {
        const auto earlier = find(base, id);
        const auto taught = find(learnt, id);
        if (taught == learnt.end() || earlier == base.end()) {
            if (taught != learnt.end()) {
                merged.push_back(*taught);
            } else if (earlier != base.end()) {
                merged.push_back(*earlier);
            }
            continue;
        }
        GlyphSetEntries set = {id, std::min((*earlier)[1], (*taught)[1]),
                               std::min((*earlier)[2], (*taught)[2])};
        std::vector<std::vector<std::int32_t>> records = RecordsOf(*taught);
        const auto sameShape = [&records](const std::vector<std::int32_t>& record) {
            return std::any_of(records.begin(), records.end(), [&record](const auto& known) {
                return std::equal(known.begin(), known.end() - 1, record.begin(), record.end() - 1);
            });
        };
        for (const auto& record : RecordsOf(*earlier)) {
            if (!sameShape(record)) {
                records.push_back(record);
            }
        }
        if (records.size() > static_cast<std::size_t>(kMaxGlyphRecordsPerSet)) {
            records.resize(kMaxGlyphRecordsPerSet);
        }
        for (const auto& record : records) {
            set.insert(set.end(), record.begin(), record.end());
        }
        set.push_back(recog::kSectionEnd);
        merged.push_back(std::move(set));
    }
    return merged;
}

}  // namespace

std::span<const int> CalibrationTemplateIds() { return kTemplateIds; }

std::span<const std::int32_t> CalibrationGlyphSetIds() { return kGlyphSetIds; }

bool ParseTemplateFile(int id, std::span<const std::uint8_t> bytes, CxImage& picture,
                       std::string& error) {
    picture.Destroy();
    const CxImage* builtIn = IsKnownTemplateId(id) ? BuiltInTemplate(id) : nullptr;
    if (builtIn == nullptr) {
        error = std::to_string(id) + " is not a template id of the reader";
        return false;
    }
    if (bytes.size() > kMaxTemplateFileBytes) {
        error = "is " + std::to_string(bytes.size()) + " bytes; a template file is at most " +
                std::to_string(kMaxTemplateFileBytes);
        return false;
    }
    // The size comes first, from the header alone, so a file that claims a huge picture is
    // refused before anything is allocated for it.
    constexpr std::size_t kHeaderBytes = 14 + 40;
    if (bytes.size() < kHeaderBytes || bytes[0] != 'B' || bytes[1] != 'M') {
        error = "is not a BMP file (too short, or no \"BM\" at its start)";
        return false;
    }
    const auto width = static_cast<std::int32_t>(ReadLe32(bytes, 18));
    const auto height = static_cast<std::int32_t>(ReadLe32(bytes, 22));
    const long long absHeight = height < 0 ? -static_cast<long long>(height) : height;
    if (width != builtIn->Width() || absHeight != builtIn->Height()) {
        error = "is " + std::to_string(width) + " x " + std::to_string(absHeight) +
                " pixels; template " + std::to_string(id) + " must be " +
                std::to_string(builtIn->Width()) + " x " + std::to_string(builtIn->Height());
        return false;
    }
    CxImage decoded;
    if (!decoded.Decode(bytes)) {
        error = "is not a BMP the reader can use: " + decoded.LastError();
        return false;
    }
    if (decoded.Width() != builtIn->Width() || decoded.Height() != builtIn->Height()) {
        error = "decodes to a picture of another size than template " + std::to_string(id);
        return false;
    }
    // The search compares colours within a tolerance only on 24-bit pictures.
    if (decoded.BitsPerPixel() != 24 || decoded.HasPalette()) {
        CxImage rgb;
        if (rgb.Create(decoded.Width(), decoded.Height(), 24, kCxImageTypeBmp) == nullptr) {
            error = "cannot be converted to 24 bits: " + rgb.LastError();
            return false;
        }
        for (int y = 0; y < decoded.Height(); ++y) {
            for (int x = 0; x < decoded.Width(); ++x) {
                const RgbQuad c = decoded.PixelColor(x, y);
                rgb.SetPixel(x, y, MakeColour(c.red, c.green, c.blue));
            }
        }
        decoded = std::move(rgb);
    }
    picture = std::move(decoded);
    return true;
}

bool ParseGlyphFile(std::string_view text, std::vector<GlyphSetEntries>& sets, std::string& error) {
    sets.clear();
    if (text.size() > kMaxGlyphFileBytes) {
        error = "is " + std::to_string(text.size()) + " bytes; a glyph file is at most " +
                std::to_string(kMaxGlyphFileBytes);
        return false;
    }
    std::vector<Token> tokens;
    if (!Tokenise(text, tokens, error)) {
        return false;
    }
    const auto fail = [&](int line, const std::string& message) {
        error = "line " + std::to_string(line) + ": " + message;
        sets.clear();
        return false;
    };
    std::size_t i = 0;
    while (i < tokens.size()) {
        const Token& head = tokens[i];
        if (std::find(kGlyphSetIds.begin(), kGlyphSetIds.end(), head.value) == kGlyphSetIds.end()) {
            return fail(head.line, "set id " + std::to_string(head.value) +
                                       " is not a glyph set of the reader (" + SetIdList() + ")");
        }
        for (const GlyphSetEntries& set : sets) {
            if (set.front() == head.value) {
                return fail(head.line, "set " + std::to_string(head.value) + " appears twice");
            }
        }
        if (i + 2 >= tokens.size()) {
            return fail(head.line,
                        "set " + std::to_string(head.value) + " lacks its run and row tolerances");
        }
        for (std::size_t k = 1; k <= 2; ++k) {
            if (tokens[i + k].value < 0 || tokens[i + k].value > kMaxGlyphTolerance) {
                return fail(tokens[i + k].line, "a tolerance is 0 to " +
                                                    std::to_string(kMaxGlyphTolerance) + ", not " +
                                                    std::to_string(tokens[i + k].value));
            }
        }
        GlyphSetEntries set = {head.value, tokens[i + 1].value, tokens[i + 2].value};
        i += 3;
        int records = 0;
        bool ended = false;
        // The record being read: its rows so far, the current row's runs and width.
        std::size_t recordStart = set.size();
        int rows = 0;
        int rowWidth = 0;
        int recordWidth = -1;
        bool inRow = false;
        int recordLine = 0;
        while (i < tokens.size()) {
            const Token token = tokens[i++];
            const bool recordOpen = set.size() > recordStart;
            if (token.value == recog::kSectionEnd && !recordOpen) {
                set.push_back(token.value);
                ended = true;
                break;
            }
            if (!recordOpen) {
                recordLine = token.line;
            }
            if (token.value == recog::kSectionEnd) {
                return fail(token.line, "the glyph record of line " + std::to_string(recordLine) +
                                            " has no end: set " + std::to_string(set.front()) +
                                            " ends inside it");
            }
            if (token.value > 0) {
                if (token.value > kMaxGlyphRunLength) {
                    return fail(token.line, "run length " + std::to_string(token.value) +
                                                " is more than " +
                                                std::to_string(kMaxGlyphRunLength));
                }
                rowWidth += token.value;
                inRow = true;
                set.push_back(token.value);
            } else if (token.value == recog::kRowEnd) {
                if (!inRow) {
                    return fail(token.line, "a glyph row without runs");
                }
                if (recordWidth >= 0 && rowWidth != recordWidth) {
                    return fail(token.line, "a row " + std::to_string(rowWidth) +
                                                " pixels wide in a glyph " +
                                                std::to_string(recordWidth) + " pixels wide");
                }
                recordWidth = rowWidth;
                rowWidth = 0;
                inRow = false;
                if (++rows > kMaxGlyphRows) {
                    return fail(token.line,
                                "a glyph of more than " + std::to_string(kMaxGlyphRows) + " rows");
                }
                set.push_back(token.value);
            } else {
                if (inRow || rows == 0) {
                    return fail(token.line, "character code " + std::to_string(token.value) +
                                                " where a row is not ended by 0");
                }
                const char character = recog::CharacterFromCode(token.value);
                if (character == '.' || !CharacterAllowed(set.front(), character)) {
                    return fail(token.line, "character code " + std::to_string(token.value) +
                                                " is not a character set " +
                                                std::to_string(set.front()) + " reads");
                }
                if (++records > kMaxGlyphRecordsPerSet) {
                    return fail(token.line, "more than " + std::to_string(kMaxGlyphRecordsPerSet) +
                                                " glyphs in one set");
                }
                set.push_back(token.value);
                recordStart = set.size();
                rows = 0;
                recordWidth = -1;
            }
        }
        if (!ended) {
            const bool recordOpen = set.size() > recordStart;
            return fail(tokens.empty() ? 1 : tokens.back().line,
                        recordOpen ? "the glyph record of line " + std::to_string(recordLine) +
                                         " has no end: the file ends inside it"
                                   : "set " + std::to_string(set.front()) + " has no end (2000)");
        }
        if (records == 0) {
            return fail(head.line, "set " + std::to_string(set.front()) + " has no glyphs");
        }
        sets.push_back(std::move(set));
    }
    if (sets.empty()) {
        error = "holds no glyph set";
        return false;
    }
    return true;
}

std::string FormatGlyphFile(std::span<const GlyphSetEntries> sets) {
    std::string text =
        "# Glyph sets learnt by calibration, as the glyph table holds them: set id, run\n"
        "# tolerance, row tolerance, one record a line (run lengths, 0 after each row, the\n"
        "# character code last), 2000 at the end of the set.\n";
    for (const GlyphSetEntries& set : sets) {
        if (set.size() < 4) {
            continue;
        }
        text += "\n" + std::to_string(set[0]) + ", " + std::to_string(set[1]) + ", " +
                std::to_string(set[2]) + ",\n";
        std::string record;
        for (std::size_t i = 3; i + 1 < set.size(); ++i) {
            record += std::to_string(set[i]) + ", ";
            if (set[i] < 0) {
                text += "# '" + std::string(1, recog::CharacterFromCode(set[i])) + "'\n";
                record.pop_back();
                text += record + "\n";
                record.clear();
            }
        }
        text += "2000,\n";
    }
    return text;
}

bool AddDumpedGlyph(std::vector<GlyphSetEntries>& sets, std::int32_t setId, char character,
                    const CxImage& glyph, std::string& error) {
    if (std::find(kGlyphSetIds.begin(), kGlyphSetIds.end(), setId) == kGlyphSetIds.end()) {
        error = "set id " + std::to_string(setId) + " is not a glyph set of the reader (" +
                SetIdList() + ")";
        return false;
    }
    if (!CharacterAllowed(setId, character)) {
        error = std::string("'") + character + "' is not a character set " + std::to_string(setId) +
                " reads";
        return false;
    }
    if (!glyph.IsValid() || glyph.Width() > kMaxGlyphRunLength || glyph.Height() > kMaxGlyphRows) {
        error = "the glyph picture is empty or larger than " + std::to_string(kMaxGlyphRunLength) +
                " x " + std::to_string(kMaxGlyphRows);
        return false;
    }
    std::vector<Colour> inks;
    if (setId == kRankGlyphs) {
        inks = {geometry::kRankBlack, geometry::kRankRed};
    } else {
        inks = {setId == kTokenDigits ? geometry::kTokenText : geometry::kBetText};
    }
    recog::GlyphMask mask;
    mask.width = glyph.Width();
    mask.height = glyph.Height();
    mask.ink.resize(static_cast<std::size_t>(mask.width) * static_cast<std::size_t>(mask.height));
    bool anyInk = false;
    for (int y = 0; y < mask.height; ++y) {
        for (int x = 0; x < mask.width; ++x) {
            const Colour pixel = FromQuad(glyph.PixelColor(x, mask.height - 1 - y));
            const bool ink = std::find(inks.begin(), inks.end(), pixel) != inks.end();
            mask.ink[static_cast<std::size_t>(y * mask.width + x)] = ink ? 1 : 0;
            anyInk = anyInk || ink;
        }
    }
    if (!anyInk) {
        error =
            "the glyph picture holds no pixel of set " + std::to_string(setId) + "'s text colour";
        return false;
    }
    std::vector<std::int32_t> record = recog::EncodeRunSignature(mask);
    record.back() = *recog::CharacterCode(character);

    auto set = std::find_if(sets.begin(), sets.end(), [setId](const GlyphSetEntries& entries) {
        return !entries.empty() && entries.front() == setId;
    });
    if (set == sets.end()) {
        const std::optional<recog::GlyphSection> builtIn =
            recog::FindSection(recog::GlyphTable(), setId);
        GlyphSetEntries entries = {setId, builtIn ? builtIn->runTolerance : 2,
                                   builtIn ? builtIn->rowTolerance : 1};
        if (builtIn) {
            for (const auto& existing : builtIn->records) {
                entries.insert(entries.end(), existing.begin(), existing.end());
            }
        }
        entries.push_back(recog::kSectionEnd);
        sets.push_back(std::move(entries));
        set = sets.end() - 1;
    }
    if (const std::optional<recog::GlyphSection> section = recog::FindSection(*set, setId)) {
        std::vector<std::int32_t> signature(record.begin(), record.end() - 1);
        signature.push_back(recog::kSignatureEnd);
        const char known = recog::MatchSignature(*section, signature);
        if (known != '.') {
            error = std::string("set ") + std::to_string(setId) + " already reads this glyph as '" +
                    known + "'";
            return false;
        }
    }
    set->insert(set->end() - 1, record.begin(), record.end());
    return true;
}

std::string CalibrationLoad::Summary() const {
    if (!folderFound) {
        return "Built-in pictures and fonts";
    }
    std::string line = "Calibration: " + std::to_string(templateIds.size()) + " pictures, " +
                       std::to_string(glyphSetIds.size()) + " fonts";
    if (!problems.empty()) {
        line += "; " + std::to_string(problems.size()) + " file" +
                (problems.size() == 1 ? "" : "s") + " refused, built-ins kept";
    }
    return line;
}

void ResetCalibration() {
    ClearCalibratedTemplates();
    recog::ClearCalibratedGlyphSets();
}

void InstallCalibration(const CalibrationSet& set) {
    ResetCalibration();
    for (const auto& [id, picture] : set.templates) {
        SetCalibratedTemplate(id, picture);
    }
    for (const GlyphSetEntries& entries : set.glyphSets) {
        recog::SetCalibratedGlyphSet(entries);
    }
}

CalibrationLoad ReadCalibration(const fs::path& folder, CalibrationSet& set) {
    set = {};
    CalibrationLoad load;
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) {
        if (fs::exists(fs::symlink_status(folder, ec))) {
            load.folderFound = true;
            load.problems.push_back(folder.string() + ": is not a folder");
        }
        return load;
    }
    load.folderFound = true;
    std::vector<fs::path> files;
    fs::directory_iterator it(folder, ec);
    if (ec) {
        load.problems.push_back(folder.string() + ": cannot be read: " + ec.message());
        return load;
    }
    for (int seen = 0; it != fs::directory_iterator(); it.increment(ec)) {
        if (ec) {
            load.problems.push_back(folder.string() + ": cannot be read: " + ec.message());
            break;
        }
        if (++seen > kMaxCalibrationEntries) {
            load.problems.push_back(folder.string() + ": more than " +
                                    std::to_string(kMaxCalibrationEntries) +
                                    " entries; the rest were not read");
            break;
        }
        files.push_back(it->path());
    }
    std::sort(files.begin(), files.end());
    for (const fs::path& file : files) {
        const std::string name = file.filename().string();
        std::string error;
        std::string bytes;
        if (name == kGlyphFileName) {
            std::vector<GlyphSetEntries> sets;
            if (ReadCalibrationFile(file, kMaxGlyphFileBytes, bytes, error) &&
                ParseGlyphFile(bytes, sets, error)) {
                set.glyphSets = std::move(sets);
            } else {
                load.problems.push_back(file.string() + ": " + error +
                                        "; the built-in fonts stay in force");
            }
            continue;
        }
        const int id = TemplateIdOfName(name);
        if (id < 0) {
            continue;  // not ours: a note the user keeps there, say
        }
        CxImage picture;
        if (ReadCalibrationFile(file, kMaxTemplateFileBytes, bytes, error) &&
            ParseTemplateFile(id,
                              {reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()},
                              picture, error)) {
            set.templates.emplace(id, std::move(picture));
        } else {
            load.problems.push_back(
                file.string() + ": " + error +
                (IsKnownTemplateId(id)
                     ? "; the built-in picture " + std::to_string(id) + " stays in force"
                     : std::string()));
        }
    }
    for (const auto& [id, picture] : set.templates) {
        load.templateIds.push_back(id);
    }
    for (const GlyphSetEntries& entries : set.glyphSets) {
        load.glyphSetIds.push_back(entries.front());
    }
    return load;
}

CalibrationLoad LoadCalibration(const fs::path& folder) {
    CalibrationSet set;
    const CalibrationLoad load = ReadCalibration(folder, set);
    InstallCalibration(set);
    return load;
}

CalibrationSet InstalledCalibration() {
    CalibrationSet set;
    set.templates = CalibratedTemplatesInForce();
    set.glyphSets = recog::CalibratedGlyphSetsInForce();
    return set;
}

ScopedCalibration::ScopedCalibration(const CalibrationSet& set) : before_(InstalledCalibration()) {
    InstallCalibration(set);
}

ScopedCalibration::~ScopedCalibration() { InstallCalibration(before_); }

CalibrationSet MergeCalibration(const CalibrationSet& base, const CalibrationSet& learnt) {
    CalibrationSet merged;
    merged.templates = base.templates;
    for (const auto& [id, picture] : learnt.templates) {
        merged.templates.insert_or_assign(id, picture);
    }
    merged.glyphSets = MergeGlyphSets(base.glyphSets, learnt.glyphSets);
    return merged;
}

namespace testing {
FileStepCall SetFileStepCall(FileStepCall call) {
    const FileStepCall previous = g_fileStepCall;
    g_fileStepCall = call;
    return previous;
}
}  // namespace testing

bool SaveCalibration(const fs::path& folder, const CalibrationSet& set, std::string& error) {
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec) {
        error = "create_directories(" + folder.string() + "): " + ec.message();
        return false;
    }
    FolderFiles current;
    if (!ReadCalibrationFiles(folder, current, error)) {
        return false;
    }
    FolderFiles target = current;
    for (const auto& [id, picture] : set.templates) {
        CxImage copy = picture;
        const std::vector<std::uint8_t> bytes = copy.EncodeBmp();
        const std::string name = TemplateFileName(id);
        if (bytes.empty()) {
            error = (folder / name).string() + ": " + copy.LastError();
            return false;
        }
        target[name] = std::string(bytes.begin(), bytes.end());
    }
    if (!set.glyphSets.empty()) {
        // A glyph file the loader refuses adds nothing; it is kept in previous/ all the same.
        std::vector<GlyphSetEntries> earlier;
        std::string ignored;
        if (const auto it = current.find(std::string(kGlyphFileName));
            it == current.end() || !ParseGlyphFile(it->second, earlier, ignored)) {
            earlier.clear();
        }
        target[std::string(kGlyphFileName)] =
            FormatGlyphFile(MergeGlyphSets(earlier, set.glyphSets));
    }
    return ChangeFiles(folder, current, target, error);
}

bool RemoveCalibration(const fs::path& folder, int& removed, std::string& error) {
    removed = 0;
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) {
        return true;
    }
    FolderFiles current;
    if (!ReadCalibrationFiles(folder, current, error) ||
        !ChangeFiles(folder, current, FolderFiles(), error)) {
        return false;
    }
    removed = static_cast<int>(current.size());
    return true;
}

bool HasPreviousCalibration(const fs::path& folder) {
    std::error_code ec;
    return fs::is_directory(folder / std::string(kPreviousFolderName), ec);
}

bool RestorePreviousCalibration(const fs::path& folder, int& restored, std::string& error) {
    restored = 0;
    if (!HasPreviousCalibration(folder)) {
        error = (folder / std::string(kPreviousFolderName)).string() +
                ": no previous calibration is kept there";
        return false;
    }
    FolderFiles previous;
    FolderFiles current;
    if (!ReadCalibrationFiles(folder / std::string(kPreviousFolderName), previous, error) ||
        !ReadCalibrationFiles(folder, current, error) ||
        !ChangeFiles(folder, current, previous, error)) {
        return false;
    }
    restored = static_cast<int>(previous.size());
    return true;
}

}  // namespace screen
