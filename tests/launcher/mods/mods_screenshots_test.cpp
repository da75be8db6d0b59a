// Pictures of the mods pages for a person to look at, rendered through the
// launcher's GL renderer. Written only when MOSSEL_SCREENSHOT_DIR names a
// folder; each must hold more than the background.
#include <gtest/gtest.h>
#include <imgui/imgui.h>
#include <stb/stb_image_write.h>

#include <cstdlib>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "launcher/pages/mods/quick_mods.h"
#include "launcher/pages/mods/rom_patch_row.h"
#include "launcher/shell/fonts/launcher_fonts.h"
#include "launcher/shell/render/imgui_gl_renderer.h"
#include "launcher/shell/widgets.h"
#include "tests/launcher/mods/mods_page_fixture.h"
#include "tests/support/gl_test_context.h"

namespace {

// Every picture is shot_w pixels wide. The height comes from the fixture's shot_h, so one shot can
// be taller; the test asks for a GL context shot_w by 1000, which is the tallest shot it takes.
constexpr int shot_w = 1100;

// Adds an output folder and a per-shot height to the mods page fixture. The folder stays empty
// unless MOSSEL_SCREENSHOT_DIR is set, and the test skips when the folder is empty.
struct ModsScreenshots : mods_page_test {
    std::string folder;
    int shot_h = 700;

    void SetUp() override {
        mods_page_test::SetUp();
        const char* dir = std::getenv("MOSSEL_SCREENSHOT_DIR");
        // An empty value counts as unset, so folder stays empty and the test skips instead of
        // writing into the root folder.
        if (dir && *dir) folder = dir;
    }

    // Renders a few frames of `draw` (before_last runs between the first two)
    // and writes the last one as <name>.png.
    void shoot(const std::string& name, const std::function<void()>& draw, const std::function<void()>& before_last = {}) {
        // The display size is set before imgui_gl_init and again on every frame, after
        // imgui_gl_new_frame, so each frame is laid out at shot_w by shot_h.
        ImGuiIO& io = ImGui::GetIO();
        io.DisplaySize = ImVec2(shot_w, shot_h);
        imgui_gl_init();
        // Four frames let the layout settle. Only the last frame's pixels are still in the
        // framebuffer when they are read back, so frames 1 to 3 all see whatever before_last
        // changed, such as a popup opening.
        for (int f = 0; f < 4; ++f) {
            if (f == 1 && before_last) before_last();
            imgui_gl_new_frame();
            io.DisplaySize = ImVec2(shot_w, shot_h);
            ImGui::NewFrame();
            // A window the size of the whole display, with no title bar and no moving, so the
            // picture holds only the page.
            ImGui::SetNextWindowPos(ImVec2(0, 0));
            ImGui::SetNextWindowSize(ImVec2(shot_w, shot_h));
            ImGui::Begin("page", nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove);
            draw();
            ImGui::End();
            ImGui::Render();
            gl.Viewport(0, 0, shot_w, shot_h);
            // Each frame clears to the theme background, so undrawn pixels all share one colour,
            // which the blankness check below counts only once.
            gl.ClearColor(driver.theme.bg.r, driver.theme.bg.g, driver.theme.bg.b, 1.0f);
            gl.Clear(GL_COLOR_BUFFER_BIT);
            imgui_gl_render(ImGui::GetDrawData());
        }
        // Both buffers hold shot_w * shot_h * 4 bytes, for example 1100 * 700 * 4 = 3,080,000 at
        // the default height.
        std::vector<unsigned char> rgba(size_t(shot_w) * shot_h * 4), flipped(rgba.size());
        // Pack alignment 1 keeps each row exactly shot_w * 4 bytes, the same stride that is passed
        // to stbi_write_png.
        gl.PixelStorei(GL_PACK_ALIGNMENT, 1);
        // The read must come before imgui_gl_shutdown, while the last frame is still in the
        // framebuffer.
        gl.ReadPixels(0, 0, shot_w, shot_h, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
        imgui_gl_shutdown();
        std::set<uint32_t> colours;
        for (int y = 0; y < shot_h; ++y)
            for (int x = 0; x < shot_w; ++x) {
                // GL rows start at the bottom, so output row y takes source row shot_h - 1 - y; at
                // a height of 700, row 0 takes row 699.
                const unsigned char* p = &rgba[(size_t(shot_h - 1 - y) * shot_w + x) * 4];
                std::copy(p, p + 4, &flipped[(size_t(y) * shot_w + x) * 4]);
                // Packs R, G and B into one 24-bit key and ignores alpha, so the set counts
                // distinct visible colours.
                colours.insert(uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2]);
            }
        // A frame with only the background has one colour, so more than 20 shows that the page
        // really drew something.
        EXPECT_GT(colours.size(), 20u) << name << " is nearly blank";
        const std::string path = folder + "/" + name + ".png";
        // Four channels with a stride of shot_w * 4 bytes; a zero return from stbi_write_png fails
        // the check and reports the path.
        EXPECT_TRUE(stbi_write_png(path.c_str(), shot_w, shot_h, 4, flipped.data(), shot_w * 4)) << path;
    }

    // Builds on feature_catalog's packages and features, so it must run after it and indexes 0 and
    // 1 must exist. It fills in every part the pages can show: author links, a description, an
    // older version, a pinned feature that needs attention, one required and one ready resource, a
    // diagnostic, all four option kinds, and a load failure.
    void rich_catalog() {
        feature_catalog();
        model->quick_mods = 1;
        model->patch_feature = 1;
        fake_mod_package& hud = fake.packages[0];
        fake_text(hud.info.author, "Ana Ruiz and the HUD crew");
        fake_text(hud.info.author_links[0].name, "Ana Ruiz");
        fake_text(hud.info.author_links[0].url, "https://ana.example");
        // author_link_count says how many author_links entries are filled; only entry 0 is filled
        // above.
        hud.info.author_link_count = 1;
        fake_text(hud.info.description, "Small changes to the on-screen display: a clock, tidier menus.");
        fake_text(hud.info.license, "MIT");
        fake_text(hud.info.source_url, "https://hud.example/src");
        mod_version_info old{};
        fake_text(old.version, "1.1");
        hud.versions.push_back(old);
        mod_feature_info& clock = fake.features[0].info;
        clock.tag = 1;
        clock.quick_pin = 1;
        clock.needs_attention = 1;
        fake_text(clock.status, "Needs the music folder");
        fake_text(clock.description, "Shows the time of day in the corner of the screen.");
        fake_text(clock.author, "Ana Ruiz");
        fake.features[1].info.quick_pin = 1;
        // f names the same feature as clock, so the resources, the diagnostic and the options all
        // go on features[0].
        auto& f = fake.features[0];
        mod_resource_info music = fake_mod_provider::make_resource("music", "Music folder", true, "", "folder");
        fake_text(music.description, "The MSU-1 tracks this feature plays.");
        fake_text(music.status, "Not installed");
        f.resources.push_back(music);
        mod_resource_info pack = fake_mod_provider::make_resource("pack", "Textures", false, "/home/ana/packs/hd", "folder");
        fake_text(pack.file_description, "HD texture pack");
        fake_text(pack.status, "HD texture pack ready");
        pack.ok = 1;
        f.resources.push_back(pack);
        mod_diagnostic_info d{};
        d.severity = 2;
        fake_text(d.message, "Clock and Widescreen both move the status bar.");
        fake_text(d.related_a, "hud/clock");
        fake_text(d.related_b, "gfx/wide");
        f.diagnostics.push_back(d);
        f.options.push_back(fake_mod_provider::make_option(mod_option_info_boolean, "h24", "24-hour clock", "true"));
        fake_mod_option corner = fake_mod_provider::make_option(mod_option_info_choice, "corner", "Corner", "tr");
        fake_text(corner.info.group, "Placement");
        mod_choice_info tr{};
        fake_text(tr.value, "tr");
        fake_text(tr.label, "Top right");
        corner.choices.push_back(tr);
        // choice_count matches the one entry pushed into choices.
        corner.info.choice_count = 1;
        f.options.push_back(corner);
        fake_mod_option size = fake_mod_provider::make_option(mod_option_info_integer, "size", "Size", "12");
        fake_text(size.info.group, "Placement");
        size.info.max = 32;
        size.info.step = 2;
        f.options.push_back(size);
        f.options.push_back(fake_mod_provider::make_option(mod_option_info_text, "fmt", "Format", "%H:%M"));
        // The diagnostic is copied as a load failure; the copy keeps severity 2 and gets its own
        // message.
        fake.load_failures.push_back(d);
        fake_text(fake.load_failures[0].message, "packages/broken/manifest.toml: missing name");
    }
};

// Each shoot draws whatever model state the lines before it left, so the changes build on one
// another and their order decides what each picture shows.
TEST_F(ModsScreenshots, Pages) {
    if (folder.empty()) GTEST_SKIP() << "set MOSSEL_SCREENSHOT_DIR to write the pictures";
    gl_test_context ctx;
    REQUIRE_GL_CONTEXT(ctx, shot_w, 1000);
    rich_catalog();
    // snprintf with "%s" keeps the copy within the buffer and always ends it with a terminator.
    std::snprintf(model->settings.patch_path, sizeof model->settings.patch_path, "%s",
                  "/home/ana/games/patches/translation-v2.bps");
    model->patch_hint = "The patch is applied to a copy of the game file.";
    shoot("mods_features", page);
    // The detail shot leaves out the patch block and the load failure and is taken 1000 tall; the
    // height goes back to 700 afterwards.
    model->patch_feature = 0;
    fake.load_failures.clear();
    shot_h = 1000;
    shoot("mods_feature_detail", page);
    shot_h = 700;
    model->patch_feature = 1;
    model->mods_show_packages = 1;
    shoot("mods_packages", page);
    // The press happens after the first frame, so the remove popup has opened by the last frame,
    // which is the one saved.
    shoot("mods_remove_popup", page, [this] { driver.press("Remove", "##mod_detail"); });
    model->mods_show_packages = 0;
    fake.failing.clear();
    // The quick mods column is drawn next to a 520 by 300 child holding only a header and one line
    // of text, at the two column widths used here.
    shoot("quick_mods", [this] {
        ImGui::BeginChild("##memory_cards", ImVec2(520, 300), true);
        section_header("MEMORY CARDS");
        ImGui::TextUnformatted("(memory card columns)");
        ImGui::EndChild();
        ImGui::SameLine();
        ImGui::BeginChild("##quick_column", ImVec2(300, 300), true);
        draw_quick_mods(model.get());
        ImGui::EndChild();
    });
    // With no mods provider, no patch file and a status message set, the last picture shows the
    // ROM patch block on its own; patch_feature is still 1 from before.
    model->mods = nullptr;
    model->settings.patch_path[0] = 0;
    std::snprintf(model->patch_status, sizeof model->patch_status, "%s", "Select a patch file first.");
    shoot("rom_patch", page);
}

}  // namespace
