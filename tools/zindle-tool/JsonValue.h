#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace tool {

/// A parsed JSON document, just enough for the truth files beside screenshots. Numbers are
/// doubles; objects keep their keys sorted (a repeated key keeps its last value).
class JsonValue {
public:
    enum class Type { Null, Bool, Number, String, Array, Object };

    /// Parses a whole document; false with `error` ("offset N: ...") for anything else,
    /// nesting deeper than kMaxDepth included.
    static bool Parse(std::string_view text, JsonValue& value, std::string& error);
    static constexpr int kMaxDepth = 64;

    Type type() const { return type_; }
    bool IsNull() const { return type_ == Type::Null; }
    bool IsNumber() const { return type_ == Type::Number; }
    bool IsString() const { return type_ == Type::String; }
    bool IsArray() const { return type_ == Type::Array; }
    bool IsObject() const { return type_ == Type::Object; }
    bool IsBool() const { return type_ == Type::Bool; }

    bool AsBool() const { return boolean_; }
    double AsNumber() const { return number_; }
    const std::string& AsString() const { return string_; }
    const std::vector<JsonValue>& Items() const { return items_; }
    /// The member of an object, or a null value when there is none (or this is no object).
    const JsonValue& operator[](const std::string& key) const;
    bool Has(const std::string& key) const { return members_.count(key) != 0; }

private:
    friend class JsonParser;
    Type type_ = Type::Null;
    bool boolean_ = false;
    double number_ = 0;
    std::string string_;
    std::vector<JsonValue> items_;
    std::map<std::string, JsonValue> members_;
};

}  // namespace tool
