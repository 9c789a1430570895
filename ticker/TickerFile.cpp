#include "ticker/TickerFile.h"

#include <limits>

namespace ticker {
namespace {

// Field values beyond this are taken as unreadable rather than carried by the calendar: no
// real date needs them, and the bound keeps the carry arithmetic far from overflow.
constexpr std::int64_t kMaxFieldMagnitude = 1'000'000'000;

bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// Reads a decimal integer the way the C library's %d does: leading white space, an optional
// sign, then at least one digit. The value saturates at `limit` in magnitude.
bool ReadInteger(std::string_view text, std::size_t& pos, std::int64_t limit,
                 std::int64_t& value) {
    while (pos < text.size() && IsSpace(text[pos])) {
        ++pos;
    }
    bool negative = false;
    if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
        negative = text[pos] == '-';
        ++pos;
    }
    if (pos >= text.size() || !IsDigit(text[pos])) {
        return false;
    }
    std::int64_t magnitude = 0;
    while (pos < text.size() && IsDigit(text[pos])) {
        if (magnitude <= limit) {
            magnitude = magnitude * 10 + (text[pos] - '0');
        }
        ++pos;
    }
    if (magnitude > limit) {
        magnitude = limit;
    }
    value = negative ? -magnitude : magnitude;
    return true;
}

bool Expect(std::string_view text, std::size_t& pos, char wanted) {
    if (pos < text.size() && text[pos] == wanted) {
        ++pos;
        return true;
    }
    return false;
}

bool ReadField(std::string_view text, std::size_t& pos, std::int64_t& value) {
    return ReadInteger(text, pos, kMaxFieldMagnitude + 1, value) &&
           value <= kMaxFieldMagnitude && value >= -kMaxFieldMagnitude;
}

std::int64_t FloorDiv(std::int64_t a, std::int64_t b) {
    const std::int64_t q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

// Days from 1970-01-01 to a proleptic Gregorian date (month 1..12).
std::int64_t DaysFromCivil(std::int64_t year, std::int64_t month, std::int64_t day) {
    year -= month <= 2 ? 1 : 0;
    const std::int64_t era = FloorDiv(year, 400);
    const std::int64_t yearOfEra = year - era * 400;
    const std::int64_t dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const std::int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + dayOfEra - 719468;
}

// Carries out-of-range fields the way the C library's calendar conversion does: months into
// years first, then days, hours and minutes as plain offsets from the first of the month.
std::optional<platform::LocalDateTime> Normalise(std::int64_t year, std::int64_t month,
                                                 std::int64_t day, std::int64_t hour,
                                                 std::int64_t minute) {
    const std::int64_t monthsFromJanuary = month - 1;
    year += FloorDiv(monthsFromJanuary, 12);
    month = monthsFromJanuary - FloorDiv(monthsFromJanuary, 12) * 12 + 1;
    const std::int64_t days = DaysFromCivil(year, month, 1) + day - 1;
    const std::int64_t seconds = days * 86400 + hour * 3600 + minute * 60;
    static const std::int64_t kEarliest = DaysFromCivil(1, 1, 1) * 86400;
    static const std::int64_t kLatest = DaysFromCivil(9999, 12, 31) * 86400 + 86399;
    if (seconds < kEarliest || seconds > kLatest) {
        return std::nullopt;
    }
    return platform::FromSecondsSinceEpoch(seconds);
}

}  // namespace

DateLine ParseTickerDateLine(std::string_view line) {
    std::size_t separator = line.find(' ');
    if (separator == std::string_view::npos) {
        separator = line.find('-');
    }
    if (separator == std::string_view::npos) {
        return {DateLineKind::NoSeparator, {}};
    }

    std::int64_t month = 0;
    std::int64_t day = 0;
    std::int64_t year = 0;
    std::size_t pos = 0;
    const bool dateRead = ReadField(line, pos, month) && Expect(line, pos, '/') &&
                          ReadField(line, pos, day) && Expect(line, pos, '/') &&
                          ReadField(line, pos, year);

    pos = separator;
    while (pos < line.size() && (line[pos] == ' ' || line[pos] == '-')) {
        ++pos;
    }
    const std::size_t timeStart = pos;
    std::int64_t hour = 0;
    std::int64_t minute = 0;
    const bool timeRead =
        ReadField(line, pos, hour) && Expect(line, pos, ':') && ReadField(line, pos, minute);
    if (!dateRead || !timeRead) {
        return {DateLineKind::Unreadable, {}};
    }

    // Only "PM" changes anything: "12:30 PM" becomes hour 24 and "12:30 AM" stays 12:30.
    const std::size_t letterM = line.find('M', timeStart);
    if (letterM != std::string_view::npos && letterM > 0 && line[letterM - 1] == 'P') {
        hour += 12;
    }

    const std::optional<platform::LocalDateTime> when = Normalise(year, month, day, hour, minute);
    if (!when) {
        return {DateLineKind::Unreadable, {}};
    }
    return {DateLineKind::Valid, *when};
}

std::int32_t ParseTickerDuration(std::string_view line) {
    constexpr std::int64_t kLimit = std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1;
    std::size_t pos = 0;
    std::int64_t value = 0;
    if (!ReadInteger(line, pos, kLimit, value)) {
        return 0;
    }
    if (value > std::numeric_limits<std::int32_t>::max()) {
        return std::numeric_limits<std::int32_t>::max();
    }
    if (value < std::numeric_limits<std::int32_t>::min()) {
        return std::numeric_limits<std::int32_t>::min();
    }
    return static_cast<std::int32_t>(value);
}

std::vector<std::string_view> SplitTickerLines(std::string_view content) {
    const std::size_t nul = content.find('\0');
    if (nul != std::string_view::npos) {
        content = content.substr(0, nul);
    }
    std::vector<std::string_view> lines;
    std::size_t pos = 0;
    while (pos < content.size()) {
        const std::size_t lineEnd = content.find_first_of("\r\n", pos);
        const std::size_t stop = lineEnd == std::string_view::npos ? content.size() : lineEnd;
        if (stop > pos) {
            lines.push_back(content.substr(pos, stop - pos));
        }
        pos = stop + 1;
    }
    return lines;
}

std::vector<TickerEntry> ParseTickerFile(std::string_view content) {
    const std::vector<std::string_view> lines = SplitTickerLines(content);
    std::vector<TickerEntry> entries;
    for (std::size_t first = 0; first < lines.size(); first += 5) {
        const DateLine start = ParseTickerDateLine(lines[first]);
        if (start.kind == DateLineKind::NoSeparator) {
            break;
        }
        if (first + 1 >= lines.size()) {
            break;
        }
        const DateLine end = ParseTickerDateLine(lines[first + 1]);
        if (end.kind == DateLineKind::NoSeparator) {
            break;
        }
        if (first + 4 >= lines.size()) {
            break;  // an incomplete record at the end of the file
        }
        if (start.kind != DateLineKind::Valid || end.kind != DateLineKind::Valid) {
            continue;
        }
        entries.push_back(TickerEntry{start.when, end.when, ParseTickerDuration(lines[first + 2]),
                                      std::string(lines[first + 3]),
                                      std::string(lines[first + 4])});
    }
    return entries;
}

}  // namespace ticker
