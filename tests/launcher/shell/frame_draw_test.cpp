/*
 * Tests the helpers that decide what the header and footer show: dashboard buttons, back targets,
 * following the netplay lobby and the reason text for a disabled PLAY button, plus widget helpers
 * measured in a headless ImGui frame. Model-only tests build a fixture model and set its fields
 * directly. Widget tests keep an imgui_frame alive for their whole body so a context, built fonts
 * and an open window exist while they measure and draw. imgui_frame also sets the global
 * active_theme and clears it again on teardown.
 */
#include "launcher/shell/frame/frame_draw.h"

#include <gtest/gtest.h>
#include <imgui/imgui.h>

#include <string>
#include <vector>

#include "launcher/shell/fonts/launcher_fonts.h"
#include "launcher/shell/launcher_theme.h"
#include "launcher/shell/widgets.h"
#include "mods/provider/mod_provider.h"
#include "tests/launcher/model_fixture.h"

namespace {

// dvl_dashboard_buttons fills up to 8 label pointers and returns how many it wrote; only that many
// are copied into the vector.
std::vector<std::string> dashboard(const launcher_model& model) {
    const char* labels[8];
    const int n = dvl_dashboard_buttons(&model, labels, 8);
    return std::vector<std::string>(labels, labels + n);
}

TEST(FrameHeader, DashboardButtonsFollowTheModel) {
    auto model = make_test_model();
    // A fresh model shows only Settings; Mods needs a provider, Assist Tools needs assist_mode and
    // Credits needs non-empty credits_text.
    EXPECT_EQ(dashboard(*model), (std::vector<std::string>{"Settings"}));
    mod_provider provider{};
    model->mods = &provider;
    model->assist_mode = 1;
    model->credits_text = "";
    EXPECT_EQ(dashboard(*model), (std::vector<std::string>{"Settings", "Mods", "Assist Tools"}));
    model->credits_text = "Made by people.";
    EXPECT_EQ(dashboard(*model), (std::vector<std::string>{"Settings", "Mods", "Assist Tools", "Credits"}));
    model->mods = nullptr;
    model->assist_mode = 0;
    EXPECT_EQ(dashboard(*model), (std::vector<std::string>{"Settings", "Credits"}));
}

TEST(FrameHeader, BackTargets) {
    // Views 3 and 9 go back to view 8; every other listed view goes back to view 0.
    const struct {
        int view, back;
    } cases[] = {{1, 0}, {2, 0}, {3, 8}, {4, 0}, {5, 0}, {6, 0}, {8, 0}, {9, 8}};
    for (const auto& c : cases) EXPECT_EQ(dvl_back_target(c.view), c.back) << "view " << c.view;
}

int lobby_answer = 0;
// Stub for the provider's np_in_lobby callback, answering from lobby_answer so the test can switch
// it between calls.
int in_lobby(void*) { return lobby_answer; }

TEST(FrameHeader, LobbyFollow) {
    auto model = make_test_model();
    netplay_provider provider{};
    provider.np_in_lobby = in_lobby;
    model->netplay = &provider;
    model->netplay_on = 1;
    model->view = launcher_view_settings;
    lobby_answer = 1;
    dvl_lobby_follow(model.get());
    EXPECT_EQ(model->view, launcher_view_lobby_room) << "any view follows into the room";
    // Leaving the lobby moves the view to the browser and also clears the LAN room and
    // room-settings flags.
    lobby_answer = 0;
    model->netplay_page.in_lan_room = 1;
    model->netplay_page.room_settings_open = 1;
    model->netplay_page.browser_started = 1;
    dvl_lobby_follow(model.get());
    EXPECT_EQ(model->view, launcher_view_lobby_browser);
    EXPECT_EQ(model->netplay_page.in_lan_room, 0);
    EXPECT_EQ(model->netplay_page.room_settings_open, 0);
    EXPECT_EQ(model->netplay_page.browser_started, 0) << "the browser refreshes";

    // Without np_in_lobby the LAN room flag decides; without netplay nothing moves.
    provider.np_in_lobby = nullptr;
    model->netplay_page.in_lan_room = 1;
    dvl_lobby_follow(model.get());
    EXPECT_EQ(model->view, launcher_view_lobby_room);
    // With netplay_on off the view stays home even though in_lan_room is still 1.
    model->netplay_on = 0;
    model->view = launcher_view_home;
    dvl_lobby_follow(model.get());
    EXPECT_EQ(model->view, launcher_view_home);
    model->netplay_on = 1;
    model->netplay = nullptr;
    model->view = launcher_view_lobby_room;
    dvl_lobby_follow(model.get());
    EXPECT_EQ(model->view, launcher_view_lobby_browser) << "no provider: not in a lobby";
}

TEST(FrameFooter, DisabledPlayTooltipOrder) {
    auto model = make_test_model();
    char text[1200];
    // The priority traced below: a missing or unreadable file gives the select reason ahead of a
    // busy job; with a readable file a busy job comes before an identity mismatch; on a disc
    // system an unverified disc comes before a busy job; a BIOS problem comes before all of them.
    EXPECT_EQ(dvl_play_tooltip(model.get(), text, sizeof text), play_tooltip_select);
    EXPECT_STREQ(text, "Select a valid ROM first");

    model->file_selected = 1;
    std::snprintf(model->file_size_text, sizeof model->file_size_text, "%s", "--");
    // A size text of "--" counts as unreadable, so a selected file still gets the select reason.
    EXPECT_EQ(dvl_play_tooltip(model.get(), text, sizeof text), play_tooltip_select) << "an unreadable file";

    std::snprintf(model->file_size_text, sizeof model->file_size_text, "%s", "4 MB");
    std::snprintf(model->identity_message, sizeof model->identity_message, "%s", "This is not the expected dump.");
    model->job_busy = 1;
    EXPECT_EQ(dvl_play_tooltip(model.get(), text, sizeof text), play_tooltip_job_busy);
    EXPECT_STREQ(text, "Wait for the current setup job to finish");
    model->job_busy = 0;
    EXPECT_EQ(dvl_play_tooltip(model.get(), text, sizeof text), play_tooltip_identity);
    // The identity reason puts the model's identity_message on a new line after its own text.
    EXPECT_NE(std::string(text).find("\nThis is not the expected dump."), std::string::npos) << text;

    // Disc systems ask for a verified disc first.
    system_profile disc_profile = *model->profile;
    disc_profile.disc_system = 1;
    model->profile = &disc_profile;
    model->media_noun = "disc";
    model->job_busy = 1;
    // Disc status 0 and 3 both count as unverified and 1 as verified; once the disc is verified
    // the busy job is the reason again.
    for (const int status : {0, 3}) {
        model->disc_status = status;
        EXPECT_EQ(dvl_play_tooltip(model.get(), text, sizeof text), play_tooltip_disc_unverified);
        EXPECT_STREQ(text, "Select a verified disc first");
    }
    model->disc_status = 1;
    EXPECT_EQ(dvl_play_tooltip(model.get(), text, sizeof text), play_tooltip_job_busy);
    model->media_noun = nullptr;
    model->file_selected = 0;
    dvl_play_tooltip(model.get(), text, sizeof text);
    EXPECT_STREQ(text, "Select a valid ROM first") << "no noun: ROM";

    // The BIOS comes before everything else.
    model->job_busy = 1;
    model->bios_feature = 1;
    model->bios_usable = 0;
    EXPECT_EQ(dvl_play_tooltip(model.get(), text, sizeof text), play_tooltip_bios_usable);
    EXPECT_STREQ(text, "Select a valid BIOS first (or Use OpenBIOS when this build allows it).");
    model->bios_required_name = "";
    EXPECT_EQ(dvl_play_tooltip(model.get(), text, sizeof text), play_tooltip_bios_usable)
        << "an empty name names nothing";
    // With a non-empty name the named reason is used and the name is placed in the text;
    // bios_builtin then brings back the generic reason while bios_usable is still 0, and once
    // usable the file check decides again.
    model->bios_required_name = "SCPH-1001 BIOS";
    EXPECT_EQ(dvl_play_tooltip(model.get(), text, sizeof text), play_tooltip_bios_named);
    EXPECT_STREQ(text, "Select the SCPH-1001 BIOS first");
    model->bios_builtin = 1;  // a built-in BIOS is never missing
    EXPECT_EQ(dvl_play_tooltip(model.get(), text, sizeof text), play_tooltip_bios_usable);
    model->bios_usable = 1;
    EXPECT_EQ(dvl_play_tooltip(model.get(), text, sizeof text), play_tooltip_select);
}

// A headless ImGui frame (no renderer) for measuring and drawing widgets.
struct imgui_frame {
    launcher_theme theme;
    imgui_frame() {
        // The constructor builds the context, font atlas and one open window, and the destructor
        // closes them in reverse order, so widgets can be measured and drawn without a renderer.
        ImGui::CreateContext();
        launcher_theme_default(&theme);
        active_theme = &theme;
        ImGuiIO& io = ImGui::GetIO();
        // A null IniFilename stops ImGui from reading or writing a settings file during the test.
        io.IniFilename = nullptr;
        io.DisplaySize = ImVec2(1100, 880);
        io.DeltaTime = 1.0f / 60.0f;
        dvl_build_fonts_and_style(&theme, 1.0f);
        unsigned char* pixels;
        int w, h;
        // Fetching the atlas pixels builds the font texture, which NewFrame needs before any text
        // can be measured.
        io.Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
        ImGui::NewFrame();
        ImGui::SetNextWindowSize(ImVec2(800, 600));
        ImGui::Begin("test");
    }
    ~imgui_frame() {
        ImGui::End();
        ImGui::EndFrame();
        ImGui::DestroyContext();
        // active_theme is a global, so it is reset to avoid leaving a pointer into this destroyed
        // fixture.
        active_theme = nullptr;
    }
};

TEST(Widgets, EllipsizeLeftKeepsWholeCharacters) {
    imgui_frame frame;
    char buffer[256];
    // The file name ends in non-ASCII bytes, so a cut that lands inside a character would show up
    // in the checks below.
    const char* path = "/home/player/games/Spiel \xC3\xBC\xC3\xBC\xC3\xBC.sfc";
    EXPECT_EQ(ellipsize_left(path, 10000.0f, buffer, sizeof buffer), path) << "fits: the text itself";
    // tail_width is the ellipsis plus the tail expected to survive; adding 0.5 leaves room for
    // exactly that tail and not one more character.
    const float tail_width = ImGui::CalcTextSize("\xE2\x80\xA6").x + ImGui::CalcTextSize("\xC3\xBC\xC3\xBC.sfc").x;
    const std::string cut = ellipsize_left(path, tail_width + 0.5f, buffer, sizeof buffer);
    EXPECT_EQ(cut, "\xE2\x80\xA6" "\xC3\xBC\xC3\xBC.sfc") << "the end of the path behind the ellipsis";
    // Every width yields a tail that starts on a character boundary.
    for (float w = 1.0f; w < 400.0f; w += 3.0f) {
        const std::string t = ellipsize_left(path, w, buffer, sizeof buffer);
        if (t == path) break;
        ASSERT_EQ(t.rfind("\xE2\x80\xA6", 0), 0u) << w;
        if (t.size() > 3) {
            // Bytes 0 to 2 hold the ellipsis, so byte 3 starts the kept tail; a top-two-bit
            // pattern of 10 would mark a UTF-8 continuation byte, meaning a character was split.
            EXPECT_NE(static_cast<unsigned char>(t[3]) & 0xC0, 0x80) << "width " << w;
        }
    }
    // At a width of 1 only the ellipsis remains, and a null text gives an empty string rather than
    // an ellipsis.
    EXPECT_STREQ(ellipsize_left(path, 1.0f, buffer, sizeof buffer), "\xE2\x80\xA6") << "nothing fits";
    EXPECT_STREQ(ellipsize_left(nullptr, 5.0f, buffer, sizeof buffer), "");
}

TEST(Widgets, ControlWidthAtLeast150) {
    imgui_frame frame;
    // The 150 floor holds even when the requested width is far smaller.
    EXPECT_GE(settings_control_width("Volume", &frame.theme, 10.0f, false), 150.0f);
    ImGui::BeginChild("narrow", ImVec2(120, 100));
    // Inside a 120-wide child a long label leaves no room, so the width falls back to exactly the
    // 150 minimum.
    EXPECT_FLOAT_EQ(settings_control_width("A long label for a narrow row", &frame.theme, 400.0f, true), 150.0f);
    ImGui::EndChild();
    const float pad = ImGui::GetStyle().FramePadding.x;
    // In the full window the result is the requested width plus frame padding on both sides plus
    // one frame height.
    EXPECT_FLOAT_EQ(settings_control_width("Volume", &frame.theme, 300.0f, true),
                    2 * pad + 300.0f + ImGui::GetFrameHeight());
}

TEST(Widgets, DisabledAccentButtonNeverPresses) {
    imgui_frame frame;
    ImGuiIO& io = ImGui::GetIO();
    (void)io;
    // Drawn as disabled, the button reports no press.
    EXPECT_FALSE(accent_button("##play", "PLAY", ImVec2(210, 46), false, true));
    ImDrawList* list = ImGui::GetWindowDrawList();
    // A non-empty vertex buffer shows the button still added geometry to the window's draw list.
    EXPECT_GT(list->VtxBuffer.Size, 0) << "still drawn";
}

TEST(Widgets, HelpTextsAndEnumCombo) {
    imgui_frame frame;
    EXPECT_STREQ(settings_label_help_text("Volume"), "Adjust output volume without changing game speed.");
    EXPECT_STREQ(settings_label_help_text("Language"),
                 "Select the launcher interface language. The game's own language may be selected separately.");
    EXPECT_EQ(settings_label_help_text("Unknown row"), nullptr);
    EXPECT_EQ(settings_label_help_text(nullptr), nullptr);

    float widest = 0.0f;
    // measure_label_width only ever raises the running maximum held in widest.
    measure_label_width("ab", &widest);
    const float two = widest;
    measure_label_width("a", &widest);
    EXPECT_FLOAT_EQ(widest, two) << "a narrower label keeps the maximum";
    measure_label_width("abcdef", &widest);
    EXPECT_GT(widest, two);

    const settings_enum_item items[] = {{1, "On"}, {2, "Off"}, {3, "Adaptive"}};
    // With no click this frame the combo returns the value it was given, 2 here; a value absent
    // from the items, 9, comes back as given too.
    EXPECT_EQ(settings_enum_combo("VSync", &frame.theme, "##vsync", items, 3, 2), 2);
    EXPECT_EQ(settings_enum_combo("VSync", &frame.theme, "##vsync2", items, 3, 9), 9)
        << "a value missing from the table comes back unchanged";
}

}  // namespace
