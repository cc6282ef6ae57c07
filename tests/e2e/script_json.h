// A small JSON reader for checking what the script runner prints.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace testjson {

struct Value {
    enum class Type { Null, Bool, Number, String, Array, Object };
    Type type = Type::Null;
    bool boolean = false;
    double number = 0;
    std::string string;
    std::vector<Value> array;
    std::map<std::string, Value> object;
    std::vector<std::string> keys;  // object keys in the order written

    bool has(const std::string& key) const { return object.count(key) > 0; }
    const Value& operator[](const std::string& key) const;
    const Value& operator[](size_t i) const { return array.at(i); }
};

// The whole text must be one JSON value; nothing (and `error`) otherwise.
std::optional<Value> parse(const std::string& text, std::string* error = nullptr);

}  // namespace testjson
