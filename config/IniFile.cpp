#include "config/IniFile.h"

#include <algorithm>

namespace config {
namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

std::string_view Trim(std::string_view text) {
    while (!text.empty() && IsBlank(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && IsBlank(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

/// Names compare by ASCII letters only, so bytes of other code pages match only themselves.
bool EqualNoCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return LowerAscii(x) == LowerAscii(y);
           });
}

/// The section name of a header line, or nullopt for any other line.
std::optional<std::string_view> SectionName(std::string_view line) {
    const std::string_view text = Trim(line);
    if (text.empty() || text.front() != '[') {
        return std::nullopt;
    }
    const std::string_view inside = text.substr(1);
    return Trim(inside.substr(0, inside.find(']')));
}

struct KeyLine {
    std::string_view key;
    std::size_t equalsAt = 0;
};

/// The key of a key line, or nullopt for any other line (headers included).
std::optional<KeyLine> ParseKeyLine(std::string_view line) {
    if (SectionName(line)) {
        return std::nullopt;
    }
    const std::size_t equalsAt = line.find('=');
    if (equalsAt == std::string_view::npos) {
        return std::nullopt;
    }
    const std::string_view key = Trim(line.substr(0, equalsAt));
    if (key.empty()) {
        return std::nullopt;
    }
    return KeyLine{key, equalsAt};
}

bool HasLineBreakOrNul(std::string_view text) {
    return text.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos;
}

}  // namespace

IniFile IniFile::Parse(std::string_view text) {
    IniFile file;
    bool endSeen = false;
    while (!text.empty()) {
        const std::size_t lf = text.find('\n');
        Line line;
        if (lf == std::string_view::npos) {
            line.text = std::string(text);
            text = {};
        } else {
            std::string_view body = text.substr(0, lf);
            line.end = LineEnd::Lf;
            if (!body.empty() && body.back() == '\r') {
                body.remove_suffix(1);
                line.end = LineEnd::CrLf;
            }
            line.text = std::string(body);
            text.remove_prefix(lf + 1);
            if (!endSeen) {
                file.newLineEnd_ = line.end;
                endSeen = true;
            }
        }
        file.lines_.push_back(std::move(line));
    }
    return file;
}

std::optional<IniFile::SectionSpan> IniFile::FindSection(std::string_view section) const {
    section = Trim(section);
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        const auto name = SectionName(lines_[i].text);
        if (!name || !EqualNoCase(*name, section)) {
            continue;
        }
        SectionSpan span{i, i + 1};
        while (span.end < lines_.size() && !SectionName(lines_[span.end].text)) {
            ++span.end;
        }
        return span;
    }
    return std::nullopt;
}

std::optional<std::string> IniFile::Find(std::string_view section, std::string_view key) const {
    key = Trim(key);
    const auto span = FindSection(section);
    if (!span || key.empty()) {
        return std::nullopt;
    }
    for (std::size_t i = span->header + 1; i < span->end; ++i) {
        const std::string_view line = lines_[i].text;
        const auto keyLine = ParseKeyLine(line);
        if (keyLine && EqualNoCase(keyLine->key, key)) {
            return std::string(Trim(line.substr(keyLine->equalsAt + 1)));
        }
    }
    return std::nullopt;
}

void IniFile::EndLastLine() {
    if (!lines_.empty() && lines_.back().end == LineEnd::None) {
        lines_.back().end = newLineEnd_;
    }
}

bool IniFile::Set(std::string_view section, std::string_view key, std::string_view value) {
    section = Trim(section);
    key = Trim(key);
    if (section.empty() || key.empty() || HasLineBreakOrNul(section) || HasLineBreakOrNul(key) ||
        HasLineBreakOrNul(value) || section.find(']') != std::string_view::npos ||
        key.find('=') != std::string_view::npos || key.front() == '[') {
        return false;
    }
    const std::string keyLineText = std::string(key) + "=" + std::string(value);

    const auto span = FindSection(section);
    if (!span) {
        EndLastLine();
        if (!lines_.empty() && !Trim(lines_.back().text).empty()) {
            lines_.push_back({"", newLineEnd_});
        }
        lines_.push_back({"[" + std::string(section) + "]", newLineEnd_});
        lines_.push_back({keyLineText, newLineEnd_});
        return true;
    }

    std::size_t lastFilled = span->header;
    for (std::size_t i = span->header + 1; i < span->end; ++i) {
        Line& line = lines_[i];
        const auto keyLine = ParseKeyLine(line.text);
        if (keyLine && EqualNoCase(keyLine->key, key)) {
            // Keep the line's own spelling of the key and its spacing before '='.
            line.text = line.text.substr(0, keyLine->equalsAt + 1) + std::string(value);
            return true;
        }
        if (!Trim(line.text).empty()) {
            lastFilled = i;
        }
    }
    // After the section's last filled line, so a blank line before the next section stays.
    if (lastFilled + 1 == lines_.size()) {
        EndLastLine();
    }
    const auto at = lines_.begin() + static_cast<std::ptrdiff_t>(lastFilled + 1);
    lines_.insert(at, Line{keyLineText, newLineEnd_});
    return true;
}

std::string IniFile::Text() const {
    std::string text;
    for (const Line& line : lines_) {
        text += line.text;
        if (line.end == LineEnd::Lf) {
            text += '\n';
        } else if (line.end == LineEnd::CrLf) {
            text += "\r\n";
        }
    }
    return text;
}

std::int32_t IniFile::ParseInt(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && IsBlank(text[i])) {
        ++i;
    }
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    // Unsigned arithmetic wraps by definition, so no length of digits can overflow.
    std::uint32_t magnitude = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        magnitude = magnitude * 10u + static_cast<std::uint32_t>(text[i] - '0');
    }
    if (negative) {
        magnitude = 0u - magnitude;
    }
    return static_cast<std::int32_t>(magnitude);
}

}  // namespace config
