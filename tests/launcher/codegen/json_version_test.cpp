// The strict member reader and the release-version comparison.
#include <gtest/gtest.h>

#include <string>

#include "launcher/core/codegen/json_member.h"
#include "launcher/core/codegen/toolchain.h"

namespace {

// One row: the JSON text, the member name, the expected return and the text the output buffer must
// hold afterwards.
struct json_case {
    const char* text;
    const char* name;
    int result;
    const char* value;
};

TEST(JsonMember, StringsTable) {
    const json_case cases[] = {
        {R"({"tag_name":"v1.2"})", "tag_name", 1, "v1.2"},
        {R"( { "a" : 1, "tag_name" : "x" } )", "tag_name", 1, "x"},
        {R"({"event":"phase","phase":"lift","pct":0.5})", "phase", 1, "lift"},
        {R"({"message":"a\"b\\c\/d\te"})", "message", 1, "a\"b\\c/d\te"},
        {R"({"message":"\u0041\u00e9\u0007"})", "message", 1, "A??"},
        // A member name inside another value is not a member.
        {R"({"message":"\"event\":\"error\"","x":1})", "event", 0, ""},
        {R"({"nested":{"event":"error"}})", "event", 0, ""},
        {R"({"assets":[{"tag_name":"old"}],"tag_name":"new"})", "tag_name", 1, "new"},
        {R"({"tag_name":"first","tag_name":"second"})", "tag_name", 1, "first"},
        {R"({"tag_name":""})", "tag_name", 0, ""},
        {R"({"tag_name":5})", "tag_name", 0, ""},
        // Damaged text: nothing is read from it.
        {R"({"tag_name":"v1.2)", "tag_name", 0, ""},
        {R"({"tag_name":"v1.2")", "tag_name", 0, ""},
        {R"({"tag_name":"v1.2"} trailing)", "tag_name", 0, ""},
        {R"({"tag_name":"\x"})", "tag_name", 0, ""},
        {R"({"tag_name":"\u12"})", "tag_name", 0, ""},
        {R"({"tag_name":"\u12G4"})", "tag_name", 0, ""},
        {R"({tag_name:"v"})", "tag_name", 0, ""},
        {"{\"tag_name\":\"a\nb\"}", "tag_name", 0, ""},
        {R"(["tag_name","v"])", "tag_name", 0, ""},
        {"", "tag_name", 0, ""},
        {R"({"a":[[[[{"b":tru}]]]],"tag_name":"v"})", "tag_name", 0, ""},
    };
    for (const json_case& c : cases) {
        // Seeded with "junk" so each row also proves the buffer is rewritten, to the expected text
        // or to empty on failure.
        char out[64] = "junk";
        EXPECT_EQ(json_get_string(c.text, c.name, out, sizeof out), c.result) << c.text;
        EXPECT_STREQ(out, c.value) << c.text;
    }
    char out[64];
    // A null text is refused.
    EXPECT_EQ(json_get_string(nullptr, "a", out, sizeof out), 0);
}

// A four-byte buffer keeps three characters and the terminator and still counts as found; 200
// nested arrays are refused even though the wanted member follows them.
TEST(JsonMember, CutsAtTheBufferAndDeepNestingIsRefused) {
    char small[4];
    EXPECT_EQ(json_get_string(R"({"v":"abcdef"})", "v", small, sizeof small), 1);
    EXPECT_STREQ(small, "abc");
    std::string deep = "{\"a\":" + std::string(200, '[') + std::string(200, ']') + ",\"v\":\"x\"}";
    char out[8];
    EXPECT_EQ(json_get_string(deep.c_str(), "v", out, sizeof out), 0);
}

// A number is read only when the member is a bare JSON number; a quoted number or one with a
// second decimal point returns 0.
TEST(JsonMember, Numbers) {
    double value = 0;
    EXPECT_EQ(json_get_number(R"({"pct": 0.5})", "pct", &value), 1);
    EXPECT_DOUBLE_EQ(value, 0.5);
    EXPECT_EQ(json_get_number(R"({"pct":-1e2})", "pct", &value), 1);
    EXPECT_DOUBLE_EQ(value, -100);
    EXPECT_EQ(json_get_number(R"({"pct":"0.5"})", "pct", &value), 0);
    EXPECT_EQ(json_get_number(R"({"pct":0.5.1})", "pct", &value), 0);
    EXPECT_EQ(json_get_number(R"({"other":1})", "pct", &value), 0);
}

// Versions compare part by part as numbers with a leading v or V ignored, so 1.10 beats 1.9 and
// v1.9 is older than V1.10; with equal parts the longer one is newer (1.0.0 over 1.0); an empty
// installed version is older, an empty latest never newer.
TEST(ToolchainVersion, ComparisonTable) {
    struct version_case {
        const char* installed;
        const char* latest;
        int newer;
    };
    const version_case cases[] = {
        {"1.2", "v1.2.1", 1}, {"1.10", "1.9", 0},  {"2.0", "v2.0", 0},   {"2.0", "v2.0.1", 1},
        {"v1.9", "V1.10", 1}, {"1.2.1", "1.2", 0}, {"1.2", "1.3", 1},    {"3", "2.9.9", 0},
        {"", "1", 1},         {"1", "", 0},        {"1.0", "1.0.0", 1},
    };
    for (const version_case& c : cases) {
        EXPECT_EQ(toolchain_version_newer(c.installed, c.latest), c.newer) << c.installed << " vs " << c.latest;
    }
}

}  // namespace
