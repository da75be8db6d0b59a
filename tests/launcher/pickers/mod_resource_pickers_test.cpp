/*
 * Tests the two entry points for picking a mod feature's resource files.
 * pick_missing_mod_resources walks a feature's resources one at a time, and pick_mod_resource
 * picks a single one. resource_provider fills a mod_provider table with lambdas that read from its
 * vector and record every set_path call, so a test can see which paths reached the provider and
 * what mods_status says. With fake_dialogs offering no desktop program, each pick opens
 * builtin_picker. builtin_picker_finish then stands in for the user's answer, and that answer
 * drives the chain to its next step.
 */
#include "launcher/shell/pickers/mod_resource_pickers.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "launcher/shell/browser/builtin_browser.h"
#include "launcher/shell/pickers/picker_request.h"
#include "tests/launcher/model_fixture.h"
#include "tests/launcher/pickers/fake_dialogs.h"

namespace {

// A feature's resources, answered from a vector; set_path records and
// accepts unless the path holds "bad".
struct resource_provider {
    // Value-initialised, so every slot the constructor does not set stays null, as the
    // missing-slot test relies on.
    mod_provider table{};
    std::vector<mod_resource_info> resources;
    std::vector<std::string> set_calls;

    resource_provider() {
        // user_data points back at this object, so a copied or moved resource_provider would still
        // feed the callbacks the original's vector and set_calls.
        table.user_data = this;
        // Captureless lambdas convert to the table's plain function pointers; package and feature
        // are ignored, so every feature reports this one vector.
        table.provider_feature_resource_count = [](void* u, const char*, const char*) {
            return int32_t(static_cast<resource_provider*>(u)->resources.size());
        };
        table.provider_feature_resource_get = [](void* u, const char*, const char*, int32_t i,
                                                 mod_resource_info* out) {
            *out = static_cast<resource_provider*>(u)->resources.at(size_t(i));
            // at() throws on an index outside the vector; otherwise the copy succeeds and 1 is
            // returned.
            return int32_t(1);
        };
        table.provider_feature_resource_set_path = [](void* u, const char* package, const char* feature,
                                                      const char* id, const char* path) {
            auto* self = static_cast<resource_provider*>(u);
            // Each accepted or refused path is logged as "package/feature/id=path", the form the
            // first test compares against.
            self->set_calls.push_back(std::string(package) + "/" + feature + "/" + id + "=" + path);
            // Accepts (1) unless the path contains "bad": "/mods/bad.pcm" gives 0, after which the
            // picker shows provider_error's text.
            return int32_t(std::string(path).find("bad") == std::string::npos);
        };
        table.provider_error = [](void*) { return "checksum mismatch"; };
    }
    // format defaults to ""; passing "folder" makes the chain open the browser in
    // picker_mode_folder, as the first test checks for "Music folder".
    void add(const char* id, const char* label, bool required, const char* path, const char* format = "") {
        mod_resource_info r{};
        // snprintf with the field's size cuts an overlong value and always writes a terminator.
        std::snprintf(r.id, sizeof r.id, "%s", id);
        std::snprintf(r.label, sizeof r.label, "%s", label);
        std::snprintf(r.path, sizeof r.path, "%s", path);
        std::snprintf(r.format, sizeof r.format, "%s", format);
        // The empty items at both ends and between are dropped: the browser receives only "*.pcm"
        // and "*.bin".
        std::snprintf(r.file_patterns, sizeof r.file_patterns, "%s", ",*.pcm,,*.bin,");
        r.required = required;
        resources.push_back(r);
    }
};

struct mod_resource_test : ::testing::Test {
    fake_dialogs dialogs{{}};  // no desktop dialog: every pick goes to the browser
    // builtin_picker is global state, so each test starts with the browser closed.
    void SetUp() override { builtin_picker = builtin_picker_state{}; }
    void TearDown() override {
        builtin_picker = builtin_picker_state{};  // a pending completion may point into the finished test
        // Cleared after each test so a dispatch failure cannot carry over into the next test.
        picker_dialog_failed = false;
    }
};

// Four resources: intro and music are required and unset, theme is required but already has a
// path, and extra is optional. The chain opens intro, skips theme, opens music and never reaches
// extra. Cancelling music ends the chain with a status naming it.
TEST_F(mod_resource_test, MissingResourcesChainAndCancelNamesTheLast) {
    auto model = make_test_model();
    resource_provider provider;
    provider.add("intro", "Intro track", true, "");
    provider.add("theme", "Theme track", true, "/already/set.pcm");
    provider.add("music", "Music folder", true, "", "folder");
    provider.add("extra", "Extras", false, "");
    model->mods = &provider.table;

    pick_missing_mod_resources(model.get(), "pkg", "feat", 0);
    ASSERT_TRUE(builtin_picker.open);
    EXPECT_STREQ(builtin_picker.title, "Intro track");
    EXPECT_EQ(builtin_picker.patterns, (std::vector<std::string>{"*.pcm", "*.bin"}));
    // A chosen path goes through set_path; because the provider accepts it, the status names the
    // resource as verified.
    builtin_picker_finish("/mods/intro.pcm");
    EXPECT_STREQ(model->mods_status, "Intro track verified. Changes apply on PLAY.");

    ASSERT_TRUE(builtin_picker.open) << "the chain goes on past the resource already set";
    EXPECT_STREQ(builtin_picker.title, "Music folder");
    EXPECT_EQ(builtin_picker.mode, picker_mode_folder);
    // nullptr is a cancel: the provider is not called, and no later resource is offered.
    builtin_picker_finish(nullptr);
    EXPECT_STREQ(model->mods_status, "Music folder not selected. Select it under Files before PLAY.");
    EXPECT_FALSE(builtin_picker.open);
    // Exactly one set_path reached the provider: theme was skipped and the chain stopped at music.
    EXPECT_EQ(provider.set_calls, (std::vector<std::string>{"pkg/feat/intro=/mods/intro.pcm"}));
}

TEST_F(mod_resource_test, FailedVerificationStopsWithTheProviderError) {
    auto model = make_test_model();
    resource_provider provider;
    provider.add("a", "First", true, "");
    provider.add("b", "Second", true, "");
    model->mods = &provider.table;
    pick_missing_mod_resources(model.get(), "pkg", "feat", 0);
    // The path contains "bad", so set_path refuses it, and the provider's own error text replaces
    // the status.
    builtin_picker_finish("/mods/bad.pcm");
    EXPECT_STREQ(model->mods_status, "checksum mismatch");
    EXPECT_FALSE(builtin_picker.open) << "no picker for the next resource after a failure";
}

// Neither entry point opens a picker when the table lacks set_path, or when the model has no mods
// table at all.
TEST_F(mod_resource_test, NothingWithoutTheProviderSlots) {
    auto model = make_test_model();
    resource_provider provider;
    provider.add("a", "First", true, "");
    provider.table.provider_feature_resource_set_path = nullptr;
    model->mods = &provider.table;
    pick_missing_mod_resources(model.get(), "pkg", "feat", 0);
    pick_mod_resource(model.get(), "pkg", "feat", provider.resources[0], nullptr);
    EXPECT_FALSE(builtin_picker.open);
    model->mods = nullptr;
    pick_missing_mod_resources(model.get(), "pkg", "feat", 0);
    EXPECT_FALSE(builtin_picker.open);
}

}  // namespace
