// A launcher frame over a fake netplay provider, driven headless: the model
// a host would hand over with netplay on, the real frame (header, page,
// footer, modals) and an injectable UI clock.
#pragma once
#include <cstring>
#include <functional>
#include <memory>
#include <string>

#include "launcher/netplay/files/moderation.h"
#include "launcher/shell/frame/frame_draw.h"
#include "platform/clock.h"
#include "tests/launcher/model_fixture.h"
#include "tests/support/fake_netplay_provider.h"
#include "tests/support/imgui_page_driver.h"
#include "tests/support/temp_working_folder.h"

// A function-local static, so every fixture in the process shares one clock. Tests move time with
// fake_clock_ms() += n, and it starts at 1000000 ms.
inline uint64_t& fake_clock_ms() {
    static uint64_t now = 1000000;
    return now;
}

// Members are built in declaration order: the temporary folder and the UI driver exist before the
// model and the fake provider.
struct netplay_page_fixture {
    temp_working_folder folder{"netplay_pages"};
    imgui_page_driver ui{1280.0f, 900.0f};
    std::unique_ptr<launcher_model> model = make_test_model();
    fake_netplay_provider np;
    // The lambda captures this, so a copied or moved fixture would still draw the original one's
    // model and UI.
    std::function<void()> draw = [this] { dvl_draw_frame(model.get(), &ui.theme, 1280.0f, 900.0f); };

    netplay_page_fixture() {
        model->netplay = &np.table;
        model->netplay_on = 1;
        model->player_count = 2;
        netplay_page_state& page = model->netplay_page;
        page.selected_lobby = -1;
        page.input_delay = 6;
        page.input_prediction = 10;
        page.rollback = 1;
        std::strcpy(page.preferred_port, "7777");
        std::strcpy(page.preferred_ip, "Detecting...");
        std::strcpy(page.direct_ip, "127.0.0.1");
        std::strcpy(page.direct_port, "7777");
        moderation_load(folder.path.c_str());
        // Makes the UI's clock read fake_clock_ms(); the destructor removes the override so later
        // tests see the real clock.
        platform_clock_override([] { return fake_clock_ms(); }, 1000);
    }
    ~netplay_page_fixture() { platform_clock_override(nullptr, 0); }

    // Marks a ROM as selected, which the launch gate needs before it will play.
    void verified_game() {
        model->file_selected = 1;
        std::strcpy(model->file_path, "/games/g.sfc");
        std::strcpy(model->file_name, "g.sfc");
        std::strcpy(model->file_size_text, "1 MB");
    }
    void frames(int n) { ui.frames(n, draw); }
    // Buttons on the page live in the "##launcher" window; modal buttons need their modal's window
    // name.
    bool click(const char* label, const char* window = "##launcher") { return ui.click(label, draw, window); }
};
