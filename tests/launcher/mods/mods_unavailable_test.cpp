// The mods page in a build whose mod manager could not start (no supported
// dump's digest): the table the host hands the launcher says why, the page
// shows it, offers no install, and a failed operation reports the same
// reason instead of a bare "failed".
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "host/rom/launcher_bridge.h"
#include "launcher/pages/mods/mod_install_button.h"
#include "mods/game/mod_runtime.h"
#include "tests/launcher/mods/mods_page_fixture.h"
#include "tests/support/test_paths.h"

namespace {

struct ModsUnavailable : mods_page_test {
    game_descriptor descriptor{};
    std::unique_ptr<launcher_settings> settings = std::make_unique<launcher_settings>();
    std::unique_ptr<launcher_config> config = std::make_unique<launcher_config>();

    void SetUp() override {
        mods_page_test::SetUp();
        // What start-up does in a build without the supported dump's digest.
        const std::string mods_dir = test_temp_dir("mods_unavailable");
        ASSERT_EQ(snes_mod_runtime_initialize_c(mods_dir.c_str(), "mosselbrightvale3-usa", ""), 0);
        descriptor.display_name = "Mossel";
        descriptor.mods_id = "mosselbrightvale3-usa";
        launcher_bridge_bind(&descriptor, nullptr, 0);
        launcher_describe(settings.get(), config.get(), nullptr, 0);
        model->mods = config->mods;
    }
    void TearDown() override {
        launcher_bridge_bind(nullptr, nullptr, 0);
        mods_page_test::TearDown();
    }
};

TEST_F(ModsUnavailable, ThePageAndTheFailureTextSayWhy) {
    const std::string reason = "Mods are unavailable: invalid SNES mod target identity";
    for (const uint8_t packages_tab : {0, 1}) {
        SCOPED_TRACE(packages_tab ? "Installed packages" : "Features");
        model->mods_show_packages = packages_tab;
        driver.frames(2, page);
        EXPECT_TRUE(driver.shows(reason)) << driver.texts;
        EXPECT_EQ(driver.colour_of(reason), colour(driver.theme.warn));
        EXPECT_TRUE(driver.shows("High-resolution Mode 7")) << "the built-in package stays";
        EXPECT_TRUE(driver.shows("Install .rededed"));
        EXPECT_TRUE(driver.click_text("Install .rededed", page));
        EXPECT_TRUE(pickers.empty()) << "no install is offered";
    }

    mod_install_archive(model.get(), "/tmp/pack.rededed");
    EXPECT_EQ(std::string(model->mods_status), reason);
}

}  // namespace
