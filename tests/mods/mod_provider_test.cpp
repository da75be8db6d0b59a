// The launcher's table over the mod manager: index ranges, enumeration
// order, the refusals with their messages, and install to commit end to end.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "diagnostics/coverage/coverage_switch.h"
#include "mods/catalog/mod_catalog.h"
#include "mods/catalog/mod_manager.h"
#include "mods/provider/mod_provider_slots.h"
#include "mods/catalog/mod_resource_status.h"
#include "mods/game/mod_runtime.h"
#include "platform/env.h"
#include "runtime/recomp/variant_registry.h"
#include "tests/mods/package_fixture.h"
#include "tests/support/child_deadline.h"
#include "tests/support/file_tree.h"
#include "tests/support/test_paths.h"
#include "tests/support/zip_builder.h"

namespace {

namespace fs = std::filesystem;

// Compares the record byte for byte with a value-initialised one of the same type, so a test can
// show that a refused get left its output record untouched. The zero record is built once for each
// Record type.
template <class Record>
bool all_zero(const Record& record) {
    static const Record zero{};
    return std::memcmp(&record, &zero, sizeof record) == 0;
}

// Each test gets its own temporary root holding a mods folder and a ROM file. SetUp and TearDown
// reset the process-wide manager, the coverage switch, the variant registry and the OSTREL_MSU1
// variable, so nothing one test does shows up in the next.
struct provider_test : testing::Test {
    std::string root = test_temp_dir("provider");
    std::string mods = root + "/mods";
    std::string rom_path = root + "/game.sfc";
    // The ROM's normalised SHA-256 in hex. It is filled in by SetUp and written into every
    // manifest's target, so the packages match the game that start() names.
    std::string sha;
    // Stays null until start() runs; every helper below dereferences it, so they all need start()
    // first.
    const mod_provider* p = nullptr;

    void SetUp() override {
        // The ROM's content only needs to be fixed so its digest is stable; the tests never read
        // its bytes.
        write_test_file(rom_path, std::string(4096, '\x42'));
        std::string error;
        // An assertion failure in SetUp stops the test before its body runs, so no manifest is
        // ever written with an empty digest.
        ASSERT_TRUE(rom_normalized_sha256_hex(rom_path, &sha, &error)) << error;
        tier2_switch_reset();
        variant_registry_compact();
    }
    void TearDown() override {
        // Assigning a default manager drops the packages, selections and cached entries left by
        // this test.
        mod_manager_instance() = mod_manager{};
        tier2_switch_reset();
        variant_registry_compact();
        // Passing null clears the variable.
        platform_setenv("OSTREL_MSU1", nullptr);
    }
    // Builds format-version-1 manifest text with one target for game id "game" and this ROM's
    // digest. The body goes after the target, so it can add features, options and variants. The
    // description is always "About <id>", which the record checks rely on.
    std::string manifest(const std::string& id, const std::string& version, const std::string& body,
                         const std::string& name = "Name") {
        return "format_version = 1\nid = \"" + id + "\"\nversion = \"" + version + "\"\nname = \"" + name +
               "\"\nauthor = \"Author\"\ndescription = \"About " + id + "\"\nlicense = \"MIT\"\n[[target]]\n" +
               "game_id = \"game\"\nrom_sha256 = \"" + sha + "\"\n" + body;
    }
    // Writes the manifest directly into mods/packages/<id>/<version>/, the layout the manager
    // finds when it initialises. This skips the install path entirely.
    void put_package(const std::string& id, const std::string& version, const std::string& body,
                     const std::string& name = "Name") {
        const std::string folder = mods + "/packages/" + id + "/" + version;
        fs::create_directories(folder);
        write_test_file(folder + "/manifest.toml", manifest(id, version, body, name));
    }
    // Zips a single deflated manifest.toml into a file under the root and returns its path, ready
    // to pass to provider_install.
    std::string put_archive(const std::string& file, const std::string& manifest_text) {
        const std::vector<uint8_t> bytes = build_zip(zip_of({zip_deflated("manifest.toml", manifest_text)}));
        write_test_file(root + "/" + file, std::string(bytes.begin(), bytes.end()));
        return root + "/" + file;
    }
    // Initialises the runtime for this mods folder, game id and ROM digest, then takes the
    // launcher table. The table must be the runtime's own snes_mod_runtime_provider. Calling
    // start() again re-initialises the runtime, which the refused-install test uses.
    void start() {
        ASSERT_EQ(snes_mod_runtime_initialize_c(mods.c_str(), "game", sha.c_str()), 1)
            << snes_mod_runtime_last_error_c();
        p = snes_mod_runtime_launcher_provider_c();
        ASSERT_EQ(p, &snes_mod_runtime_provider);
    }
    // The provider's last message. An empty string means the last call left no message.
    std::string error() const { return p->provider_error(p->user_data); }
    // Expects the get to succeed and puts the index in the failure text. A failed get still
    // returns the zeroed record.
    mod_feature_info feature(int index) const {
        mod_feature_info info{};
        EXPECT_EQ(p->provider_feature_get(p->user_data, index, &info), 1) << index;
        return info;
    }
    // Returns the current value string of the option at that index within the feature.
    std::string option_value(const char* package, const char* feature, int index) const {
        mod_option_info info{};
        EXPECT_EQ(p->provider_feature_option_get(p->user_data, package, feature, index, &info), 1);
        return info.value;
    }
    // Lists versions in table order until a get fails. Each entry gets "*" when active and "!"
    // when not removable, so an active version with an enabled feature reads "1.0*!".
    std::vector<std::string> versions(const char* package) const {
        std::vector<std::string> listed;
        mod_version_info info{};
        for (int i = 0; p->provider_version_get(p->user_data, package, i, &info) == 1; ++i)
            listed.push_back(std::string(info.version) + (info.active ? "*" : "") + (info.removable ? "" : "!"));
        return listed;
    }
};

// Before initialise there is no table at all. After it, user_data is null, the optional hooks are
// null and both flags are zero.
TEST_F(provider_test, TableOnlyAfterInitialiseWithTheEmptyPositionsNull) {
    EXPECT_EQ(snes_mod_runtime_launcher_provider_c(), nullptr);
    start();
    EXPECT_EQ(p->user_data, nullptr);
    EXPECT_STREQ(p->archive_extension, ".rededed");
    EXPECT_STREQ(p->archive_description, "Ostrel mod package (.rededed)");
    EXPECT_EQ(p->provider_netplay_commit, nullptr);
    EXPECT_EQ(p->provider_load_failure_count, nullptr);
    EXPECT_EQ(p->provider_load_failure_get, nullptr);
    EXPECT_EQ(p->hide_engine_features, 0u);
    EXPECT_EQ(p->prepare_async, 0u);
    EXPECT_EQ(p->provider_prepare_apply, nullptr);
    EXPECT_EQ(p->provider_prepare_query, nullptr);
    EXPECT_EQ(p->provider_feature_set_quick, nullptr);
    EXPECT_EQ(p->provider_prepare_run, nullptr);
    // Every other pointer position holds a function.
    void* positions[mod_provider_position_count];
    // Copies the table's leading bytes as an array of pointers, so each position can be checked by
    // its index.
    std::memcpy(positions, p, sizeof positions);
    // Only the listed positions must hold non-null pointers; positions not in the list are not
    // checked here.
    for (int n : {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 25, 26, 27})
        EXPECT_NE(positions[n], nullptr) << n;
}

TEST_F(provider_test, CountsBoundTheGetsAndRecordsAreFilled) {
    // "b" is written before "a" so the test can show that listing order does not follow the order
    // of creation.
    put_package("b", "1.0", "[[feature]]\nid = \"f\"\nname = \"F\"\n");
    put_package("a", "2.0",
                "[[feature]]\nid = \"f\"\nname = \"F\"\nexperimental = true\n"
                "[[option]]\nfeature = \"f\"\nid = \"o\"\nlabel = \"O\"\n"
                "[[option]]\nfeature = \"f\"\nid = \"p\"\nlabel = \"P\"\n");
    start();
    // The engine's coverage package is left out of the package count, although its feature is
    // counted below (three features in all).
    ASSERT_EQ(p->provider_package_count(nullptr), 2) << "the engine's package is hidden";
    mod_package_info package{};
    // Index 0 is "a" even though "b" was written first: packages are listed by id.
    ASSERT_EQ(p->provider_package_get(nullptr, 0, &package), 1);
    EXPECT_STREQ(package.id, "a");
    EXPECT_STREQ(package.version, "2.0");
    EXPECT_STREQ(package.name, "Name");
    EXPECT_STREQ(package.author, "Author");
    EXPECT_STREQ(package.description, "About a");
    EXPECT_STREQ(package.license, "MIT");
    EXPECT_STREQ(package.status, "Installed");
    // option_count is 2 from a's two options. enabled is 0 because none of its features has been
    // switched on.
    EXPECT_EQ(package.option_count, 2);
    EXPECT_EQ(package.removable, 1);
    EXPECT_EQ(package.enabled, 0);
    EXPECT_EQ(package.author_link_count, 0);

    // An index past the end, a negative one and a far-out one each return 0 and leave the record
    // all zero.
    for (int index : {2, -1, 1000}) {
        mod_package_info untouched{};
        EXPECT_EQ(p->provider_package_get(nullptr, index, &untouched), 0) << index;
        EXPECT_TRUE(all_zero(untouched)) << index;
    }
    // A null output record is refused as well.
    EXPECT_EQ(p->provider_package_get(nullptr, 0, nullptr), 0);

    // Features: every package's, the engine's included.
    ASSERT_EQ(p->provider_feature_count(nullptr), 3);
    // a's feature was marked experimental = true and reports tag 1; it has two options and is
    // disabled.
    EXPECT_STREQ(feature(0).package_id, "a");
    EXPECT_EQ(feature(0).tag, 1);
    EXPECT_EQ(feature(0).option_count, 2);
    EXPECT_STREQ(feature(0).status, "Disabled");
    EXPECT_STREQ(feature(1).package_id, "b");
    const mod_feature_info engine = feature(2);
    // The engine feature comes after both package features, as its package id sorts after "a" and
    // "b".
    EXPECT_STREQ(engine.package_id, "ostrel.diagnostics.coverage");
    EXPECT_EQ(engine.engine_feature, 1);
    // rfind with position 0 checks only that the status starts with "Disabled (", whatever reason
    // follows.
    EXPECT_EQ(std::string(engine.status).rfind("Disabled (", 0), 0u) << engine.status;
    mod_feature_info untouched{};
    // Index 3 equals the feature count, so the get is refused and the record stays zero.
    EXPECT_EQ(p->provider_feature_get(nullptr, 3, &untouched), 0);
    EXPECT_TRUE(all_zero(untouched));

    // Package-level option calls are refused. The set leaves a message that points to the
    // feature-level call.
    EXPECT_EQ(p->provider_option_get(nullptr, "a", 0, nullptr), 0);
    EXPECT_EQ(p->provider_set_option(nullptr, "a", "o", "true"), 0);
    EXPECT_EQ(error(), "Package-level options are not used; edit the feature.");
}

TEST_F(provider_test, VersionsInByteOrderAndRemoveRefusals) {
    // In byte order "1.10" sorts before "1.9", since '1' comes before '9'; a numeric order would
    // put it last.
    for (const char* version : {"1.0", "1.10", "1.9"})
        put_package("pkg", version, "[[feature]]\nid = \"f\"\nname = \"F\"\n");
    start();
    // An unknown package has zero versions rather than an error.
    EXPECT_EQ(p->provider_version_count(nullptr, "pkg"), 3);
    EXPECT_EQ(p->provider_version_count(nullptr, "nope"), 0);
    // At start the active version is 1.9, the last one in byte order.
    EXPECT_EQ(versions("pkg"), (std::vector<std::string>{"1.0", "1.10", "1.9*"}));

    // Selecting a version that is not installed fails with a message. The successful select that
    // follows clears it.
    EXPECT_EQ(p->provider_select(nullptr, "pkg", "2.0"), 0);
    EXPECT_EQ(error(), "Unknown package version.");
    ASSERT_EQ(p->provider_select(nullptr, "pkg", "1.0"), 1);
    EXPECT_EQ(error(), "");
    ASSERT_EQ(p->provider_feature_enable(nullptr, "pkg", "f", 1), 1);
    // With f enabled on 1.0, that version is active and can no longer be removed.
    EXPECT_EQ(versions("pkg"), (std::vector<std::string>{"1.0*!", "1.10", "1.9"}));

    // A snapshot of the whole tree, so the test can show that none of the refusals below touched a
    // file.
    const auto before = tree_of(root);
    // Removing the active version while it has an enabled feature is refused with its own message.
    EXPECT_EQ(p->provider_remove(nullptr, "pkg", "1.0"), 0);
    EXPECT_EQ(error(), "Disable this package's features before removing it.");
    // Dot names, empty parts, a path that climbs back into another version, an unknown package and
    // an unknown version all give one generic message.
    const char* const refused[][2] = {{"..", ".."},    {".", "."},     {"pkg", ".."},         {"pkg", "."}, {"pkg", ""},
                                      {"nope", "1.0"}, {"pkg", "9.9"}, {"pkg", "1.9/../1.0"}, {"", ""}};
    for (const auto& pair : refused) {
        EXPECT_EQ(p->provider_remove(nullptr, pair[0], pair[1]), 0) << pair[0] << " " << pair[1];
        EXPECT_EQ(error(), "Cannot remove package version.") << pair[0] << " " << pair[1];
    }
    // Selecting again clears the message left by the loop, so the empty error after the next call
    // shows that the engine refusal sets no message of its own.
    ASSERT_EQ(p->provider_select(nullptr, "pkg", "1.0"), 1);
    EXPECT_EQ(p->provider_remove(nullptr, "ostrel.diagnostics.coverage", "1.0.0"), 0);
    EXPECT_EQ(error(), "") << "the engine's package is refused without a message";
    // A null package id is refused too; the call does not fail on it.
    EXPECT_EQ(p->provider_remove(nullptr, nullptr, "1.0"), 0);
    EXPECT_EQ(tree_of(root), before);

    // 1.10 is neither active nor enabled, so it goes: its folder is deleted and the version list
    // shrinks to two.
    ASSERT_EQ(p->provider_remove(nullptr, "pkg", "1.10"), 1) << error();
    EXPECT_FALSE(fs::exists(mods + "/packages/pkg/1.10"));
    EXPECT_EQ(versions("pkg"), (std::vector<std::string>{"1.0*!", "1.9"}));
}

TEST_F(provider_test, RequirementNotesStatusAndDiagnostics) {
    put_package("base", "1.0", "[[feature]]\nid = \"core\"\nname = \"Core\"\n", "Base");
    put_package("multi", "1.0", "[[feature]]\nid = \"x\"\nname = \"X\"\n[[feature]]\nid = \"y\"\nname = \"Y\"\n",
                "Multi");
    put_package("top", "1.0",
                "[[feature]]\nid = \"d\"\nname = \"D\"\nrequires = \"base/core, multi/x\"\n"
                "[[feature]]\nid = \"e\"\nname = \"E\"\ndescription = \"Text\"\nrequires = \"base/core\"\n"
                "[[feature]]\nid = \"lost\"\nname = \"Lost\"\nrequires = \"absent/q\"\n");
    start();
    // base/core, multi/x, multi/y, engine, top/d, top/e, top/lost
    ASSERT_EQ(p->provider_feature_count(nullptr), 7);
    // A requirement note names only the package when that package has one feature, and adds the
    // feature name when it has several. Here Base has only core, while Multi has x and y, giving
    // "Multi (X)". A feature's own description comes first, followed by a space, and an unknown
    // package shows the raw reference.
    EXPECT_STREQ(feature(4).description, "Requires Base. Requires Multi (X).");
    EXPECT_STREQ(feature(5).description, "Text Requires Base.");
    EXPECT_STREQ(feature(6).description, "Requires absent/q.");

    // Enabling d also switches on base/core and multi/x.
    ASSERT_EQ(p->provider_feature_enable(nullptr, "top", "d", 1), 1);
    EXPECT_EQ(feature(0).enabled, 1) << "requirements come along";
    EXPECT_EQ(feature(1).enabled, 1);
    EXPECT_STREQ(feature(4).status, "Enabled");
    // Switching core off cascades: d loses a requirement and is turned off too.
    ASSERT_EQ(p->provider_feature_enable(nullptr, "base", "core", 0), 1);
    EXPECT_EQ(feature(4).enabled, 0) << "a feature loses what it requires: it goes off";
    EXPECT_STREQ(feature(4).status, "Disabled");

    // Enabling a feature whose requirement is missing still succeeds, but the feature is flagged
    // as needing attention.
    ASSERT_EQ(p->provider_feature_enable(nullptr, "top", "lost", 1), 1);
    const mod_feature_info lost = feature(6);
    EXPECT_EQ(lost.needs_attention, 1);
    EXPECT_STREQ(lost.status, "Needs attention");
    ASSERT_GE(p->provider_diagnostic_count(nullptr, "top", "lost"), 1);
    EXPECT_EQ(p->provider_diagnostic_count(nullptr, "top", "d"), 0);
    mod_diagnostic_info diagnostic{};
    ASSERT_EQ(p->provider_diagnostic_get(nullptr, "top", "lost", 0, &diagnostic), 1);
    // The first diagnostic has severity 2 and a non-empty message.
    EXPECT_EQ(diagnostic.severity, 2);
    EXPECT_STRNE(diagnostic.message, "");
    // A feature with no diagnostics refuses index 0.
    EXPECT_EQ(p->provider_diagnostic_get(nullptr, "top", "d", 0, &diagnostic), 0);
    mod_package_info package{};
    // With the engine package hidden, the packages are base, multi and top, so top is at index 2.
    // Its flag rolls up from its lost feature.
    ASSERT_EQ(p->provider_package_get(nullptr, 2, &package), 1);
    EXPECT_STREQ(package.id, "top");
    EXPECT_EQ(package.needs_attention, 1);
    EXPECT_STREQ(package.status, "Needs attention");

    // Disabling the whole package rebuilds the plan at once, so the diagnostics are gone before
    // any other call.
    ASSERT_EQ(p->provider_enable(nullptr, "top", 0), 1);
    EXPECT_EQ(p->provider_diagnostic_count(nullptr, "top", "lost"), 0) << "the plan is rebuilt at once";
    EXPECT_EQ(p->provider_enable(nullptr, "nope", 1), 0);
}

TEST_F(provider_test, OptionsChoicesAndARefusedValue) {
    put_package("pkg", "1.0",
                "[[feature]]\nid = \"f\"\nname = \"F\"\n"
                "[[option]]\nfeature = \"f\"\nid = \"level\"\nlabel = \"Level\"\ntype = \"integer\"\n"
                "min = 1\nmax = 10\nstep = 1\ndefault = 3\n"
                "[[option]]\nfeature = \"f\"\nid = \"mode\"\nlabel = \"Mode\"\ntype = \"choice\"\ndefault = \"a\"\n"
                "[[option.choice]]\nvalue = \"a\"\nlabel = \"A\"\n[[option.choice]]\nvalue = \"b\"\nlabel = \"B\"\n"
                "[[option]]\nfeature = \"f\"\nid = \"fast\"\nlabel = \"Fast\"\n");
    start();
    mod_option_info option{};
    // Options come back in manifest order. The integer option reports type 2, with its bounds and
    // default as the current value.
    ASSERT_EQ(p->provider_feature_option_get(nullptr, "pkg", "f", 0, &option), 1);
    EXPECT_STREQ(option.id, "level");
    EXPECT_EQ(option.type, 2);
    EXPECT_EQ(option.min, 1);
    EXPECT_EQ(option.max, 10);
    EXPECT_STREQ(option.value, "3");
    EXPECT_STREQ(option.default_value, "3");
    ASSERT_EQ(p->provider_feature_option_get(nullptr, "pkg", "f", 1, &option), 1);
    // The choice option reports type 1 and its two choices.
    EXPECT_EQ(option.type, 1);
    EXPECT_EQ(option.choice_count, 2);
    ASSERT_EQ(p->provider_feature_option_get(nullptr, "pkg", "f", 2, &option), 1);
    // An option with no type reports type 0, and its value is "false" although it declares no
    // default.
    EXPECT_EQ(option.type, 0);
    EXPECT_STREQ(option.value, "false");
    // Index 3 is past the last option, and feature "g" does not exist; both are refused.
    EXPECT_EQ(p->provider_feature_option_get(nullptr, "pkg", "f", 3, &option), 0);
    EXPECT_EQ(p->provider_feature_option_get(nullptr, "pkg", "g", 0, &option), 0);
    mod_choice_info choice{};
    ASSERT_EQ(p->provider_feature_choice_get(nullptr, "pkg", "f", "mode", 1, &choice), 1);
    EXPECT_STREQ(choice.value, "b");
    EXPECT_STREQ(choice.label, "B");
    // Choice index 2 equals the choice count, so it is refused.
    EXPECT_EQ(p->provider_feature_choice_get(nullptr, "pkg", "f", "mode", 2, &choice), 0);

    // 11 is above max = 10. The refusal carries a validation message, not the "Mods are
    // unavailable" text that a thrown error produces.
    EXPECT_EQ(p->provider_feature_set_option(nullptr, "pkg", "f", "level", "11"), 0);
    EXPECT_NE(error(), "");
    EXPECT_EQ(error().rfind("Mods are unavailable", 0), std::string::npos);
    EXPECT_EQ(option_value("pkg", "f", 0), "3") << "a refused value is not stored";
    // "c" is not among the choices, so the stored value stays "a".
    EXPECT_EQ(p->provider_feature_set_option(nullptr, "pkg", "f", "mode", "c"), 0);
    EXPECT_EQ(option_value("pkg", "f", 1), "a");
    // A valid value is stored and clears the message. The feature stays disabled.
    ASSERT_EQ(p->provider_feature_set_option(nullptr, "pkg", "f", "level", "7"), 1);
    EXPECT_EQ(error(), "");
    EXPECT_EQ(option_value("pkg", "f", 0), "7");
    EXPECT_EQ(feature(0).enabled, 0) << "setting an option does not enable";
    // An unknown option id is refused silently, and the earlier empty message remains.
    EXPECT_EQ(p->provider_feature_set_option(nullptr, "pkg", "f", "nope", "1"), 0);
    EXPECT_EQ(error(), "") << "an unknown option gives no message";
}

TEST_F(provider_test, ThrowingSlotReportsUnderItsName) {
    put_package("pkg", "1.0", "[[feature]]\nid = \"f\"\nname = \"F\"\n");
    start();
    // A folder whose status cannot be read for another reason than absence.
    mod_manager_instance().packages["pkg"]["1.0"].directory = root + "/" + std::string(300, 'n');
    // Captures stderr to check that the thrown error is reported once, under the slot's name.
    testing::internal::CaptureStderr();
    EXPECT_EQ(p->provider_remove(nullptr, "pkg", "1.0"), 0);
    const std::string printed = testing::internal::GetCapturedStderr();
    // The report is exactly one line, prefixed with the slot name and ending in a newline.
    EXPECT_EQ(printed.rfind("mods: provider_remove failed: ", 0), 0u) << printed;
    EXPECT_EQ(std::count(printed.begin(), printed.end(), '\n'), 1) << printed;
    EXPECT_EQ(printed.back(), '\n');
    // The caller sees the "Mods are unavailable: " prefix, and nothing on disk is deleted.
    EXPECT_EQ(error().rfind("Mods are unavailable: ", 0), 0u) << error();
    EXPECT_TRUE(fs::exists(mods + "/packages/pkg/1.0/manifest.toml"));
}

TEST_F(provider_test, InstallSelectEnableSetCommitAndRemove) {
    start();
    // The variant "hard" in this body reaches the variant registry only at commit.
    const std::string body =
        "[[feature]]\nid = \"f\"\nname = \"F\"\n"
        "[[option]]\nfeature = \"f\"\nid = \"level\"\nlabel = \"Level\"\ntype = \"integer\"\n"
        "min = 1\nmax = 10\nstep = 1\ndefault = 3\n"
        "[[variant]]\nfeature = \"f\"\nid = \"hard\"\ndisplay_name = \"Hard\"\nmodule = \"main\"\n";
    ASSERT_EQ(p->provider_install(nullptr, put_archive("one.rededed", manifest("pkg", "1.0", body)).c_str()), 1)
        << error();
    // Installing a second version selects the new one, as the check below shows.
    ASSERT_EQ(p->provider_install(nullptr, put_archive("two.rededed", manifest("pkg", "2.0", body)).c_str()), 1)
        << error();
    EXPECT_EQ(versions("pkg"), (std::vector<std::string>{"1.0", "2.0*"})) << "the new install is selected";
    // Installing the same archive again is refused, because pkg 1.0 is already installed.
    EXPECT_EQ(p->provider_install(nullptr, (root + "/one.rededed").c_str()), 0);
    EXPECT_EQ(error(), "pkg 1.0 is already installed");

    ASSERT_EQ(p->provider_select(nullptr, "pkg", "1.0"), 1);
    ASSERT_EQ(p->provider_feature_enable(nullptr, "pkg", "f", 1), 1);
    ASSERT_EQ(p->provider_feature_set_option(nullptr, "pkg", "f", "level", "7"), 1);
    // Selecting, enabling and setting an option change nothing on disk until a commit.
    EXPECT_FALSE(fs::exists(mods + "/state.toml")) << "only a commit writes the selections";
    // A commit against a ROM that does not exist fails with "cannot open <path>" and writes no
    // state.
    EXPECT_EQ(p->provider_commit(nullptr, (root + "/other.sfc").c_str()), 0);
    EXPECT_EQ(error(), "cannot open " + root + "/other.sfc");
    // A successful commit clears the message and writes state.toml, with the selected version and
    // the feature's values.
    ASSERT_EQ(p->provider_commit(nullptr, rom_path.c_str()), 1) << error();
    EXPECT_EQ(error(), "");
    const std::string state = read_test_file(mods + "/state.toml");
    EXPECT_NE(state.find("[[package]]\nid = \"pkg\"\nversion = \"1.0\"\n"), std::string::npos) << state;
    EXPECT_NE(state.find("[[feature]]\npackage_id = \"pkg\"\nid = \"f\"\nenabled = true\n\n[feature.values]\n"
                         "level = \"7\"\n"),
              std::string::npos)
        << state;
    // The commit also registered the active version's variant, with its package id and display
    // name taken from the manifest.
    const variant_registry_entry* entry = variant_registry_lookup("hard");
    ASSERT_NE(entry, nullptr);
    EXPECT_STREQ(entry->record.package_id, "pkg");
    EXPECT_STREQ(entry->record.display_name, "Hard");

    // 2.0 is no longer active, so it can be removed; the still-active 1.0 stays and cannot be
    // removed.
    ASSERT_EQ(p->provider_remove(nullptr, "pkg", "2.0"), 1) << error();
    EXPECT_FALSE(fs::exists(mods + "/packages/pkg/2.0"));
    EXPECT_EQ(versions("pkg"), (std::vector<std::string>{"1.0*!"}));
}

// A FIFO where the archive or the ROM should be is refused at once: a plain
// open would wait for a writer that never comes.
TEST_F(provider_test, AFifoAsArchiveOrRomIsRefusedAtOnce) {
    start();
    const std::string archive = root + "/pipe.rededed";
    const std::string rom = root + "/pipe.sfc";
    // Both paths are named pipes with no writer.
    ASSERT_EQ(mkfifo(archive.c_str(), 0600), 0);
    ASSERT_EQ(mkfifo(rom.c_str(), 0600), 0);
    // Both calls run inside the lambda given to answer_of_child_within_deadline. The lambda folds
    // each result and message into one line, so a single string comparison covers both calls.
    const std::string answers = answer_of_child_within_deadline([&] {
        const int32_t installed = p->provider_install(nullptr, archive.c_str());
        std::string said = std::to_string(installed) + " " + error() + "\n";
        const int32_t committed = p->provider_commit(nullptr, rom.c_str());
        return said + std::to_string(committed) + " " + error() + "\n";
    });
    EXPECT_EQ(answers, "0 cannot open " + archive + "\n0 cannot open " + rom + "\n");
}

// A launcher frame fetches every feature. The entries behind the fetches are
// built once per change, and every change shows in the next frame.
TEST_F(provider_test, FeatureEntriesAreBuiltOncePerChange) {
    std::string many;
    // 200 features make each frame's fetch loop long enough that rebuilding per fetch would show
    // in the build counter.
    for (int n = 0; n < 200; ++n) many += "[[feature]]\nid = \"f" + std::to_string(n) + "\"\nname = \"F\"\n";
    put_package("many", "1.0", many);
    put_package("many", "0.9", "[[feature]]\nid = \"old\"\nname = \"Old\"\n");
    start();
    // Each entry as package/feature@version, with "+" when enabled.
    const auto frame = [&] {
        std::vector<std::string> listed;
        const int count = p->provider_feature_count(nullptr);
        for (int i = 0; i < count; ++i) {
            const mod_feature_info info = feature(i);
            listed.push_back(std::string(info.package_id) + "/" + info.feature_id + "@" + info.version +
                             (info.enabled ? "+" : ""));
        }
        return listed;
    };
    // The build counter is process-wide, so only its difference from this baseline is checked.
    const uint64_t at_start = mod_manager_feature_entry_builds();
    std::vector<std::string> listed = frame();
    // 201 entries means 200 from version 1.0 plus the engine's one; the inactive 0.9 adds nothing.
    ASSERT_EQ(listed.size(), 201u);
    // "many" sorts before the engine's package, and its features keep manifest order, so index 7
    // is f7.
    EXPECT_EQ(listed[7], "many/f7@1.0");
    EXPECT_EQ(frame(), listed);
    // The second frame with no change in between reuses the entries built for the first.
    EXPECT_EQ(mod_manager_feature_entry_builds() - at_start, 1u) << "two frames, one build";

    ASSERT_EQ(p->provider_feature_enable(nullptr, "many", "f7", 1), 1);
    listed = frame();
    EXPECT_EQ(listed[7], "many/f7@1.0+");
    frame();
    // An enable counts as one change: one rebuild, then reuse.
    EXPECT_EQ(mod_manager_feature_entry_builds() - at_start, 2u);

    ASSERT_EQ(p->provider_select(nullptr, "many", "0.9"), 1);
    listed = frame();
    frame();
    // After selecting 0.9, only its single feature and the engine's remain.
    ASSERT_EQ(listed.size(), 2u);
    EXPECT_EQ(listed[0], "many/old@0.9");
    EXPECT_EQ(mod_manager_feature_entry_builds() - at_start, 3u);

    const std::string f = "[[feature]]\nid = \"f\"\nname = \"F\"\n";
    ASSERT_EQ(p->provider_install(nullptr, put_archive("new.rededed", manifest("added", "1.0", f)).c_str()), 1)
        << error();
    listed = frame();
    ASSERT_EQ(listed.size(), 3u);
    // The newly installed package sorts first by id, and the install triggers exactly one rebuild.
    EXPECT_EQ(listed[0], "added/f@1.0");
    EXPECT_EQ(mod_manager_feature_entry_builds() - at_start, 4u);

    // A rescan that fails after a removal leaves a partial catalog and no
    // new plan: the entries follow the catalog all the same.
    put_package("broken", "1.0", "");
    // Overwriting the manifest with format_version = 2 makes the next rescan fail on this package.
    write_test_file(mods + "/packages/broken/1.0/manifest.toml", "format_version = 2\n");
    // The removal of the inactive 1.0 goes ahead, but the rescan after it fails. The call returns
    // 0 with the parse error.
    EXPECT_EQ(p->provider_remove(nullptr, "many", "1.0"), 0);
    EXPECT_EQ(error(), "invalid or unsupported manifest field 'format_version' on line 1");
    // Counts the features of each package's active manifest in the catalog as it now stands.
    size_t counted = 0;
    for (const auto& [id, versions] : mod_manager_instance().packages)
        counted += mod_manager_active_manifest(mod_manager_instance(), id)->features.size();
    EXPECT_EQ(frame().size(), counted);
}

TEST_F(provider_test, RefusedInstallsLeaveTheCatalogAndTheNextStartWorks) {
    const std::string f = "[[feature]]\nid = \"f\"\nname = \"F\"\n";
    put_package("pkg", "1.0", f);
    start();
    // An archive that claims the engine package's id, refused with the engine feature's display
    // name.
    const std::string engine = put_archive("engine.rededed", manifest("ostrel.diagnostics.coverage", "2.0", f));
    // The version holds a NUL byte. The message below prints it as "?".
    const std::string nul = put_archive("nul.rededed", manifest("pkg", std::string("2\0", 2), f));
    const auto before = tree_of(mods);
    EXPECT_EQ(p->provider_install(nullptr, engine.c_str()), 0);
    EXPECT_EQ(error(), "Coverage Capture is an engine-owned mod; it cannot be replaced by a package.");
    EXPECT_EQ(p->provider_install(nullptr, nul.c_str()), 0);
    EXPECT_EQ(error(), "package version cannot be used as a folder name: 2?");
    // The extension is checked first, so this path is refused although no file exists there.
    EXPECT_EQ(p->provider_install(nullptr, (root + "/pack.zip").c_str()), 0);
    EXPECT_EQ(error(), "SNES mod archives must use the .rededed extension");
    // None of the refusals changed the mods tree or the version list.
    EXPECT_EQ(tree_of(mods), before);
    EXPECT_EQ(versions("pkg"), (std::vector<std::string>{"1.0*"}));
    // Re-initialising after the refusals must still succeed; start() asserts this.
    start();

    // A package that broke on disk after the start makes the rescan fail:
    // the new version is taken out again.
    put_package("broken", "1.0", "");
    // The broken manifest is written after start, so only the rescan that follows the install
    // meets it.
    write_test_file(mods + "/packages/broken/1.0/manifest.toml", "format_version = 2\n");
    const std::string fresh = put_archive("fresh.rededed", manifest("fresh", "1.0", f));
    // The install is rolled back when its rescan fails: the call returns 0 with the parse error,
    // and the fresh package's folder is deleted.
    EXPECT_EQ(p->provider_install(nullptr, fresh.c_str()), 0);
    EXPECT_EQ(error(), "invalid or unsupported manifest field 'format_version' on line 1");
    EXPECT_FALSE(fs::exists(mods + "/packages/fresh"));
}

}  // namespace
