// One lobby browser frame (500 lobbies, 300 players online, 200 server chat
// lines) and one lobby room frame (8 seats, 4 spectator places, 200 chat
// lines) at 1,100 x 880, ImGui's CPU side, as a fraction of a 60 Hz frame
// (counter frame_fraction). Goal: at most 0.10.
#include <benchmark/benchmark.h>
#include <imgui/imgui.h>

#include <chrono>
#include <cstdio>
#include <cstring>

#include "launcher/core/launcher_model.h"
#include "launcher/core/system_profile.h"
#include "launcher/netplay/files/moderation.h"
#include "launcher/shell/fonts/launcher_fonts.h"
#include "launcher/shell/frame/frame_draw.h"
#include "launcher/shell/launcher_theme.h"

namespace {

// The denominator of frame_fraction.
constexpr double frame_seconds = 1.0 / 60.0;
// member_count is 12: the 8 seats plus the 4 spectator places that bench_service reports.
constexpr int lobby_count = 500, player_count = 300, chat_count = 200, member_count = 12;

// Answers 1 to every provider query it is wired to: connected, spectator table, host, and in lobby
// for the room view.
int one(void*) { return 1; }

// A service with fixed answers: every record is made on request, as a real
// provider copies from its own lists.
struct bench_service {
    static int lobbies(void*) { return lobby_count; }
    // Fills lobby i on every call. For example, i = 5 gives 1 + 5 % 3 = 3 of 4 players, 20 + 5 =
    // 25 ms latency and "SE", because 5 is odd. Latency stays in the range 20..199 ms.
    static int lobby(void*, int i, netplay_lobby_info* out) {
        std::snprintf(out->lobby_id, sizeof out->lobby_id, "lobby-%d", i);
        std::snprintf(out->name, sizeof out->name, "Friday night lobby number %d", i);
        out->players = 1 + i % 3;
        out->max_players = 4;
        out->latency_ms = 20 + i % 180;
        std::strcpy(out->country, i % 2 ? "SE" : "BR");
        return 1;
    }
    static int players(void*) { return player_count; }
    // Every other player is flagged as inside a lobby, so both states appear in the list.
    static int player(void*, int i, netplay_online_player* out) {
        std::snprintf(out->name, sizeof out->name, "Player %d", i);
        std::snprintf(out->account, sizeof out->account, "acc-%d", i);
        out->in_lobby = i % 2;
        std::strcpy(out->lobby_name, "Some lobby");
        return 1;
    }
    static int chats(void*) { return chat_count; }
    // Serves both server chat and lobby chat. Names cycle through 17 players (i % 17), and serials
    // run from 1 to 200.
    static int chat(void*, int i, netplay_chat_message* out) {
        std::snprintf(out->name, sizeof out->name, "Player %d", i % 17);
        std::snprintf(out->account, sizeof out->account, "acc-%d", i % 17);
        std::snprintf(out->text, sizeof out->text, "message number %d, with a few more words to wrap", i);
        out->serial = i + 1;
        return 1;
    }
    // Sending always returns 0, so a timed frame never adds a chat line.
    static int send(void*, const char*) { return 0; }
    static int members(void*) { return member_count; }
    // For i < 8 the seat is i, and for i ≥ 8 the expression 8 + (i - 8) is also i. Members 8..11
    // therefore fill the four places that start at seat 8 (first_place) and are flagged as
    // spectators. Member 0 is both host and you, matching the player name "Member 0".
    static int member(void*, int i, netplay_member_info* out) {
        out->seat = i < 8 ? i : 8 + (i - 8);
        out->spectator = i >= 8;
        std::snprintf(out->name, sizeof out->name, "Member %d", i);
        out->ready = 1;
        out->host = i == 0;
        out->you = i == 0;
        out->latency_ms = 30 + i;
        return 1;
    }
    static int seats(void*) { return 8; }
    static int places(void*) { return 4; }
    static int first_place(void*, int) { return 8; }
};

// Builds the same ImGui and theme setup as the launcher bench, then wires a netplay_provider of
// bench_service callbacks into the model. np{} value-initializes, so any callback left unset is
// null.
struct lobby_bench {
    launcher_theme theme{};
    launcher_model* model = new launcher_model{};
    netplay_provider np{};
    explicit lobby_bench(int view) {
        ImGui::CreateContext();
        launcher_theme_default(&theme);
        active_theme = &theme;
        ImGuiIO& io = ImGui::GetIO();
        io.IniFilename = nullptr;
        io.DisplaySize = ImVec2(1100, 880);
        io.DeltaTime = 1.0f / 60.0f;
        dvl_build_fonts_and_style(&theme, 1.0f);
        unsigned char* pixels;
        int w, h;
        io.Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
        model->profile = system_profile_for(nullptr);
        model->title = "Benchmark Game";
        model->media_noun = "ROM";
        model->player_count = 2;
        std::strcpy(model->settings.player_name, "Member 0");
        model->netplay_on = 1;
        model->netplay = &np;
        model->netplay_page.browse_mode = 2;
        model->netplay_page.browser_started = 1;
        model->netplay_page.browser_first_frame_done = 1;
        model->netplay_page.selected_lobby = -1;
        np.np_is_connected = one;
        np.np_lobby_count = bench_service::lobbies;
        np.np_lobby_get = bench_service::lobby;
        np.np_online_player_count = bench_service::players;
        np.np_online_player_get = bench_service::player;
        np.np_server_chat_count = bench_service::chats;
        np.np_server_chat_get = bench_service::chat;
        np.np_server_chat_send = bench_service::send;
        np.np_lobby_chat_count = bench_service::chats;
        np.np_lobby_chat_get = bench_service::chat;
        np.np_lobby_chat_send = bench_service::send;
        np.np_member_count = bench_service::members;
        np.np_member_get = bench_service::member;
        np.np_room_seats = bench_service::seats;
        np.np_has_spectator_table = one;
        np.np_spectator_count = bench_service::places;
        np.np_spectator_first_seat = bench_service::first_place;
        np.np_is_host = one;
        // Only the room view answers yes to being in a lobby and flags the LAN room. The browser
        // view leaves np_in_lobby null.
        if (view == launcher_view_lobby_room) {
            np.np_in_lobby = one;
            model->netplay_page.in_lan_room = 1;
        }
        model->view = view;
        // Points moderation at a folder path that is not expected to exist.
        moderation_load("/nonexistent-bench-folder");
    }
    ~lobby_bench() {
        ImGui::DestroyContext();
        active_theme = nullptr;
        delete model;
    }
    ImDrawData* frame() {
        ImGui::NewFrame();
        dvl_draw_frame(model, &theme, 1100, 880);
        ImGui::Render();
        return ImGui::GetDrawData();
    }
};

void netplay_page_frame(benchmark::State& state) {
    lobby_bench bench(int(state.range(0)));
    // These frames run before the clock starts, so their cost is not in the result.
    for (int i = 0; i < 3; ++i) bench.frame();  // settle the layout
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) benchmark::DoNotOptimize(bench.frame());
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // For example, 1.2 ms per frame / 16.67 ms ≈ 0.072, inside the 0.10 goal.
    state.counters["frame_fraction"] = seconds / double(state.iterations()) / frame_seconds;
}
// One run per page: the browser and the room.
BENCHMARK(netplay_page_frame)
    ->Arg(launcher_view_lobby_browser)
    ->Arg(launcher_view_lobby_room)
    ->Unit(benchmark::kMicrosecond);

}  // namespace
