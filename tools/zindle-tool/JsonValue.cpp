#include "JsonValue.h"

#include <cstdlib>

namespace tool {

class JsonParser {
public:
    explicit JsonParser(std::string_view text) : text_(text) {}

    bool Document(JsonValue& value, std::string& error) {
        if (!Value(value, 0)) {
            error = "offset " + std::to_string(at_) + ": " + error_;
            return false;
        }
        Space();
        if (at_ != text_.size()) {
            error = "offset " + std::to_string(at_) + ": text after the document";
            return false;
        }
        return true;
    }

private:
    bool Fail(const char* message) {
        error_ = message;
        return false;
    }

    void Space() {
        while (at_ < text_.size() && (text_[at_] == ' ' || text_[at_] == '\t' ||
                                      text_[at_] == '\n' || text_[at_] == '\r')) {
            ++at_;
        }
    }

    bool Literal(std::string_view word) {
        if (text_.substr(at_, word.size()) != word) {
            return Fail("unknown word");
        }
        at_ += word.size();
        return true;
    }

    bool String(std::string& out) {
        ++at_;  // the opening quote
        while (at_ < text_.size()) {
            const char c = text_[at_++];
            if (c == '"') {
                return true;
            }
            if (static_cast<unsigned char>(c) < 0x20) {
                return Fail("control character in a string");
            }
            if (c != '\\') {
                out += c;
                continue;
            }
            if (at_ >= text_.size()) {
                break;
            }
            const char e = text_[at_++];
            switch (e) {
                case '"':
                    out += '"';
                    break;
                case '\\':
                    out += '\\';
                    break;
                case '/':
                    out += '/';
                    break;
                case 'b':
                    out += '\b';
                    break;
                case 'f':
                    out += '\f';
                    break;
                case 'n':
                    out += '\n';
                    break;
                case 'r':
                    out += '\r';
                    break;
                case 't':
                    out += '\t';
                    break;
                case 'u': {
                    if (at_ + 4 > text_.size()) {
                        return Fail("short \\u escape");
                    }
                    unsigned code = 0;
                    for (int i = 0; i < 4; ++i) {
                        const char h = text_[at_++];
                        code <<= 4;
                        if (h >= '0' && h <= '9') {
                            code |= static_cast<unsigned>(h - '0');
                        } else if (h >= 'a' && h <= 'f') {
                            code |= static_cast<unsigned>(h - 'a' + 10);
                        } else if (h >= 'A' && h <= 'F') {
                            code |= static_cast<unsigned>(h - 'A' + 10);
                        } else {
                            return Fail("bad \\u escape");
                        }
                    }
                    // Truth files are ASCII; anything else stands as '?'.
                    out += code < 0x80 ? static_cast<char>(code) : '?';
                    break;
                }
                default:
                    return Fail("bad escape");
            }
        }
        return Fail("string without its end");
    }

    bool Value(JsonValue& value, int depth) {
        if (depth > JsonValue::kMaxDepth) {
            return Fail("nested too deep");
        }
        Space();
        if (at_ >= text_.size()) {
            return Fail("a value is missing");
        }
        const char c = text_[at_];
        if (c == '{') {
            value.type_ = JsonValue::Type::Object;
            ++at_;
            Space();
            if (at_ < text_.size() && text_[at_] == '}') {
                ++at_;
                return true;
            }
            while (true) {
                Space();
                if (at_ >= text_.size() || text_[at_] != '"') {
                    return Fail("an object key must be a string");
                }
                std::string key;
                if (!String(key)) {
                    return false;
                }
                Space();
                if (at_ >= text_.size() || text_[at_] != ':') {
                    return Fail("':' expected");
                }
                ++at_;
                JsonValue member;
                if (!Value(member, depth + 1)) {
                    return false;
                }
                value.members_[key] = std::move(member);
                Space();
                if (at_ < text_.size() && text_[at_] == ',') {
                    ++at_;
                    continue;
                }
                if (at_ < text_.size() && text_[at_] == '}') {
                    ++at_;
                    return true;
                }
                return Fail("',' or '}' expected");
            }
        }
        if (c == '[') {
            value.type_ = JsonValue::Type::Array;
            ++at_;
            Space();
            if (at_ < text_.size() && text_[at_] == ']') {
                ++at_;
                return true;
            }
            while (true) {
                JsonValue item;
                if (!Value(item, depth + 1)) {
                    return false;
                }
                value.items_.push_back(std::move(item));
                Space();
                if (at_ < text_.size() && text_[at_] == ',') {
                    ++at_;
                    continue;
                }
                if (at_ < text_.size() && text_[at_] == ']') {
                    ++at_;
                    return true;
                }
                return Fail("',' or ']' expected");
            }
        }
        if (c == '"') {
            value.type_ = JsonValue::Type::String;
            return String(value.string_);
        }
        if (c == 't' || c == 'f') {
            value.type_ = JsonValue::Type::Bool;
            value.boolean_ = c == 't';
            return Literal(c == 't' ? "true" : "false");
        }
        if (c == 'n') {
            value.type_ = JsonValue::Type::Null;
            return Literal("null");
        }
        if (c == '-' || (c >= '0' && c <= '9')) {
            std::size_t end = at_ + 1;
            while (end < text_.size() &&
                   ((text_[end] >= '0' && text_[end] <= '9') || text_[end] == '.' ||
                    text_[end] == 'e' || text_[end] == 'E' || text_[end] == '+' ||
                    text_[end] == '-')) {
                ++end;
            }
            if (end - at_ > 40) {
                return Fail("number too long");
            }
            const std::string number(text_.substr(at_, end - at_));
            char* parsedEnd = nullptr;
            value.type_ = JsonValue::Type::Number;
            value.number_ = std::strtod(number.c_str(), &parsedEnd);
            if (parsedEnd != number.c_str() + number.size()) {
                return Fail("bad number");
            }
            at_ = end;
            return true;
        }
        return Fail("unexpected character");
    }

    std::string_view text_;
    std::size_t at_ = 0;
    std::string error_;
};

bool JsonValue::Parse(std::string_view text, JsonValue& value, std::string& error) {
    value = JsonValue();
    JsonParser parser(text);
    if (!parser.Document(value, error)) {
        value = JsonValue();
        return false;
    }
    return true;
}

const JsonValue& JsonValue::operator[](const std::string& key) const {
    static const JsonValue kNull;
    const auto it = members_.find(key);
    return it == members_.end() ? kNull : it->second;
}

}  // namespace tool
