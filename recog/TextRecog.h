#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Desktop.h"
#include "platform/Geometry.h"
#include "image/Colour.h"
#include "image/CxImage.h"
#include "image/WindowCapture.h"

namespace recog {

/// Reads text drawn in the game's pixel fonts out of a rectangle of the game window: reduces
/// it to two colours, cuts it into glyphs at empty columns, encodes each glyph as rows of run
/// lengths and looks it up in the built-in glyph table (one section per font). The screen
/// reader owns one and calls Init before every read; nothing is kept between reads.
/// Main thread only.
class TextRecog {
public:
    /// Reads crop the window capture of `capture`, which must outlive this object.
    explicit TextRecog(const screen::WindowCapture& capture);
    virtual ~TextRecog() = default;

    /// Stores the window to read from, the anchor of the game area and the glyph set id.
    void Init(platform::WindowId window, int anchorX, int anchorY, int glyphSetId);

    /// The characters of the glyphs found from left to right in `rect` (window coordinates,
    /// inclusive), "." for each glyph the table does not know, empty when no glyph is found.
    /// A glyph is only found after an empty column, and the last glyph needs an empty column
    /// after it. With `dump` on and a dump folder set, unknown glyphs are dumped.
    std::string ReadText(const platform::Rect& rect, screen::Colour textColour,
                         screen::Colour backColour, bool dump, int tolerance, int gap,
                         bool tight);

    /// The run signatures of the glyphs ReadText cuts from `rect`, left to right, each made as
    /// MatchGlyph makes it (empty for a glyph in which no pixel became text). Calibration
    /// labels them to build glyph sets the reader will cut and match the same way.
    std::vector<std::vector<std::int32_t>> GlyphSignatures(const platform::Rect& rect,
                                                           screen::Colour textColour,
                                                           screen::Colour backColour, int tolerance,
                                                           int gap, bool tight);

    /// The character of the first record of the glyph set that the glyph matches, or '.'.
    char MatchGlyph(const screen::CxImage& glyph, screen::Colour textColour,
                    screen::Colour backColour, int tolerance) const;

    /// Writes an unknown glyph to "<prefix><n>.bmp" and its run signature to the debug log,
    /// once per distinct glyph picture in a run of the program. Nothing for a glyph without
    /// text pixels.
    void DumpGlyph(const screen::CxImage& glyph, screen::Colour textColour,
                   screen::Colour backColour, int tolerance, const std::string& prefix);

    /// The folder unknown glyphs are dumped to ("<folder>/new_lett_<n>.bmp"); empty (the
    /// default) takes the process-wide dump folder (EnableGlyphDump), and with none, dumping
    /// is off whatever ReadText's dump flag says.
    void SetDumpFolder(std::filesystem::path folder) { dumpFolder_ = std::move(folder); }

    /// Column scans of a two-colour strip, columns from 0 at its left edge. A column is empty
    /// when none of its pixels has the text colour.
    /// FindGlyphStart: from `startColumn`, passes columns until an empty one has been seen;
    /// the first non-empty column after that gives its left neighbour. -1 at the right edge.
    static int FindGlyphStart(const screen::CxImage& strip, int startColumn,
                              screen::Colour textColour);
    /// FindGlyphEnd: the first empty column from `startColumn`; -1 at the right edge.
    static int FindGlyphEnd(const screen::CxImage& strip, int startColumn,
                            screen::Colour textColour);

    platform::WindowId Window() const { return window_; }
    int AnchorX() const { return anchorX_; }
    int AnchorY() const { return anchorY_; }
    int GlyphSetId() const { return glyphSetId_; }

private:
    /// ReadText's cutting: calls `onGlyph` with each glyph's picture (or an empty picture when
    /// it could not be cut), left to right.
    template <typename OnGlyph>
    void CutGlyphs(const platform::Rect& rect, screen::Colour textColour, screen::Colour backColour,
                   int tolerance, int gap, bool tight, OnGlyph&& onGlyph);

    const screen::WindowCapture* capture_;
    platform::WindowId window_ = platform::kNoWindow;
    int anchorX_ = 0;
    int anchorY_ = 0;
    int glyphSetId_ = 0;
    std::filesystem::path dumpFolder_;
};

/// Every pixel of `bitmap` whose red, green and blue each lie within the tolerance of the
/// text colour's (inclusive) becomes exactly the text colour, every other pixel exactly the
/// background colour. `out` is a 24-bit image of the same size. True when any pixel became
/// text.
bool Binarize(const screen::CxImage& bitmap, screen::Colour textColour,
              screen::Colour backColour, int tolerance, screen::CxImage& out);

/// Direction of FindColourPixel's row walk.
enum class RowSearch { Down, Up };

/// The first pixel of exactly `colour`, walking rows from `fromRow` to `toRow` (from the top
/// of the picture, inclusive, in the given direction) and in each row the columns
/// `firstColumn` to `lastColumn` from left to right. Ranges are clipped to the picture.
std::optional<platform::Point> FindColourPixel(const screen::CxImage& bitmap,
                                               screen::Colour colour, int firstColumn,
                                               int lastColumn, int fromRow, int toRow,
                                               RowSearch direction);

/// CRC-32-table hash of a picture's pixel bytes, rows from the top, 3 * width bytes each
/// (row padding left out): h starts all ones, h := ~(T[(h ^ b) & 255] ^ (h >> 8)).
std::uint32_t GlyphHash(const screen::CxImage& bitmap);

/// The digits of a text as a number: every other character is passed over; a leading "-"
/// negates. 0 without digits. Saturates at the int range instead of overflowing.
int TextToInt(std::string_view text);

/// The debug log of the glyph dump. No file (the default) writes nothing. The first write
/// after setting a file deletes the old file.
void SetDebugLogFile(std::filesystem::path file);
/// Formats one line (at most 65535 characters) and appends it to the debug log.
void WriteDebugLog(const char* format, ...);

/// Installs a calibrated glyph set over the built-in section of its set id. `section` holds
/// one section as the glyph table does: set id, run tolerance, row tolerance, the records,
/// the section end. False, nothing changed, when it is not such a section. The caller has
/// checked the records. Main thread, between reads only.
bool SetCalibratedGlyphSet(std::vector<std::int32_t> section);
/// Puts every built-in glyph set back in force. Main thread, between reads only.
void ClearCalibratedGlyphSets();
/// The calibrated glyph sets installed now, in set id order, each as SetCalibratedGlyphSet
/// took it. Main thread.
std::vector<std::vector<std::int32_t>> CalibratedGlyphSetsInForce();

/// Turns the dump mode on for every reader of the process: unknown glyphs go to
/// "<folder>/new_lett_<n>.bmp" and their records to "<folder>/debug.log", where calibration
/// picks them up (zindle-tool calibration glyph). An empty folder turns it off. Main thread.
void EnableGlyphDump(std::filesystem::path folder);
/// The folder of the process-wide dump mode; empty while it is off.
const std::filesystem::path& GlyphDumpFolder();

/// Forgets the glyphs dumped so far and restarts the dump counter (tests).
void ResetGlyphDump();

}  // namespace recog
