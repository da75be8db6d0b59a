// A strict JSON reader for tests of the diagnostic files: one value per
// text (RFC 8259), no trailing commas, no comments, no leading zeros, only
// the standard escapes with paired surrogates, no raw control bytes in
// strings, well-formed UTF-8, no repeated keys in an object, nothing after
// the value but white space. Objects keep their keys in file order.
#pragma once
#include <string>
#include <utility>
#include <vector>

struct json_value {
    enum class kind { null, boolean, number, string, array, object };
    kind type = kind::null;
    bool flag = false;
    std::string number_text;  // the number as written
    std::string text;         // a string's decoded bytes
    std::vector<json_value> items;
    // An object's members in file order: names and values side by side (a
    // pair could not hold the type being defined).
    std::vector<std::string> member_names;
    std::vector<json_value> member_values;

    // The member of that name, or null.
    const json_value* find(const std::string& key) const;
    std::vector<std::string> keys() const;
};

// False with the byte offset and the reason in *error when the text is not
// exactly one valid JSON value.
bool json_parse(const std::string& text, json_value* out, std::string* error);
