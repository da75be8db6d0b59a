// state.toml: what a commit writes reads back the same, the reader skips
// what it cannot use, and a failed write keeps the old file.
#include <gtest/gtest.h>

#include <string>

#include "mods/catalog/mod_manager.h"
#include "mods/install/mod_state_file.h"
#include "platform/files/file_replace.h"
#include "tests/support/test_paths.h"

#ifdef MOSSEL_TOML_ORACLE
#include <toml++/toml.h>
#endif

namespace {

// Gives a default manager whose mods_dir is a temp folder for the tag; state.toml is written and
// read inside it.
mod_manager manager_in(const std::string& tag) {
    mod_manager manager;
    manager.mods_dir = test_temp_dir(tag);
    return manager;
}

// Selections with every awkward byte the writer must escape.
void fill_selections(mod_manager& m) {
    // The apostrophe, double quotes and tab all need escaping in a quoted value.
    m.shared_resource_paths["n64rom"] = "/roms/it's \"here\"\t.z64";
    // alpha carries a version and two explicit features, hud enabled and off left disabled; beta
    // has an empty version, so two packages go through the file and one of them carries an empty
    // string.
    mod_package_selection& a = m.selections["alpha"];
    a.version = "1.0";
    mod_feature_state& f = a.features["hud"];
    f.enabled = true;
    f.explicit_choice = true;
    // Newline, carriage return, tab, quote and backslash in one value.
    f.options["label"] = "line one\nline \"two\"\r\tend \\";
    f.options["speed"] = "3";
    // The '#' sits inside a quoted value and must not be read as the start of a comment.
    f.resources["pack"] = "/music/pack # one";
    mod_feature_state& g = a.features["off"];
    g.explicit_choice = true;
    m.selections["beta"].version = "";
}

// Write, read into a second manager, compare field by field, then write the read-back state and
// expect the very same bytes: the writer's output is fixed for a given state and reading loses
// nothing it wrote.
TEST(ModStateFile, RoundTripAndStableBytes) {
    mod_manager m = manager_in("state");
    fill_selections(m);
    std::string error;
    ASSERT_TRUE(write_mod_state(m, &error)) << error;
    const std::string first = read_test_file((m.mods_dir / "state.toml").string());

    // Pointing at the first manager's folder makes this read see the file just written, whatever
    // folder manager_in made.
    mod_manager back = manager_in("state");
    back.mods_dir = m.mods_dir;
    ASSERT_TRUE(read_mod_state(back, &error)) << error;
    EXPECT_EQ(back.shared_resource_paths, m.shared_resource_paths);
    ASSERT_EQ(back.selections.size(), 2u);
    const mod_feature_state& f = back.selections["alpha"].features["hud"];
    EXPECT_TRUE(f.enabled);
    EXPECT_TRUE(f.explicit_choice);
    EXPECT_EQ(f.options, m.selections["alpha"].features["hud"].options);
    EXPECT_EQ(f.resources, m.selections["alpha"].features["hud"].resources);
    EXPECT_FALSE(back.selections["alpha"].features["off"].enabled);
    EXPECT_TRUE(back.selections["alpha"].features["off"].explicit_choice);
    EXPECT_EQ(back.selections["alpha"].version, "1.0");

    ASSERT_TRUE(write_mod_state(back, &error)) << error;
    EXPECT_EQ(read_test_file((m.mods_dir / "state.toml").string()), first);
}

// With no state.toml the read succeeds and clears the selections held in memory, so the stale
// entry does not survive.
TEST(ModStateFile, MissingFileIsNoSelection) {
    mod_manager m = manager_in("state");
    m.selections["stale"].version = "1";
    std::string error;
    EXPECT_TRUE(read_mod_state(m, &error));
    EXPECT_TRUE(m.selections.empty());
}

// The manifest has features first and second and a resource pack owned by second, which the
// resource record below relies on to place pack without a feature_id.
TEST(ModStateFile, LenientRead) {
    mod_manager m = manager_in("state");
    mod_manifest manifest;
    manifest.id = "pkg";
    manifest.version = "1";
    manifest.features.push_back(mod_feature{});
    manifest.features.back().id = "first";
    manifest.features.push_back(mod_feature{});
    manifest.features.back().id = "second";
    mod_resource pack;
    pack.feature = "second";
    pack.id = "pack";
    manifest.resources.push_back(pack);
    m.packages["pkg"]["1"] = manifest;
    // Hazards in order: a stray top-level key, values before any feature (lost), an unquoted
    // version, an early feature that sets enabled before its ids, a CRLF line end, an unknown
    // header, a line with no '=', a resource absent from the manifest (nowhere) and one with an
    // empty path.
    write_test_file((m.mods_dir / "state.toml").string(),
                    "format_version = 1\nstray = \"x\"\n"
                    "[[package]]\n[feature.values]\nlost = \"1\"\nid = \"pkg\"\nversion = 7\n"
                    "[[feature]]\nenabled = true\npackage_id = \"pkg\"\nid = \"early\"\n"
                    "[[feature]]\npackage_id = \"pkg\"\nid = \"on\"\nenabled = true\r\n"
                    "[unknown header]\nthis line has no equals\n"
                    "[[resource]]\npackage_id = \"pkg\"\nid = \"pack\"\npath = \"/p\"\n"
                    "[[resource]]\npackage_id = \"pkg\"\nid = \"nowhere\"\npath = \"/q\"\n"
                    "[[resource]]\npackage_id = \"pkg\"\nfeature_id = \"on\"\nid = \"empty\"\npath = \"\"\n");
    std::string error;
    ASSERT_TRUE(read_mod_state(m, &error)) << error;
    const mod_package_selection& s = m.selections["pkg"];
    EXPECT_EQ(s.version, "");  // an unquoted version is skipped
    EXPECT_FALSE(s.features.at("early").explicit_choice);
    EXPECT_TRUE(s.features.at("on").enabled);
    EXPECT_EQ(s.features.at("second").resources.at("pack"), "/p");
    // The orphaned option lost and the unknown resource nowhere must land on no feature.
    for (const auto& [id, state] : s.features) {
        EXPECT_EQ(state.options.count("lost"), 0u) << id;
        EXPECT_EQ(state.resources.count("nowhere"), 0u) << id;
    }
    // An empty path is not written, so after the next read the resource is
    // not selected.
    ASSERT_TRUE(write_mod_state(m, &error));
    // The re-written file never mentions the empty-path resource.
    EXPECT_EQ(read_test_file((m.mods_dir / "state.toml").string()).find("empty"), std::string::npos);
}

// Each case forces the replace helper to fail at one step; the message depends on the step, and
// the file written before must still read "old".
TEST(ModStateFile, FailedWriteKeepsTheOldFile) {
    struct step_case {
        int step;
        std::string message_start;
    };
    const step_case cases[] = {
        {platform_replace_step_create_temp, "cannot write mod state"},
        {platform_replace_step_write, "cannot finish writing mod state"},
        {platform_replace_step_sync_file, "cannot finish writing mod state"},
        {platform_replace_step_close, "cannot finish writing mod state"},
        {platform_replace_step_rename, "cannot publish mod state: "},
    };
    for (const step_case& c : cases) {
        mod_manager m = manager_in("state");
        const std::string path = (m.mods_dir / "state.toml").string();
        write_test_file(path, "old");
        fill_selections(m);
        // The failure switch is global, so it is set to none again straight after the write,
        // before any check, leaving later cases and tests to write normally.
        platform_replace_file_fail_at(c.step);
        std::string error;
        const bool ok = write_mod_state(m, &error);
        platform_replace_file_fail_at(platform_replace_step_none);
        EXPECT_FALSE(ok) << c.step;
        // rfind with position 0 is a starts-with check.
        EXPECT_EQ(error.rfind(c.message_start, 0), 0u) << error;
        // Only the rename case appends the system's reason after the prefix; the others must match
        // their message exactly.
        if (c.step == platform_replace_step_rename) {
            EXPECT_GT(error.size(), c.message_start.size());  // the system's reason follows
        } else {
            EXPECT_EQ(error, c.message_start);
        }
        EXPECT_EQ(read_test_file(path), "old") << c.step;
    }
}

#ifdef MOSSEL_TOML_ORACLE
// Built only with the TOML oracle: the writer's text is parsed with toml++ and its values checked
// against the manager, showing it is valid TOML. Packages come out alpha then beta and features
// hud then off.
TEST(ModStateFile, WriterOutputIsTomlWithTheSameValues) {
    mod_manager m = manager_in("state");
    fill_selections(m);
    toml::table table = toml::parse(mod_state_text(m));
    EXPECT_EQ(table["format_version"].value<int64_t>(), 1);
    EXPECT_EQ(table["shared_resource"][0]["path"].value<std::string>(), m.shared_resource_paths["n64rom"]);
    EXPECT_EQ(table["package"][0]["id"].value<std::string>(), "alpha");
    EXPECT_EQ(table["package"][1]["version"].value<std::string>(), "");
    auto hud = table["feature"][0];
    EXPECT_EQ(hud["id"].value<std::string>(), "hud");
    EXPECT_EQ(hud["enabled"].value<bool>(), true);
    EXPECT_EQ(hud["values"]["label"].value<std::string>(), m.selections["alpha"].features["hud"].options["label"]);
    EXPECT_EQ(table["resource"][0]["path"].value<std::string>(), "/music/pack # one");
    EXPECT_EQ(table["feature"][1]["enabled"].value<bool>(), false);
}
#endif

// Of 1.9 and 1.10, with no selection the active manifest is 1.9. A selection of an installed
// version is honoured; a selection of one no longer installed falls back to 1.9 while the stored
// choice stays 2.0.
TEST(ModManagerModel, ActiveVersionAndFallback) {
    mod_manager m;
    for (const char* version : {"1.9", "1.10"}) {
        mod_manifest manifest;
        manifest.id = "pkg";
        manifest.version = version;
        m.packages["pkg"][version] = manifest;
    }
    EXPECT_EQ(mod_manager_active_manifest(m, "pkg")->version, "1.9");
    m.selections["pkg"].version = "1.10";
    EXPECT_EQ(mod_manager_active_manifest(m, "pkg")->version, "1.10");
    m.selections["pkg"].version = "2.0";  // removed since it was chosen
    EXPECT_EQ(mod_manager_active_manifest(m, "pkg")->version, "1.9");
    EXPECT_EQ(m.selections["pkg"].version, "2.0");
    EXPECT_EQ(mod_manager_active_manifest(m, "absent"), nullptr);

    // A resource is found only when both its feature and its id match.
    mod_manifest manifest;
    manifest.resources.push_back(mod_resource{});
    manifest.resources.back().feature = "a";
    manifest.resources.back().id = "r";
    EXPECT_NE(mod_manifest_find_resource(manifest, "a", "r"), nullptr);
    EXPECT_EQ(mod_manifest_find_resource(manifest, "b", "r"), nullptr);
}

}  // namespace
