// Provider texts come from third-party packages: fields without a
// terminator, format directives, private-use characters, "##" in names and
// links of every scheme. The pages draw them literally, without a fault,
// and hand only web links to the opener. Every slot may also be missing or
// fail.
#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "launcher/pages/mods/mod_features_tab.h"
#include "launcher/pages/mods/quick_mods.h"
#include "tests/launcher/mods/mods_page_fixture.h"

namespace {

// Fills every byte with 'Z', so no text field has a terminator and every count or number is
// garbage until the test sets it.
template <typename Record>
void fill_unterminated(Record& record) {
    std::memset(&record, 'Z', sizeof record);
}

struct HostileProvider : mods_page_test {
    // Draws both the mods page and the quick mods panel in each frame, so every check covers both.
    std::function<void()> everything = [this] {
        draw_mods_page(model.get(), &driver.theme);
        draw_quick_mods(model.get());
    };

    // The overload without an argument fills the fixture's own provider; the other lets a test
    // fill a freshly made one.
    void hostile_catalog() { hostile_catalog(fake); }
    void hostile_catalog(fake_mod_provider& fake) {
        feature_catalog(fake);
        model->quick_mods = 1;
        model->patch_feature = 1;
        fake_mod_package& full = fake.add_package("full", "x");
        fill_unterminated(full.info);
        // Link counts run past the array in both directions (1000 here, -1000 below), so drawing
        // has to bound them.
        full.info.author_link_count = 1000;
        full.info.enabled = full.info.removable = full.info.needs_attention = 1;
        full.info.option_count = 0;
        fake_mod_feature& overflow = fake.add_feature("full", "overflow", "x");
        fill_unterminated(overflow.info);
        overflow.info.author_link_count = -1000;
        overflow.info.tag = 7;
        overflow.info.engine_feature = 0;
        overflow.info.quick_pin = 1;
        fake_mod_option option = fake_mod_provider::make_option(mod_option_info_integer, "o", "o", "");
        fill_unterminated(option.info);
        option.info.type = mod_option_info_integer;
        // A zero step, a minimum above the maximum at the int64 limits, and a choice count with no
        // choices behind it.
        option.info.step = 0;
        option.info.min = std::numeric_limits<int64_t>::max();
        option.info.max = std::numeric_limits<int64_t>::min();
        option.info.choice_count = 1 << 20;
        overflow.options.push_back(option);
        mod_resource_info resource;
        fill_unterminated(resource);
        overflow.resources.push_back(resource);
        mod_diagnostic_info diagnostic;
        fill_unterminated(diagnostic);
        overflow.diagnostics.push_back(diagnostic);
        // The same unterminated diagnostic is also reported as a load failure.
        fake.load_failures.push_back(diagnostic);

        fake_mod_feature& named = fake.features[0];  // Clock
        fake_text(named.info.name, "%s%n%x ##twin");
        fake_text(named.info.description, "100% \xee\x80\x81private\xf3\xb0\x80\x80 use");
        fake_text(named.info.author, "js file dash web");
        // Only the last link uses a web scheme; the others carry a script, a local file and a
        // leading dash.
        const char* links[][2] = {{"js", "javascript:alert(1)"}, {"file", "file:///etc/passwd"},
                                  {"dash", "-x"}, {"web", "https://good.example"}};
        for (int i = 0; i < 4; ++i) {
            fake_text(named.info.author_links[i].name, links[i][0]);
            fake_text(named.info.author_links[i].url, links[i][1]);
        }
        named.info.author_link_count = 4;
        fake_text(named.info.source_url, "-x");
        fake_text(named.info.source_label, "%n source");
        named.info.quick_pin = 1;
        // The twin copies the first feature's name, "##" included, which must not merge the two
        // rows.
        fake.add_feature("gfx", "twin", "%s%n%x ##twin", "Interface");  // the same name in another package
    }
};

TEST_F(HostileProvider, DrawsLiterallyAndOpensOnlyWebLinks) {
    hostile_catalog();
    driver.frames(2, everything);
    EXPECT_TRUE(driver.shows("%s%n%x ##twin"));
    EXPECT_TRUE(driver.shows("100% private use")) << "private-use characters stripped";
    ASSERT_TRUE(driver.click_text("js", everything));
    ASSERT_TRUE(driver.click_text("file", everything));
    ASSERT_TRUE(driver.click_text("dash", everything));
    ASSERT_TRUE(driver.click_text("%n source", everything));
    ASSERT_TRUE(driver.click_text("web", everything));
    // Of the five links clicked, only the https one reaches the opener.
    EXPECT_EQ(opened, std::vector<std::string>{"https://good.example"});

    // Two features with one name are separate rows: each can be selected.
    ASSERT_TRUE(driver.click_in({5, "##row"}, everything, "##mod_feature_list"));
    EXPECT_EQ(model->mods_selected_feature, 5);
    ASSERT_TRUE(driver.click_in({0, "##row"}, everything, "##mod_feature_list"));
    EXPECT_EQ(model->mods_selected_feature, 0);

    // The unterminated records, selected and drawn in both tabs (each
    // field is cut at its last byte when fetched; the sanitizers watch the
    // reads).
    model->mods_selected_feature = 4;
    driver.frames(2, everything);
    EXPECT_EQ(model->mods_selected_feature, 4);
    EXPECT_TRUE(driver.shows(std::string(30, 'Z')));
    model->mods_show_packages = 1;
    model->mods_selected_package = 2;
    driver.frames(2, everything);
    EXPECT_EQ(model->mods_selected_package, 2);
    EXPECT_TRUE(driver.shows(std::string(30, 'Z')));
}

TEST_F(HostileProvider, EverySlotMayBeMissing) {
    // Position 0 is left in place. Each later slot is removed in turn from a freshly built
    // provider, so removals do not pile up.
    for (int position = 1; position < mod_provider_position_count; ++position) {
        fake_mod_provider local;
        model->mods = &local.table;
        hostile_catalog(local);
        local.remove_slot(position);
        // Cleared, so the final check sees only this round's status.
        model->mods_status[0] = 0;
        for (int tab = 0; tab < 2; ++tab) {
            model->mods_show_packages = uint8_t(tab);
            driver.frames(2, everything);
            driver.press_in({0, "##enabled"}, "##mod_feature_list");
            driver.frame(everything);
        }
        // Either disabling everything works or the page leaves a status text; both show that the
        // missing slot was handled.
        EXPECT_TRUE(disable_all_mod_features(model.get()) || model->mods_status[0]) << "position " << position;
    }
}

TEST_F(HostileProvider, EverySlotMayFail) {
    for (int position = 1; position < mod_provider_position_count; ++position) {
        fake_mod_provider local;
        model->mods = &local.table;
        hostile_catalog(local);
        // Same loop as above, with the slot present but failing.
        local.failing.insert(position);
        for (int tab = 0; tab < 2; ++tab) {
            model->mods_show_packages = uint8_t(tab);
            driver.frames(2, everything);
            driver.press_in({1, "##enabled"}, "##mod_feature_list");
            driver.frame(everything);
        }
    }
    SUCCEED() << "no fault with any slot failing";
}

TEST_F(HostileProvider, ProviderWithoutCatalogSlots) {
    // A provider with every slot empty.
    fake.table = mod_provider{};
    model->quick_mods = 1;
    driver.frames(2, [this] {
        draw_mods_page(model.get(), &driver.theme);
        draw_quick_mods(model.get());
    });
    // With no catalog to show, the page falls back to the packages tab and offers no Install
    // button.
    EXPECT_EQ(model->mods_show_packages, 1);
    EXPECT_FALSE(driver.shows("Install"));
    EXPECT_FALSE(disable_all_mod_features(model.get()));
    EXPECT_STREQ(model->mods_status, "The mod operation failed.");
}

}  // namespace
