#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace config {

/// An INI text held line by line, read and edited the way the settings file has always been:
///
/// - A line whose first non-blank character is '[' opens a section; its name runs to the first
///   ']' (or the end of the line), blanks around it trimmed.
/// - A line holding '=' inside a section is a key line: the key is the text before the first
///   '=', the value the text after it, blanks around both trimmed. Keys keep every character,
///   so "PlaySpeed:" and "PlaySpeed" are two different keys.
/// - Section and key names match without regard to ASCII letter case.
/// - Of duplicate sections only the first counts; of duplicate keys in it, the first.
/// - Every other line (comments, garbage, keys before the first section) is ignored on read
///   and kept byte for byte on write, as is every line end (LF or CR LF).
class IniFile {
public:
    /// Parses any bytes; nothing is rejected, lines that mean nothing are only kept.
    static IniFile Parse(std::string_view text);

    /// The value of `key` in the first section named `section`, or nullopt when there is none.
    std::optional<std::string> Find(std::string_view section, std::string_view key) const;

    /// Sets `key` in the first section named `section` to `value`: the first matching key line
    /// gets the new value (its text up to '=' is kept); a missing key is added after the
    /// section's last non-blank line; a missing section is added at the end of the text.
    /// Returns false, changing nothing, for names or values that could not be read back as
    /// written: an empty name, a line break or NUL anywhere, '=' in a key, ']' in a section,
    /// a key starting with '['.
    bool Set(std::string_view section, std::string_view key, std::string_view value);

    /// The whole text, ready to be written. New lines use the text's own line end (the first
    /// one found; LF for a text that has none).
    std::string Text() const;

    /// Reads an integer the way the settings file's integers have always been read: leading
    /// blanks, an optional sign, then decimal digits up to the first non-digit; no digits read
    /// 0. Digits beyond 32 bits wrap modulo 2^32 (4294967297 reads 1), like a 32-bit
    /// conversion, so any length of digits gives a defined result.
    static std::int32_t ParseInt(std::string_view text);

private:
    enum class LineEnd { None, Lf, CrLf };
    struct Line {
        std::string text;
        LineEnd end = LineEnd::None;
    };

    /// The first section called `section`: the index of its header line and one past its end.
    struct SectionSpan {
        std::size_t header = 0;
        std::size_t end = 0;
    };
    std::optional<SectionSpan> FindSection(std::string_view section) const;
    void EndLastLine();

    std::vector<Line> lines_;
    LineEnd newLineEnd_ = LineEnd::Lf;
};

}  // namespace config
