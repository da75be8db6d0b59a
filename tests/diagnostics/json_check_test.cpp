// The strict JSON reader that the report, coverage and dump tests rely on.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/json_check.h"

namespace {

struct json_case {
    const char* text;
    bool valid;
};

const json_case json_cases[] = {
    {"{}", true},
    {" {\"a\": [1, -2.5e3, 0, true, false, null, \"x\"]}\n", true},
    {"\"\\u00e9 \\ud83d\\ude00 \\\" \\\\ \\/ \\b\\f\\n\\r\\t\"", true},
    {"\"caf\xc3\xa9\"", true},
    {"[]", true},
    {"{\"a\":1,}", false},           // trailing comma in an object
    {"[1,]", false},                 // trailing comma in an array
    {"{\"a\":1 \"b\":2}", false},    // missing comma
    {"{\"a\":1,\"a\":2}", false},    // repeated key
    {"[01]", false},                 // leading zero
    {"[1.]", false},                 // no digit after the point
    {"[.5]", false},
    {"[+1]", false},
    {"\"tab\there\"", false},        // raw control byte
    {"\"\\x41\"", false},            // unknown escape
    {"\"\\u12\"", false},            // short \u escape
    {"\"\\ud83d\"", false},          // lone high surrogate
    {"\"\\ude00\"", false},          // lone low surrogate
    {"\"\x80\"", false},             // stray continuation byte
    {"\"\xc3\"", false},             // truncated sequence
    {"\"\xc0\xaf\"", false},         // overlong form
    {"\"\xed\xa0\x80\"", false},     // encoded surrogate
    {"{} {}", false},                // two values
    {"", false},
    {"{\"a\":1", false},             // unterminated object
    {"[1] // note", false},          // comments
    {"nul", false},
    {"{'a':1}", false},              // single quotes
    {"[NaN]", false},
};

TEST(JsonCheck, AcceptsOnlyStrictJson) {
    for (const json_case& c : json_cases) {
        SCOPED_TRACE(c.text);
        json_value value;
        std::string error;
        EXPECT_EQ(json_parse(c.text, &value, &error), c.valid) << error;
        if (!c.valid) {
            EXPECT_FALSE(error.empty());
        }
    }
}

TEST(JsonCheck, KeepsKeyOrderAndDecodesStrings) {
    json_value value;
    std::string error;
    ASSERT_TRUE(json_parse("{\"z\": 1, \"a\": {\"s\": \"q\\\"\\u0001\\t\"}, \"m\": [2, 3]}", &value, &error))
        << error;
    EXPECT_EQ(value.keys(), (std::vector<std::string>{"z", "a", "m"}));
    EXPECT_EQ(value.find("a")->find("s")->text, std::string("q\"\x01\t"));
    EXPECT_EQ(value.find("m")->items[1].number_text, "3");
    EXPECT_EQ(value.find("missing"), nullptr);
}

}  // namespace
