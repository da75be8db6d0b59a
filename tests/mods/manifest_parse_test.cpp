// The manifest reader: every message once with its line, and the subset's
// forms where a looser reader would go wrong.
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "mods/manifest/manifest_parse.h"
#include "mods/manifest/mod_ids.h"
#include "mods/manifest/mod_option_validate.h"
#include "mods/manifest/toml_lines.h"
#include "tests/support/test_paths.h"

namespace {

// A 64-character lowercase hex digest used as the header's rom_sha256. The "target" case swaps in
// 64 uppercase A's, which is rejected, so the digest's letter case matters to the parser.
const std::string sha_a(64, 'a');

// A valid package with one target and the feature "f"; lines 1-10.
const std::string header =
    "format_version = 1\n"
    "id = \"pkg\"\n"
    "version = \"1.0\"\n"
    "name = \"Package\"\n"
    "[[target]]\n"
    "game_id = \"game\"\n"
    "rom_sha256 = \"" + sha_a + "\"\n"
    "[[feature]]\n"
    "id = \"f\"\nname = \"Feature\"\n";

// Holds the three results of one parse, so a table of cases can check the outcome and the exact
// message together.
struct parsed {
    bool ok;
    mod_manifest manifest;
    std::string error;
};

// parse_mod_manifest reads from a path, so the text goes through a file in the test temp
// directory. Every call writes the same manifest.toml, so cases depend on running one after
// another. The brace initializer leaves ok false until the parse result is assigned.
parsed parse_text(const std::string& text) {
    const std::string path = test_temp_dir("manifest") + "/manifest.toml";
    write_test_file(path, text);
    parsed result{};
    result.ok = parse_mod_manifest(path, &result.manifest, &result.error);
    return result;
}

// One failing manifest. name only tags the gtest output; message is the complete error text
// expected, compared exactly.
struct message_case {
    const char* name;
    std::string text;
    std::string message;
};

TEST(ManifestParse, EveryMessageWithItsLine) {
    const message_case cases[] = {
        {"no equals", header + "[option]\n", "invalid manifest line 11"},
        {"format 2", "# comment\n\nformat_version = 2\n", "invalid or unsupported manifest field 'format_version' on line 3"},
        {"single quotes", header + "name = 'x'\n", "invalid or unsupported manifest field 'name' on line 11"},
        {"unknown key", header + "colour = \"red\"\n", "invalid or unsupported manifest field 'colour' on line 11"},
        {"quoted key", header + "\"name\" = \"x\"\n", "invalid or unsupported manifest field '\"name\"' on line 11"},
        {"bad escape", header + "description = \"a\\qb\"\n", "invalid or unsupported manifest field 'description' on line 11"},
        {"resolver", "resolver = \"other\"\n", "invalid or unsupported manifest field 'resolver' on line 1"},
        {"section", header + "[[ extras ]]\n", "unsupported manifest section [[extras]]"},
        {"choice first", header + "[[option.choice]]\n", "option.choice appears before option"},
        {"plugin before feature", header + "[[plugin]]\nfeature = \"g\"\nid = \"p\"\n[[feature]]\nid = \"g\"\nname = \"G\"\n",
         "plugin has an invalid feature or id"},
        {"plugin bad id at end", header + "[[plugin]]\nfeature = \"f\"\nid = \"P\"\n", "plugin has an invalid feature or id"},
        {"no format", "id = \"pkg\"\nversion = \"1\"\nname = \"n\"\n[[target]]\n[[feature]]\n",
         "manifest is missing required package fields"},
        {"no feature", "format_version = 1\nid = \"pkg\"\nversion = \"1\"\nname = \"n\"\n[[target]]\n",
         "manifest is missing required package fields"},
        {"target", header + "[[target]]\ngame_id = \"g\"\nrom_sha256 = \"" + std::string(64, 'A') + "\"\n",
         "manifest has an invalid target"},
        {"duplicate feature", header + "[[feature]]\nid = \"f\"\nname = \"Again\"\n", "manifest has an invalid or duplicate feature"},
        {"option feature", header + "[[option]]\nfeature = \"g\"\nid = \"o\"\nlabel = \"L\"\n", "manifest has an invalid option"},
        {"option duplicate", header + "[[option]]\nfeature = \"f\"\nid = \"o\"\nlabel = \"L\"\n"
                                      "[[option]]\nfeature = \"f\"\nid = \"o\"\nlabel = \"M\"\n",
         "manifest has an invalid option"},
        {"bool default", header + "[[option]]\nfeature = \"f\"\nid = \"o\"\nlabel = \"Speed\"\ndefault = \"yes\"\n",
         "Speed must be true or false"},
        {"choice without default", header + "[[option]]\nfeature = \"f\"\nid = \"o\"\nlabel = \"Mode\"\ntype = \"choice\"\n"
                                            "[[option.choice]]\nvalue = \"a\"\nlabel = \"A\"\n",
         "Mode has an unknown choice"},
        {"integer default", header + "[[option]]\nfeature = \"f\"\nid = \"o\"\nlabel = \"Level\"\ntype = \"integer\"\n"
                                     "min = 0\nmax = 10\nstep = 3\ndefault = 4\n",
         "Level is outside its allowed range"},
        {"choice incomplete", header + "[[option]]\nfeature = \"f\"\nid = \"o\"\nlabel = \"Mode\"\ntype = \"choice\"\n"
                                       "default = \"a\"\n[[option.choice]]\nvalue = \"a\"\nlabel = \"A\"\n[[option.choice]]\nvalue = \"b\"\n",
         "choice option has no valid choices"},
        {"shared key", header + "[[resource]]\nfeature = \"f\"\nid = \"r\"\nlabel = \"R\"\nshared_key = \"Bad\"\n",
         "manifest has an invalid shared resource key or sha256"},
        {"resource label", header + "[[external_rom]]\nfeature = \"f\"\nid = \"r\"\n", "manifest has an invalid resource"},
        {"resource sha1", header + "[[resource]]\nfeature = \"f\"\nid = \"r\"\nlabel = \"R\"\nnormalized_sha1 = \"abc\"\n",
         "manifest has an invalid resource sha1"},
        {"resource sha256", header + "[[resource]]\nfeature = \"f\"\nid = \"r\"\nlabel = \"R\"\nsha256 = \"abc\"\n",
         "manifest has an invalid resource sha256"},
        {"patch", header + "[[patch]]\nfeature = \"f\"\nid = \"p\"\nfile = \"a/../b.bps\"\n", "manifest has an invalid patch"},
        {"patch target", header + "[[patch]]\nfeature = \"f\"\nid = \"p\"\nfile = \"b.bps\"\ntarget_sha256 = \"x\"\n",
         "manifest has an invalid patch target_sha256"},
        {"variant duplicate", header + "[[feature]]\nid = \"g\"\nname = \"G\"\n"
                                       "[[variant]]\nfeature = \"f\"\nid = \"v\"\nmodule = \"m\"\n"
                                       "[[variant]]\nfeature = \"g\"\nid = \"v\"\nmodule = \"m\"\n",
         "manifest has an invalid or duplicate variant"},
        {"variant source", header + "[[feature]]\nid = \"g\"\nname = \"G\"\n"
                                    "[[resource]]\nfeature = \"g\"\nid = \"rom\"\nlabel = \"R\"\n"
                                    "[[variant]]\nfeature = \"f\"\nid = \"v\"\nmodule = \"m\"\nsource_rom = \"rom\"\n",
         "variant 'v' names a source_rom that is not an external_rom of its feature"},
        {"variant patch", header + "[[variant]]\nfeature = \"f\"\nid = \"v\"\nmodule = \"m\"\npatch = \"p\"\n",
         "variant 'v' names a patch that is not declared by its feature"},
    };
    // Every case must fail with exactly its message. Streaming c.name labels whichever expectation
    // breaks.
    for (const message_case& c : cases) {
        const parsed result = parse_text(c.text);
        EXPECT_FALSE(result.ok) << c.name;
        EXPECT_EQ(result.error, c.message) << c.name;
    }
}

// absent.toml is never written here, so the open fails and the message ends with the path exactly
// as passed in.
TEST(ManifestParse, MissingFileNamesThePath) {
    mod_manifest manifest;
    std::string error;
    const std::string path = test_temp_dir("manifest") + "/absent.toml";
    EXPECT_FALSE(parse_mod_manifest(path, &manifest, &error));
    EXPECT_EQ(error, "cannot open manifest: " + path);
}

TEST(ManifestParse, StringsCommentsAndEscapes) {
    const parsed result = parse_text(header +
                                     "description = \"a # b\\t\\\"c\\\" \\\\ \\n\" # trailing comment\n"
                                     "group = \"say \"hi\"\"\r\n"
                                     "name = \"Renamed\"\n");
    ASSERT_TRUE(result.ok) << result.error;
    const mod_feature& feature = result.manifest.features[0];
    EXPECT_EQ(feature.description, "a # b\t\"c\" \\ \n");
    EXPECT_EQ(feature.group, "say \"hi\"");  // an unescaped quote stays
    EXPECT_EQ(feature.name, "Renamed");      // a repeated key keeps the last value
}

// toml_parse_string needs a complete double-quoted token. An escaped final quote leaves it
// unterminated, a lone quote has no closing partner, and single quotes are refused. Surrounding
// spaces are trimmed, so "" yields an empty string.
TEST(ManifestParse, StringForms) {
    std::string out;
    EXPECT_FALSE(toml_parse_string("\"ends in \\\"", &out));
    EXPECT_FALSE(toml_parse_string("\"", &out));
    EXPECT_FALSE(toml_parse_string("'single'", &out));
    EXPECT_TRUE(toml_parse_string("  \"\"  ", &out));
    EXPECT_EQ(out, "");
    // The escaped quote does not close the string, so the first # is still inside it. The cut
    // falls at the # after the real closing quote and keeps the space before it.
    EXPECT_EQ(toml_strip_comment("a = \"x\\\"#y\" # z"), "a = \"x\\\"#y\" ");
}

// toml_parse_i64 takes the whole signed 64-bit range with an optional + or - sign. One past either
// end fails, as do empty text, a bare sign, a decimal point, hex, a quoted number and two numbers
// separated by a space.
TEST(ManifestParse, IntegerAndU32Forms) {
    int64_t number = 0;
    EXPECT_TRUE(toml_parse_i64("-9223372036854775808", &number));
    EXPECT_EQ(number, INT64_MIN);
    EXPECT_TRUE(toml_parse_i64("+9223372036854775807", &number));
    EXPECT_EQ(number, INT64_MAX);
    for (const char* bad : {"9223372036854775808", "-9223372036854775809", "", "-", "1.0", "0x10", "\"1\"", "1 2"})
        EXPECT_FALSE(toml_parse_i64(bad, &number)) << bad;
    uint32_t u = 0;
    // toml_parse_u32 reads 0x or 0X hex in either letter case. A leading 0 means octal, so 017 is
    // 1*8+7 = 15. A quoted value is unwrapped and trimmed inside the quotes. The top accepted
    // value is 4294967295.
    const std::pair<const char*, uint32_t> good[] = {
        {"0x1F", 31}, {"0X1f", 31}, {"017", 15}, {"0", 0}, {"42", 42}, {"\" 0x10 \"", 16}, {"4294967295", 0xFFFFFFFFu}};
    for (const auto& [text, value] : good) {
        EXPECT_TRUE(toml_parse_u32(text, &u)) << text;
        EXPECT_EQ(u, value) << text;
    }
    // Failures here: one over 32 bits, 0x with no digits, 08 (8 is not octal), single quotes, a
    // minus sign, trailing letters and empty text.
    for (const char* bad : {"4294967296", "0x", "08", "'5'", "-1", "12a", ""}) EXPECT_FALSE(toml_parse_u32(bad, &u)) << bad;
}

// parse_boot_pokes splits a quoted list on commas and skips empty items. Here the items are
// "0x7E0010=1", " ", "0x10=0xFF" and the empty one after the final comma, giving two pokes.
TEST(ManifestParse, ListsSelectorsAndBootEntry) {
    std::vector<mod_boot_poke> pokes;
    ASSERT_TRUE(parse_boot_pokes("\"0x7E0010=1, ,0x10=0xFF,\"", &pokes));
    ASSERT_EQ(pokes.size(), 2u);
    EXPECT_EQ(pokes[0].address, 0x7E0010u);
    EXPECT_EQ(pokes[1].value, 255);
    // 0x1000000 needs 25 bits and is refused, 256 does not fit the byte, and nine pairs fail where
    // eight pass.
    EXPECT_FALSE(parse_boot_pokes("\"0x1000000=1\"", &pokes));
    EXPECT_FALSE(parse_boot_pokes("\"1=256\"", &pokes));
    EXPECT_FALSE(parse_boot_pokes("\"1=1,2=1,3=1,4=1,5=1,6=1,7=1,8=1,9=1\"", &pokes));
    EXPECT_TRUE(parse_boot_pokes("\"1=1,2=1,3=1,4=1,5=1,6=1,7=1,8=1\"", &pokes));

    uint32_t address = 0;
    uint8_t byte = 0;
    // 0x1FFFF passes and 0x20000 fails, so the selector address must stay below 131072 (17 bits).
    // The byte can reach 255.
    EXPECT_TRUE(parse_wram_selector("\"0x1FFFF=255\"", &address, &byte));
    EXPECT_EQ(address, 0x1FFFFu);
    EXPECT_EQ(byte, 255);
    EXPECT_FALSE(parse_wram_selector("\"0x20000=1\"", &address, &byte));

    // Each requirement is two nonempty parts joined by one slash, and the space after a comma is
    // trimmed. Unlike boot pokes, an empty list, an empty item or a trailing comma fails the whole
    // list.
    std::vector<std::string> refs;
    ASSERT_TRUE(parse_requirement_list("\"a/b, c/d\"", &refs));
    EXPECT_EQ(refs, (std::vector<std::string>{"a/b", "c/d"}));
    for (const char* bad : {"\"a/b/c\"", "\"/b\"", "\"a/\"", "\"\"", "\"a/b,,c/d\"", "\"a/b,\""})
        EXPECT_FALSE(parse_requirement_list(bad, &refs)) << bad;

    // boot_entry accepts a quoted hex string or a bare integer; 32768 equals 0x8000. The first
    // variant sets no display_name or save_namespace, and both come back as its id "v".
    const parsed result = parse_text(header + "[[variant]]\nfeature = \"f\"\nid = \"v\"\nmodule = \"m\"\n"
                                              "boot_entry = \"0x8000\"\nselector_wram = \"0x100=2\"\n"
                                              "[[variant]]\nfeature = \"f\"\nid = \"w\"\nmodule = \"m\"\nboot_entry = 32768\n");
    ASSERT_TRUE(result.ok) << result.error;
    EXPECT_EQ(result.manifest.variants[0].boot_entry, 0x8000u);
    EXPECT_EQ(result.manifest.variants[1].boot_entry, 0x8000u);
    EXPECT_TRUE(result.manifest.variants[0].has_selector_wram);
    EXPECT_EQ(result.manifest.variants[0].display_name, "v");
    EXPECT_EQ(result.manifest.variants[0].save_namespace, "v");
    EXPECT_EQ(parse_text(header + "[[variant]]\nboot_entry = 0x1000000\n").error,
              "invalid or unsupported manifest field 'boot_entry' on line 12");
}

// mod_id_is_valid accepts a mix of lowercase letters, digits, dots, hyphens and underscores, and
// 96 characters. A leading or trailing dot, an uppercase letter, an empty id and 97 characters
// each fail.
TEST(ManifestParse, IdRules) {
    EXPECT_TRUE(mod_id_is_valid("a.b-c_9"));
    EXPECT_TRUE(mod_id_is_valid(std::string(96, 'a')));
    for (const std::string& bad : {std::string(".a"), std::string("a."), std::string("aB"), std::string(""), std::string(97, 'a')})
        EXPECT_FALSE(mod_id_is_valid(bad)) << bad;
}

// external_rom entries land in the same resources list, in file order, so index 2 is the n64 ROM.
// A resource and an option both use the id "same" without error. The plugin id is recorded on its
// feature. A folder resource gets empty patterns and description, while a plain file resource gets
// "*" and "Owner resource" and keeps required = false. A bool default of true is stored as the
// text "true".
TEST(ManifestParse, ResourceDefaultsPluginsAndSharedIds) {
    const parsed result = parse_text(header +
                                     "[[plugin]]\nfeature = \"f\"\nid = \"trusted.one\"\n"
                                     "[[resource]]\nfeature = \"f\"\nid = \"same\"\nlabel = \"Folder\"\nformat = \"folder\"\n"
                                     "[[resource]]\nfeature = \"f\"\nid = \"file\"\nlabel = \"File\"\nrequired = false\n"
                                     "[[external_rom]]\nfeature = \"f\"\nid = \"n64\"\nlabel = \"ROM\"\nformat = \"n64\"\n"
                                     "[[option]]\nfeature = \"f\"\nid = \"same\"\nlabel = \"Flag\"\ndefault = true\n");
    ASSERT_TRUE(result.ok) << result.error;
    const mod_manifest& m = result.manifest;
    EXPECT_EQ(m.features[0].plugins, std::vector<std::string>{"trusted.one"});
    EXPECT_EQ(m.resources[0].file_patterns, "");
    EXPECT_EQ(m.resources[0].file_description, "");
    EXPECT_EQ(m.resources[1].file_patterns, "*");
    EXPECT_EQ(m.resources[1].file_description, "Owner resource");
    EXPECT_FALSE(m.resources[1].required);
    EXPECT_EQ(m.resources[2].file_patterns, "*.z64,*.v64,*.n64");
    EXPECT_EQ(m.resources[2].file_description, "Nintendo 64 ROM");
    EXPECT_EQ(m.options[0].default_value, "true");
}

TEST(ManifestParse, UnsafePatchFilesRefused) {
    // Written as TOML text: the doubled backslash stores one.
    for (const char* file : {"", "../x", "/abs", "\\\\abs", "c:x"}) {
        // An empty path, a parent step, a leading slash, a leading backslash and a drive prefix
        // each produce the same patch error.
        const parsed result = parse_text(header + "[[patch]]\nfeature = \"f\"\nid = \"p\"\nfile = \"" + file + "\"\n");
        EXPECT_EQ(result.error, "manifest has an invalid patch") << file;
    }
}

// No default is given, yet the option passes because its only choice has the value "false". In the
// message table, a lone choice "a" instead fails with "Mode has an unknown choice".
TEST(ManifestParse, ChoiceOptionDefaultsToFalseChoice) {
    const parsed result = parse_text(header + "[[option]]\nfeature = \"f\"\nid = \"o\"\nlabel = \"Mode\"\ntype = \"choice\"\n"
                                              "[[option.choice]]\nvalue = \"false\"\nlabel = \"Off\"\n");
    EXPECT_TRUE(result.ok) << result.error;
}

// For integer options a value must lie in [min, max] and sit a whole number of steps from min. A
// step of 0 rejects even min itself, and non-numeric text fails the same way. Every rejection
// gives one message built from the label.
TEST(OptionValidate, IntegerTableWithExtremesAndStepZero) {
    struct row {
        int64_t min, max, step;
        const char* value;
        bool ok;
    };
    // In the extreme rows the distance from min reaches 2^64-1, which is beyond int64_t. The
    // expected results hold only if that distance is computed without wrapping. For example, -1
    // minus INT64_MIN is 2^63-1, exactly one step of INT64_MAX.
    const row rows[] = {
        {0, 10, 2, "4", true},
        {0, 10, 2, " 4 ", true},
        {0, 10, 2, "5", false},
        {0, 10, 2, "12", false},
        {0, 10, 0, "0", false},
        {INT64_MIN, INT64_MAX, 1, "9223372036854775807", true},
        {INT64_MIN, INT64_MAX, INT64_MAX, "9223372036854775807", false},  // difference 2^64-1 is not a multiple
        {INT64_MIN, INT64_MAX, INT64_MAX, "-1", true},                     // difference 2^63-1
        {INT64_MIN, INT64_MAX, 2, "9223372036854775806", true},
        {-5, 5, 5, "-5", true},
        {-5, 5, 5, "abc", false},
    };
    for (const row& r : rows) {
        mod_option option;
        option.type = mod_option_type_integer;
        option.label = "Value";
        option.min = r.min;
        option.max = r.max;
        option.step = r.step;
        std::string error;
        // A fresh option per row keeps earlier rows from leaking into later ones. The streamed
        // value and step identify the failing row.
        EXPECT_EQ(mod_option_validate(option, r.value, &error), r.ok) << r.value << " step " << r.step;
        if (!r.ok) {
            EXPECT_EQ(error, "Value is outside its allowed range");
        }
    }
}

}  // namespace
