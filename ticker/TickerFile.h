#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/Clock.h"
#include "ticker/TickerEntry.h"

namespace ticker {

/// A ticker file is fetched whole; anything larger is refused before it reaches the parser.
inline constexpr std::size_t kMaxTickerFileBytes = 1024 * 1024;

/// The outcome of reading one date-and-time line.
enum class DateLineKind {
    Valid,       ///< date and time read; `when` is set
    Unreadable,  ///< a number is missing or absurd: the record is skipped
    NoSeparator  ///< neither a blank nor a minus sign: parsing of the file stops here
};

struct DateLine {
    DateLineKind kind = DateLineKind::Unreadable;
    platform::LocalDateTime when;
};

/// Reads "M/D/YYYY H:MM[ PM]" or "M/D/YYYY-H:MM": the first blank (else the first minus) ends
/// the date, blanks and minus signs after it are skipped, then hour and minute follow. A "P"
/// right before the first "M" of the time adds 12 hours; the calendar then carries hour 24
/// and any other overflow into the next day, month or year.
DateLine ParseTickerDateLine(std::string_view line);

/// A duration line: leading blanks, an optional sign, digits up to the first non-digit; no
/// digits reads as 0. Values beyond 32 bits saturate.
std::int32_t ParseTickerDuration(std::string_view line);

/// Cuts the content (up to its first NUL) into non-empty lines at runs of CR and LF.
std::vector<std::string_view> SplitTickerLines(std::string_view content);

/// The entries of a ticker file in file order. A record joins the list once its fifth line is
/// read; an incomplete last record is dropped; a record with an unreadable time is skipped; a
/// date line without blank or minus ends the parse, keeping the entries before it.
std::vector<TickerEntry> ParseTickerFile(std::string_view content);

}  // namespace ticker
