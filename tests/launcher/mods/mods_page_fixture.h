// The mods pages drawn headless over the fake mod provider, with the URL
// opener and the pickers replaced by recorders.
#pragma once
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "launcher/pages/mods/mod_page_services.h"
#include "launcher/pages/mods/mod_text.h"
#include "launcher/pages/mods/mods_page.h"
#include "tests/launcher/model_fixture.h"
#include "tests/support/fake_mod_provider.h"
#include "tests/support/imgui_page_driver.h"

// Each test gets a fresh model wired to its own fake provider, plus a driver that draws the page
// headless and records the text runs. mod_services() is swapped for recorders in SetUp and
// restored in TearDown.
struct mods_page_test : testing::Test {
    std::unique_ptr<launcher_model> model = make_test_model();
    fake_mod_provider fake;
    imgui_page_driver driver;
    std::vector<std::string> opened;
    bool open_result = true;
    std::string open_error;
    std::vector<picker_request> pickers;
    std::vector<std::string> resource_picks;  // "package feature resource"
    std::vector<std::string> missing_picks;   // "package feature first"
    // Draws the whole mods page once for the driver's frame calls, using the model and the
    // driver's theme.
    std::function<void()> page = [this] { draw_mods_page(model.get(), &driver.theme); };

    // The service entries are captureless lambdas, so they reach the running test through this
    // static pointer. SetUp sets it before installing them.
    static mods_page_test*& current() {
        static mods_page_test* test = nullptr;
        return test;
    }

    void SetUp() override {
        current() = this;
        model->mods = &fake.table;
        mod_services() = {
            [](const char* url, std::string* error) {
                current()->opened.push_back(url);
                *error = current()->open_error;
                return current()->open_result;
            },
            [](launcher_model*, picker_request request) { current()->pickers.push_back(std::move(request)); },
            [](launcher_model*, const char* package, const char* feature, const mod_resource_info& r) {
                current()->resource_picks.push_back(std::string(package) + " " + feature + " " + r.id);
            },
            [](launcher_model*, const char* package, const char* feature, int first) {
                current()->missing_picks.push_back(std::string(package) + " " + feature + " " + std::to_string(first));
            },
        };
    }
    // Restores the default services and clears the pointer, so no later test reaches this
    // fixture's recorders.
    void TearDown() override {
        mod_services() = mod_default_services();
        current() = nullptr;
    }

    // Packs a theme colour through mod_colour, as the page does, so tests can compare it with the
    // driver's recorded ImU32 values.
    ImU32 colour(const theme_colour& c) const { return ImGui::ColorConvertFloat4ToU32(mod_colour(c)); }

    // Two packages and four features over three groups, in feature mode.
    void feature_catalog() { feature_catalog(fake); }
    // Only "wide" starts enabled, and "misc" is given no group.
    static void feature_catalog(fake_mod_provider& fake) {
        fake.fill_catalog(true);
        fake.add_package("hud", "HUD Tweaks", "1.2");
        fake.add_package("gfx", "Graphics Pack", "2.0");
        fake.add_feature("hud", "clock", "Clock", "Interface");
        fake.add_feature("gfx", "wide", "Widescreen", "Video").info.enabled = 1;
        fake.add_feature("gfx", "sharp", "Sharp pixels", "Video");
        fake.add_feature("hud", "misc", "Tidy menus");
    }
};
