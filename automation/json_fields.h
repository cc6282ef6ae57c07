// A JSON object taken apart into its leaf fields, and the first field where two such objects
// differ: how a replay's state is compared with the state a recording expects.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace automation {

// One leaf of a JSON text: its path ("scene", "stack[0]", "globals.isCaseNo") and its value as
// written (strings with their quotes). An empty object or array is a leaf of its own ("{}",
// "[]"), so that an empty stack is not the same as a missing one.
struct JsonField {
    std::string path;
    std::string value;
    bool number = false;
};

// The leaves of a JSON object, in the order they are written; nothing (and what is wrong, with
// the character it was found at, on `error`) when the text is not one JSON object.
std::optional<std::vector<JsonField>> jsonFields(std::string_view text, std::string* error);

struct FieldDifference {
    std::string path;
    std::string expected;  // "absent" when the field is missing
    std::string actual;
};

// The first difference between `actual` and `expected`, taking each top-level field that
// `expected` names, in its order: every leaf under it must be in `actual` with the same value
// (numbers compare by value), and `actual` may have no other leaf under it. Top-level fields
// that `expected` does not name are not compared. Nothing when they agree.
std::optional<FieldDifference> firstDifference(const std::vector<JsonField>& expected,
                                               const std::vector<JsonField>& actual);

}  // namespace automation
