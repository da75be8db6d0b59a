/*
 * Unit tests for the mod page helpers that draw nothing. They cover whether engine features are
 * listed or hidden, package and feature search, feature sort order, link-count clamping, and
 * fetching a package record with terminated text. They also cover integer option parsing and
 * snapping, folder-to-file URL conversion, the web-link filter, and stripping private-use
 * characters from provider text. Most tests loop over a table of inputs and expected results and
 * stream the input into the failure message. The fake_mod_provider tests inject failures by slot
 * number through failing and remove_slot.
 */
#include "launcher/pages/mods/mod_listing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "launcher/pages/mods/folder_url.h"
#include "launcher/pages/mods/mod_options.h"
#include "launcher/pages/mods/mod_page_services.h"
#include "launcher/shell/fonts/private_use.h"
#include "tests/support/fake_mod_provider.h"
#include "tests/support/temp_working_folder.h"

namespace {

// Builds a zeroed feature with only the engine flag, the enabled flag and the id set.
mod_feature_info feature(int engine, int enabled, const char* id = "f") {
    mod_feature_info f{};
    f.engine_feature = engine;
    f.enabled = enabled;
    fake_text(f.feature_id, id);
    return f;
}

TEST(ModListing, ListedAndHiddenFollowEngineFlagAndProviderHiding) {
    mod_provider shows{}, hides{};
    hides.hide_engine_features = 1;
    // A non-engine feature is always listed. An engine feature is listed only when it is enabled
    // and the provider does not set hide_engine_features; a null provider behaves like one that
    // does not hide. hidden is true only for engine features under a hiding provider, whether
    // enabled or not.
    const struct {
        const mod_provider* provider;
        int engine, enabled, listed;
        bool hidden;
    } cases[] = {
        {nullptr, 0, 0, 1, false}, {nullptr, 1, 0, 0, false}, {nullptr, 1, 1, 1, false},
        {&shows, 0, 0, 1, false},  {&shows, 1, 0, 0, false},  {&shows, 1, 1, 1, false},
        {&hides, 0, 1, 1, false},  {&hides, 1, 1, 0, true},   {&hides, 1, 0, 0, true},
    };
    for (const auto& c : cases) {
        const mod_feature_info f = feature(c.engine, c.enabled);
        EXPECT_EQ(mod_feature_listed(c.provider, &f), c.listed) << c.engine << c.enabled;
        EXPECT_EQ(mod_feature_hidden(c.provider, &f), c.hidden) << c.engine << c.enabled;
    }
    EXPECT_EQ(mod_feature_listed(&shows, nullptr), 0);
}

// Five features, two of them in a package that was never added. engine_a and the "mix" engine
// entry stay off, so three are listed: engine_b, "mix" from mix2, and plain. Hiding engine
// features then removes engine_b, leaving two.
TEST(ModListing, ListedCountAndOfferedOverAProvider) {
    fake_mod_provider fake;
    fake.fill_catalog(true);
    fake.add_package("core", "Core");
    fake.add_package("mix", "Mix");
    fake.add_package("user", "User");
    fake.add_feature("core", "engine_a", "A").info.engine_feature = 1;
    fake.add_feature("core", "engine_b", "B").info = feature(1, 1, "engine_b");
    fake.add_feature("mix", "mix", "Mix engine").info.engine_feature = 1;
    fake.add_feature("mix2", "mix", "Mix user");
    fake.add_feature("user", "plain", "Plain");
    const mod_provider* p = &fake.table;

    EXPECT_EQ(mod_listed_feature_count(p), 3) << "engine A is off: not listed";
    fake.table.hide_engine_features = 1;
    EXPECT_EQ(mod_listed_feature_count(p), 2);
    // engine_a is not offered because every entry with that id is an engine feature. "mix" is
    // offered because one of its two entries is not. Unknown ids, a null id and a null provider
    // all count as offered.
    EXPECT_EQ(mod_feature_offered(p, "engine_a"), 0) << "only engine entries carry the id";
    EXPECT_EQ(mod_feature_offered(p, "mix"), 1) << "one entry with the id is not an engine feature";
    EXPECT_EQ(mod_feature_offered(p, "plain"), 1);
    EXPECT_EQ(mod_feature_offered(p, "unknown"), 1);
    EXPECT_EQ(mod_feature_offered(p, nullptr), 1);
    EXPECT_EQ(mod_feature_offered(nullptr, "engine_a"), 1);

    // A failure in slot 14 makes the count 0. With slot 15 removed the count is also 0, and every
    // id counts as offered.
    fake.failing.insert(14);
    EXPECT_EQ(mod_listed_feature_count(p), 0) << "a failing count lists nothing";
    fake.failing.clear();
    fake.remove_slot(15);
    EXPECT_EQ(mod_listed_feature_count(p), 0);
    EXPECT_EQ(mod_feature_offered(p, "engine_a"), 1) << "without the get slot everything is offered";
    fake.table.hide_engine_features = 0;
    EXPECT_EQ(mod_listed_feature_count(nullptr), 0);
}

// The empty query matches. "pack wide" matches even though no field contains it as one string, so
// each word of the query is matched on its own. "license" appears in no field.
TEST(ModListing, PackageSearchIsCaseFoldedOverNameIdAuthorDescription) {
    mod_package_info p{};
    fake_text(p.name, "Widescreen Pack");
    fake_text(p.id, "wide.pack");
    fake_text(p.author, "Ana");
    fake_text(p.description, "Wider VIEW");
    for (const char* hit : {"", "widescreen", "WIDE.PACK", "ana", "view", "pack wide"})
        EXPECT_TRUE(mod_package_matches(hit, p)) << hit;
    for (const char* miss : {"zzz", "license"}) EXPECT_FALSE(mod_package_matches(miss, p)) << miss;
}

// Tag 1 is found by "experimental" in any case and by the prefix "EXPER", but tag 2 is not.
// Feature c matches through its name text alone. Tag 2 is found by "developer", and status and
// package_name are searched too.
TEST(ModListing, FeatureSearchFindsTagWordsInAnyCase) {
    mod_feature_info a{}, b{}, c{};
    fake_text(a.name, "Faster menus");
    a.tag = 1;
    fake_text(b.name, "Debug view");
    b.tag = 2;
    fake_text(c.name, "Notes on experimental things");
    for (const char* search : {"experimental", "ExPeRiMeNtAl", "EXPER"}) {
        EXPECT_TRUE(mod_feature_matches(search, a)) << search;
        EXPECT_FALSE(mod_feature_matches(search, b)) << search;
        EXPECT_TRUE(mod_feature_matches(search, c)) << search;
    }
    EXPECT_TRUE(mod_feature_matches("developer", b));
    fake_text(b.status, "Needs the BIOS");
    fake_text(b.package_name, "Tools");
    EXPECT_TRUE(mod_feature_matches("bios", b));
    EXPECT_TRUE(mod_feature_matches("tools", b));
}

// The sort is by group, with the empty group first, then by name, then package id, then feature
// id. The three "Video/Sharp" entries end as alpha/a, alpha/b, zeta/a.
TEST(ModListing, FeatureOrderByGroupNameThenPackage) {
    auto make = [](const char* group, const char* name, const char* package, const char* id) {
        mod_feature_info f{};
        fake_text(f.group, group);
        fake_text(f.name, name);
        fake_text(f.package_id, package);
        fake_text(f.feature_id, id);
        return f;
    };
    std::vector<mod_feature_info> list = {make("Video", "Sharp", "zeta", "a"), make("Audio", "Echo", "p", "x"),
                                          make("Video", "Sharp", "alpha", "b"), make("", "Zed", "p", "c"),
                                          make("Video", "Sharp", "alpha", "a")};
    std::sort(list.begin(), list.end(), mod_feature_order);
    std::vector<std::string> order;
    for (const auto& f : list) order.push_back(std::string(f.package_id) + "/" + f.feature_id);
    EXPECT_EQ(order, (std::vector<std::string>{"p/c", "p/x", "alpha/a", "alpha/b", "zeta/a"}));
}

// Counts are clamped to 0..8, including the int32 minimum and 1 << 30.
TEST(ModListing, LinkCountIsHeldToZeroToEight) {
    for (auto [in, out] : std::vector<std::pair<int32_t, int>>{
             {-5, 0}, {0, 0}, {3, 3}, {8, 8}, {9, 8}, {std::numeric_limits<int32_t>::min(), 0}, {1 << 30, 8}})
        EXPECT_EQ(mod_link_count(in), out) << in;
}

// Filling the record with 'A' leaves no terminator in any field. Each fetched field must therefore
// be cut to its size minus one, down to the last author link's url.
TEST(ModListing, FetchTerminatesEveryTextField) {
    fake_mod_provider fake;
    fake.fill_catalog(true);
    fake_mod_package& package = fake.add_package("p", "P");
    std::memset(&package.info, 'A', sizeof package.info);
    mod_package_info out;
    ASSERT_TRUE(mod_fetch_package(&fake.table, 0, &out));
    EXPECT_EQ(std::strlen(out.name), sizeof out.name - 1);
    EXPECT_EQ(std::strlen(out.status), sizeof out.status - 1);
    EXPECT_EQ(std::strlen(out.author_links[7].url), sizeof out.author_links[7].url - 1);
    // A failure in slot 2 makes the fetch return false and leaves out zeroed. A null provider also
    // fails.
    fake.failing.insert(2);
    EXPECT_FALSE(mod_fetch_package(&fake.table, 0, &out));
    EXPECT_EQ(out.name[0], 0) << "a failed fetch leaves a zeroed record";
    EXPECT_FALSE(mod_fetch_package(nullptr, 0, &out));
}

// Text that is empty, blank, not fully decimal, hex or out of int64 range reads as 0 and is then
// clamped. So "" gives 3 in 3..10 and -2 in -9..-2. When min is above max, as in "5" over 9..1,
// min wins and gives 9.
TEST(ModIntegerOption, ParseAndSnapTable) {
    constexpr int64_t lo = std::numeric_limits<int64_t>::min(), hi = std::numeric_limits<int64_t>::max();
    const struct {
        const char* text;
        int64_t min, max;
        int64_t parsed;
    } parses[] = {
        {"5", 0, 10, 5},       {"  -3", -10, 10, -3}, {"+7", 0, 10, 7},          {"11", 0, 10, 10},
        {"", 0, 10, 0},        {"", 3, 10, 3},        {"", -9, -2, -2},          {"abc", 2, 10, 2},
        {"4x", 2, 10, 2},      {"0x10", 2, 20, 2},    {"99999999999999999999", 1, 5, 1},
        {"   ", 4, 9, 4},      {"5", 9, 1, 9},
    };
    for (const auto& c : parses) EXPECT_EQ(mod_integer_parse(c.text, c.min, c.max), c.parsed) << c.text;
    // Steps count from min. For example, 9 over 0..10 with step 4 lands on 8, and 11 is first held
    // to 10, then also lands on 8. A zero or negative step leaves the value unchanged. The int64
    // extreme rows need hi - lo without overflow: from lo with step hi, 0 lands on lo + hi, which
    // is -1. When min is above max the result is min, here 10.
    const struct {
        int64_t value, min, max, step, snapped;
    } snaps[] = {
        {9, 0, 10, 4, 8},       {11, 0, 10, 4, 8},        {8, 0, 10, 4, 8},       {7, 1, 10, 3, 7},
        {5, 0, 10, 0, 5},       {5, 0, 10, -7, 5},        {hi, lo, hi, 2, hi - 1}, {lo, lo, hi, 3, lo},
        {0, lo, hi, hi, lo + hi}, {hi, lo, hi, lo, hi},  {4, 10, 0, 3, 10},      {-1, -10, 10, 4, -2},
    };
    for (const auto& c : snaps)
        EXPECT_EQ(mod_integer_snap(c.value, c.min, c.max, c.step), c.snapped)
            << c.value << " in " << c.min << ".." << c.max << " step " << c.step;
}

TEST(FolderUrl, FileUrlTable) {
    const struct {
        const char* path;
        const char* url;
    } cases[] = {
        {"/home/ana/mods", "file:///home/ana/mods"},
        {"/home/ana/a b/../c#1", "file:///home/ana/c%231"},
        {"//server/share/dir", "file://server/share/dir"},
        {"\\\\server\\share\\dir", "file://server/share/dir"},
        {"C:\\Games\\My Mods", "file:///C:/Games/My%20Mods"},
        {"C:/x:y", "file:///C:/x%3Ay"},
        {"/caf\xc3\xa9/~x_y-z.w", "file:///caf%C3%A9/~x_y-z.w"},
        {"/100%/", "file:///100%25/"},
    };
    for (const auto& c : cases) EXPECT_EQ(folder_file_url(c.path), c.url) << c.path;
}

TEST(FolderUrl, OpenUrlNeedsAnExistingFolder) {
    temp_working_folder folder("mods_folder_url");
    std::string url, error;
    EXPECT_FALSE(folder_open_url("", &url, &error));
    EXPECT_EQ(error, "No folder selected.");
    EXPECT_FALSE(folder_open_url(nullptr, &url, &error));
    EXPECT_FALSE(folder_open_url("missing/folder", &url, &error));
    EXPECT_EQ(error, "The selected folder does not exist.");
    ASSERT_TRUE(folder_open_url(".", &url, &error)) << error;
    EXPECT_EQ(url.rfind("file:///", 0), 0u) << url;
}

TEST(ModLinks, OnlyHttpAndHttpsOpen) {
    for (const char* yes : {"http://a.example", "https://a.example/x", "HTTPS://A.EXAMPLE", "HtTp://x"})
        EXPECT_TRUE(mod_link_openable(yes)) << yes;
    for (const char* no : {"javascript:alert(1)", "file:///etc/passwd", "-x", "", "ftp://a", " https://a", "https:/a"})
        EXPECT_FALSE(mod_link_openable(no)) << no;
    EXPECT_FALSE(mod_link_openable(nullptr));
}

// The private-use sequences in the input are removed. The neighbouring code point named in the
// message and a stray invalid byte pass through unchanged. A sequence cut short is copied as it
// is, and null gives an empty string.
TEST(PrivateUse, StrippedFromProviderText) {
    const std::string in = "a\xee\x80\x80" "b\xef\xa3\xbf" "c\xf3\xb0\x80\x80" "d\xf4\x8f\xbf\xbf" "e\xef\xa4\x80" "f\xff";
    EXPECT_EQ(strip_private_use(in.c_str()), "abcde\xef\xa4\x80" "f\xff") << "U+F900 and invalid bytes stay";
    EXPECT_EQ(strip_private_use("\xee\x80"), "\xee\x80") << "a cut sequence is kept as it is";
    EXPECT_EQ(strip_private_use(nullptr), "");
}

}  // namespace
