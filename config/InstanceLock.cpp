#include "config/InstanceLock.h"

#include <charconv>

namespace config {
namespace {

bool IsNameCharacter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' ||
           c == '_' || c == '-';
}

template <typename Number>
std::optional<Number> ParseNumber(std::string_view text, int base) {
    if (base == 16 && (text.starts_with("0x") || text.starts_with("0X"))) {
        text.remove_prefix(2);
    }
    Number value{};
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    if (error != std::errc() || end != text.data() + text.size() || text.empty()) {
        return std::nullopt;
    }
    return value;
}

}  // namespace

std::string InstanceLock::FileNameFor(std::string_view displayName) {
    // "host:display.screen": the screen does not make another display, nor does "unix".
    std::string_view host;
    std::string_view number = displayName;
    if (const std::size_t colon = displayName.rfind(':'); colon != std::string_view::npos) {
        host = displayName.substr(0, colon);
        number = displayName.substr(colon + 1);
    }
    if (host == "unix") {
        host = {};
    }
    if (const std::size_t dot = number.find('.'); dot != std::string_view::npos) {
        number = number.substr(0, dot);
    }
    std::string name = "display-";
    for (const char c : host) {
        name += IsNameCharacter(c) ? c : '_';
    }
    name += '_';
    for (const char c : number) {
        name += IsNameCharacter(c) ? c : '_';
    }
    return name + ".lock";
}

InstanceLock::Holder InstanceLock::ParseHolder(std::string_view text) {
    Holder holder;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        const std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        if (line.starts_with("pid=")) {
            holder.pid = ParseNumber<std::int64_t>(line.substr(4), 10);
            if (holder.pid && *holder.pid <= 0) {
                holder.pid.reset();
            }
        } else if (line.starts_with("window=")) {
            holder.window = ParseNumber<std::uint64_t>(line.substr(7), 16);
            if (holder.window && *holder.window == 0) {
                holder.window.reset();
            }
        }
    }
    return holder;
}

std::string InstanceLock::RecordText(std::int64_t pid, std::optional<std::uint64_t> window) {
    std::string text = "pid=" + std::to_string(pid) + "\n";
    if (window) {
        char hex[32];
        const auto end = std::to_chars(hex, hex + sizeof hex, *window, 16).ptr;
        text += "window=0x" + std::string(hex, end) + "\n";
    }
    return text;
}

bool InstanceLock::PublishWindow(std::uint64_t window) {
    if (outcome_ != Outcome::Acquired) {
        error_ = "the instance lock is not held";
        return false;
    }
    holder_.window = window;
    return WriteRecord(RecordText(ThisProcessId(), window));
}

}  // namespace config
