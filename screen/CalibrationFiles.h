#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "image/CxImage.h"

namespace screen {

/// The user's calibration: pictures and fonts learnt from the user's own screen, kept in a
/// folder as `<template id>.bmp` (one per template the reader searches for, the size of the
/// built-in one) and `glyphs.txt` (glyph sets in the glyph table's own format). Loaded over
/// the built-ins; every file is checked first, and a file that fails its check changes
/// nothing: the built-in pictures or glyph sets it would have replaced stay in force.

/// The folder's name under the user's data folder.
inline constexpr std::string_view kCalibrationFolderName = "calibration";
/// The glyph sets' file in the folder.
inline constexpr std::string_view kGlyphFileName = "glyphs.txt";

/// Bounds of what a calibration file may hold; larger files are refused unread.
inline constexpr std::uintmax_t kMaxTemplateFileBytes = 256 * 1024;
inline constexpr std::uintmax_t kMaxGlyphFileBytes = 1024 * 1024;
inline constexpr int kMaxGlyphRunLength = 256;
inline constexpr int kMaxGlyphRows = 64;
inline constexpr int kMaxGlyphRecordsPerSet = 512;
inline constexpr int kMaxGlyphTolerance = 8;
/// The folder is read no further than this many entries.
inline constexpr int kMaxCalibrationEntries = 256;

/// The template ids the reader searches for, in id order: the files a folder may hold.
std::span<const int> CalibrationTemplateIds();
/// The glyph set ids the reader reads with.
std::span<const std::int32_t> CalibrationGlyphSetIds();

/// Checks the bytes of a template file against what the reader needs of template `id`: a
/// known id, a well-formed BMP of exactly the built-in template's size, within the size
/// bound. On success `picture` is its 24-bit picture; otherwise `error` says what is wrong.
bool ParseTemplateFile(int id, std::span<const std::uint8_t> bytes, CxImage& picture,
                       std::string& error);

/// One glyph set as the glyph table holds it: set id, run tolerance, row tolerance, the
/// records (run lengths, 0 after each row, the character code last), the section end 2000.
using GlyphSetEntries = std::vector<std::int32_t>;

/// Parses a glyph file: integers separated by commas and white space, "#" starts a comment
/// running to the line's end; one section after another as the glyph table holds them.
/// Every set id must be a reader's set and appear once; every record must end (rows of
/// positive run lengths of one width, each ended by 0, then a character code the set may
/// read); every section must end with 2000. False with `error` ("line N: ...") on the first
/// fault; `sets` is then empty.
bool ParseGlyphFile(std::string_view text, std::vector<GlyphSetEntries>& sets, std::string& error);

/// The text of a glyph file holding `sets`, one record a line with its character in a
/// comment above it; ParseGlyphFile reads it back to the same sets.
std::string FormatGlyphFile(std::span<const GlyphSetEntries> sets);

/// Adds the glyph of a dump-mode picture (the two-colour glyph as the reader cut it: text
/// colour of the set's font on anything else) to `sets` as character `character` of set
/// `setId`. A set the list lacks starts as the built-in one, so the glyphs it knew stay
/// known. False with `error` for a set or character the reader does not use, a picture
/// without text pixels or one the set already reads.
bool AddDumpedGlyph(std::vector<GlyphSetEntries>& sets, std::int32_t setId, char character,
                    const CxImage& glyph, std::string& error);

/// What loading a calibration folder did.
struct CalibrationLoad {
    bool folderFound = false;
    std::vector<int> templateIds;           ///< installed over the built-ins
    std::vector<std::int32_t> glyphSetIds;  ///< installed over the built-ins
    std::vector<std::string> problems;      ///< one line per refused file, naming it

    /// One line for the status line: what is in force, and how many files were refused.
    std::string Summary() const;
};

/// A calibration ready to be saved: pictures by template id and glyph sets.
struct CalibrationSet {
    std::map<int, CxImage> templates;
    std::vector<GlyphSetEntries> glyphSets;
};

/// Reads and checks every file of the folder, installing nothing: `set` gets the files that
/// pass. A missing folder is no problem (nothing calibrated). Files of other names are left
/// alone.
CalibrationLoad ReadCalibration(const std::filesystem::path& folder, CalibrationSet& set);

/// Puts the built-ins back in force, then reads and checks every file of the folder and
/// installs those that pass (ReadCalibration, then InstallCalibration). Main thread, before
/// the reader runs or between its ticks.
CalibrationLoad LoadCalibration(const std::filesystem::path& folder);

/// Puts every built-in template and glyph set back in force (the folder is not touched).
void ResetCalibration();

/// Installs a calibration in memory over the built-ins, without files (built-ins in force
/// for whatever it lacks). Main thread, between reader ticks.
void InstallCalibration(const CalibrationSet& set);

/// The calibration installed now (what InstallCalibration or LoadCalibration put in force).
/// Main thread.
CalibrationSet InstalledCalibration();

/// Installs a calibration for as long as it lives, and puts back the one installed before on
/// every way out of the scope, an exception included: a read with pictures that are not the
/// user's (a read-back before a save) never leaves them in force. Main thread, between reader
/// ticks.
class ScopedCalibration {
public:
    explicit ScopedCalibration(const CalibrationSet& set);
    ~ScopedCalibration();
    ScopedCalibration(const ScopedCalibration&) = delete;
    ScopedCalibration& operator=(const ScopedCalibration&) = delete;

private:
    CalibrationSet before_;
};

/// The calibration in force after `learnt` is saved over `base`: every picture of `learnt`
/// replaces the one of its id, the others of `base` stay; a glyph set both hold keeps every
/// glyph of `base` behind the glyphs of `learnt` (which the reader tries first, and which
/// replace a glyph of the same shape), with the stricter of the two tolerances, so glyphs
/// that had to be told apart in either stay apart. Beyond kMaxGlyphRecordsPerSet glyphs the
/// oldest of `base` are left out.
CalibrationSet MergeCalibration(const CalibrationSet& base, const CalibrationSet& learnt);

/// The subfolder of a calibration folder that keeps the calibration files as they were before
/// the last change (save, reset or restore): one generation, replaced by the next change.
inline constexpr std::string_view kPreviousFolderName = "previous";

/// Saves a calibration over what `folder` (made when missing) holds, as MergeCalibration
/// says: pictures and glyph sets the set lacks stay as they were. Before anything changes the
/// folder's calibration files are copied to `previous/`. All or nothing: each file is written
/// whole, and when one write fails every file changed so far is put back byte for byte, so
/// the folder holds the earlier calibration or the new one, never a mix. A calibration file
/// that cannot be read (not a regular file, larger than its bound) cannot be kept, so the
/// save refuses to touch the folder. Files of other names are kept. False with `error` naming
/// the file and the call that failed.
bool SaveCalibration(const std::filesystem::path& folder, const CalibrationSet& set,
                     std::string& error);

/// Removes the calibration files (known template ids, the glyph file) from `folder` after
/// keeping them in `previous/`: the companion goes back to its built-ins at the next start.
/// All or nothing, as SaveCalibration. `removed` counts the files removed. False with `error`
/// when a file could not be kept or removed; the folder is then as it was.
bool RemoveCalibration(const std::filesystem::path& folder, int& removed, std::string& error);

/// Whether `folder` keeps a previous calibration to restore.
bool HasPreviousCalibration(const std::filesystem::path& folder);

/// Puts the calibration files kept in `previous/` back in `folder`, byte for byte (files the
/// previous calibration did not have are removed), and keeps the ones they replace in
/// `previous/` in turn, so a restore can itself be undone. All or nothing, as
/// SaveCalibration. `restored` counts the files the previous calibration has. False with
/// `error` when there is none or a file could not be read, written or removed.
bool RestorePreviousCalibration(const std::filesystem::path& folder, int& restored,
                                std::string& error);

namespace testing {
/// Called before each file a save, reset or restore writes or removes, with its path; a call
/// that returns false makes that step fail as a failed system call would. Tests put one in
/// place to fail a chosen step; nullptr (the default) fails none. Returns the previous call.
using FileStepCall = bool (*)(const std::filesystem::path& file);
FileStepCall SetFileStepCall(FileStepCall call);
}  // namespace testing

}  // namespace screen
