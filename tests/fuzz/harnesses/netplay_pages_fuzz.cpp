// The netplay pages over a provider whose answers come from the input: the
// launcher frame (header, page, footer, modals) is drawn headless while the
// input, one operation at a time, sets the provider's answers (numbers that
// may be anything, borrowed texts of any bytes and length, buffers filled to
// the last byte), adds raw records to its lists (lobbies, players online,
// chat lines, room members, the mod plan, queues, addresses, the match offer
// and session), makes counts lie, and acts on the pages: switches views,
// opens modals, clicks, right-clicks and drags with the mouse, presses
// labelled items, types and presses keys, lets the UI clock run, and
// leaves slots out (null).
// A crash, a sanitizer report or an ImGui assertion (a Begin without End,
// an unbalanced ID, style or disabled stack) is a finding.
//
// The game stays verified and the run on the netplay views: the "Select
// ROM" prompt and the other pages hand over to the desktop's file dialogs,
// programs outside this process.
#include <imgui/imgui.h>
#include <imgui/imgui_internal.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "launcher/core/launcher_init.h"
#include "launcher/core/launcher_model.h"
#include "launcher/netplay/files/moderation.h"
#include "launcher/shell/fonts/emoji_rasterizer.h"
#include "launcher/shell/fonts/launcher_fonts.h"
#include "launcher/shell/frame/frame_draw.h"
#include "launcher/shell/launcher_theme.h"
#include "platform/clock.h"
#include "tests/fuzz/fuzz_harness.h"
#include "tests/fuzz/fuzz_scratch.h"
#include "tests/launcher/model_fixture.h"
#include "tests/support/fake_mod_provider.h"
#include "tests/support/fake_netplay_provider.h"

namespace {

// The input, read front to back; an exhausted input reads as zeros.
struct input_reader {
    // Next unread byte; every reader below moves it forward together with left, so left always
    // counts the bytes from at to the end of the input.
    const uint8_t* at;
    size_t left;

    bool empty() const { return left == 0; }
    // Gives 0 once the input is spent, so every reader keeps working on a short input and the
    // operation loop stops only through empty() or the frame budget.
    uint8_t byte() {
        if (left == 0) return 0;
        --left;
        return *at++;
    }
    // Mostly small numbers (negative ones too), now and then an extreme or
    // any 32-bit value.
    int32_t number() {
        const uint8_t b = byte();
        // Bytes 0x00 to 0xF7 map to -8..239, e.g. 0x05 gives -3 and 0x10 gives 8; the top eight
        // bytes pick the cases below.
        if (b < 0xF8) return int32_t(b) - 8;
        switch (b) {
        case 0xF8: return INT32_MIN;
        case 0xF9: return INT32_MAX;
        case 0xFA: return -100000;
        case 0xFB: return 100000;
        // Bytes 0xFC to 0xFF read four more bytes, most significant first. Missing bytes read as
        // zero, so 0xFC followed by 01 02 and then the end of input gives 0x01020000.
        default: {
            uint32_t v = 0;
            for (int i = 0; i < 4; ++i) v = v << 8 | byte();
            return int32_t(v);
        }
        }
    }
    // Any bytes, NULs included; up to 240 bytes, or a multiple of 512 up to 8 KiB.
    std::string text() {
        const uint8_t b = byte();
        // Below 0xF0 the byte is the length itself. From 0xF0 up it picks a multiple of 512: 0xF0
        // gives 512, 0xF3 gives 4 * 512 = 2048 and 0xFF gives 16 * 512 = 8192.
        size_t n = b < 0xF0 ? b : size_t(b - 0xEF) * 512;
        // A length beyond what is left is cut to the rest of the input, so the copy below stays
        // inside it.
        n = std::min(n, left);
        std::string s(reinterpret_cast<const char*>(at), n);
        at += n;
        left -= n;
        return s;
    }
    // A record's first bytes (all of it for 0xFF), raw: texts need not end,
    // numbers may be anything. The rest stays zero, as the launcher hands
    // records over.
    template <class T>
    T record() {
        // Value-initialised, so every byte the copy does not reach stays zero.
        T r{};
        const uint8_t b = byte();
        // The copy length is the smallest of the asked count, the record's size and the bytes
        // left. For example, byte 10 for a 64-byte record copies 10 bytes, and 0xFF with 20 bytes
        // left copies 20.
        const size_t n = std::min({b == 0xFF ? sizeof r : size_t(b), sizeof r, left});
        std::memcpy(&r, at, n);
        at += n;
        left -= n;
        return r;
    }
};

// Answers the fake provider does not hold.
struct extra_answers {
    // Starting answers the slots installed by set_extra_slots give until set_number replaces them;
    // each run makes a fresh set.
    int32_t swap_pending = 0, swap_seat = -1, swap_result = 0, request_swap = 0;
    int32_t spectator_table = 0, spectator_count = 0, spectator_first_seat = 0, host_may_spectate = 0;
    int32_t guest_memcards = 1, multitap_analog = 0;
    int32_t download_progress = -1, download_state = -1, download_supported = 1, download_all = 0;
    int32_t transfer_error = 0, relay_info = 0;
    int32_t connection_type = 0, queue_seconds = 0, queue_waiting = 0, set_max_players = -1;
    std::string swap_name, relay_text, transfer_text;
    std::vector<std::pair<int32_t, std::string>> connection_types;
    // Counts that lie: per list, the answer given instead of the list's size.
    bool count_lies[8] = {};
    int32_t count_answer[8] = {};
};

// list_total is the number of lists (8) and sizes both count arrays; the loop picks a list with
// byte % list_total.
enum list_id { lobbies, online, server_chat, members, room_chat, room_mods, queues, connection_types, list_total };

// The table slots are capture-less lambdas that ignore their user data and reach the run's state
// through these two pointers, which the harness sets before the slots can be called.
fake_netplay_provider* np_fake;
extra_answers* np_extra;

// With a lie set, the count is the answer as read, whatever the list holds. For example, an answer
// of -5 for lobbies reports -5 while three lobbies are stored, and INT32_MAX reports far more than
// exist.
int32_t counted(list_id list, size_t size) {
    return np_extra->count_lies[list] ? np_extra->count_answer[list] : int32_t(size);
}

// Copies text into a provider-filled buffer the way an untrusted provider
// may: a text that fills the buffer ends without a terminator.
void fill(char* buf, int size, const std::string& text) {
    // A null buffer or a size of zero or below gets nothing written. Otherwise, size 4 with
    // "abcdef" leaves "abcd" and no terminator, while size 8 with "abc" leaves "abc" and a NUL.
    if (!buf || size <= 0) return;
    const size_t n = std::min(text.size(), size_t(size));
    std::memcpy(buf, text.data(), n);
    if (n < size_t(size)) buf[n] = 0;
}

// Makes a room on first need and offers it as the joinable room too; later calls return the same
// room until case 5 of the loop drops it.
fake_netplay_room& room_of(fake_netplay_provider& p) {
    if (!p.room) {
        p.room = std::make_shared<fake_netplay_room>();
        p.joinable = p.room;
    }
    return *p.room;
}

void set_extra_slots(netplay_provider& t) {
    t.np_lobby_count = [](void*) { return counted(lobbies, np_fake->lobbies.size()); };
    t.np_online_player_count = [](void*) { return counted(online, np_fake->online.size()); };
    t.np_server_chat_count = [](void*) { return counted(server_chat, np_fake->server_chat.size()); };
    // Room-based counts report zero while there is no room, unless a lie for that list is set.
    t.np_member_count = [](void*) {
        return counted(members, np_fake->room ? np_fake->room->members.size() : 0);
    };
    t.np_lobby_chat_count = [](void*) { return counted(room_chat, np_fake->room ? np_fake->room->chat.size() : 0); };
    t.np_lobby_mod_count = [](void*) { return counted(room_mods, np_fake->room ? np_fake->room->mods.size() : 0); };
    t.np_queue_count = [](void*) { return counted(queues, np_fake->queues.size()); };
    t.np_connection_type_count = [](void*) { return counted(connection_types, np_extra->connection_types.size()); };
    t.np_connection_type_get = [](void*, int i, int32_t* id) -> const char* {
        // An index outside the stored list gives a null name, including the indices that a lying
        // count invites the pages to ask for.
        if (i < 0 || i >= int(np_extra->connection_types.size())) return nullptr;
        *id = np_extra->connection_types[size_t(i)].first;
        return np_extra->connection_types[size_t(i)].second.c_str();
    };
    t.np_connection_type = [](void*) { return np_extra->connection_type; };
    t.np_set_connection_type = [](void*, int id) { np_extra->connection_type = id; };
    t.np_public_address = [](void*, char* buf, int size) {
        fill(buf, size, np_fake->public_address);
        // The result is 1 for any address that is not empty, even one cut short and left without a
        // terminator by fill.
        return np_fake->public_address.empty() ? 0 : 1;
    };
    t.np_local_address = [](void*, char* buf, int size) {
        fill(buf, size, np_fake->local_address);
        return np_fake->local_address.empty() ? 0 : 1;
    };
    t.np_relay_info = [](void*, char* buf, int size) {
        fill(buf, size, np_extra->relay_text);
        return np_extra->relay_info;
    };
    t.np_mod_transfer_error = [](void*, char* buf, int size) {
        fill(buf, size, np_extra->transfer_text);
        return np_extra->transfer_error;
    };
    t.np_swap_request_pending = [](void*, char* name, int size, int32_t* seat) {
        // A zero answer leaves the name and seat untouched. Any other value, negative ones
        // included, is returned as it stands after both are written.
        if (!np_extra->swap_pending) return 0;
        fill(name, size, np_extra->swap_name);
        *seat = np_extra->swap_seat;
        return np_extra->swap_pending;
    };
    // Answering, clearing and cancelling reset the matching answer, so the prompt or result goes
    // away until set_number sets it again.
    t.np_answer_swap = [](void*, int) { np_extra->swap_pending = 0; };
    t.np_swap_result = [](void*) { return np_extra->swap_result; };
    t.np_clear_swap_result = [](void*) { np_extra->swap_result = 0; };
    t.np_request_swap = [](void*, int) { return np_extra->request_swap; };
    t.np_has_spectator_table = [](void*) { return np_extra->spectator_table; };
    t.np_spectator_count = [](void*) { return np_extra->spectator_count; };
    t.np_spectator_first_seat = [](void*, int) { return np_extra->spectator_first_seat; };
    t.np_host_may_spectate = [](void*) { return np_extra->host_may_spectate; };
    t.np_offer_memcard = [](void*, int, int) {};
    t.np_guest_memcards_allowed = [](void*) { return np_extra->guest_memcards; };
    t.np_set_guest_memcards_allowed = [](void*, int on) { np_extra->guest_memcards = on; };
    t.np_multitap_analog = [](void*) { return np_extra->multitap_analog; };
    t.np_set_multitap_analog = [](void*, int on) { np_extra->multitap_analog = on; };
    t.np_mod_download_progress = [](void*) { return np_extra->download_progress; };
    t.np_mod_download_state = [](void*, int) { return np_extra->download_state; };
    t.np_mod_download_supported = [](void*) { return np_extra->download_supported; };
    t.np_mod_download_all = [](void*) { return np_extra->download_all; };
    t.np_mod_download_cancel = [](void*) { np_extra->download_progress = -1; };
    t.np_queue_seconds = [](void*) { return np_extra->queue_seconds; };
    t.np_queue_waiting = [](void*) { return np_extra->queue_waiting; };
    t.np_set_max_players = [](void*, int) { return np_extra->set_max_players; };
}

// Always reads a selector byte and then a number, whatever the selector. Selector % 48 picks the
// target: 0–29 go to the fake (25–29 through room_of, making a room if none exists), 30–46 to the
// extra answers, and 47 to set_max_players. For example, selector 100 gives 100 % 48 = 4, so
// signin_state.
void set_number(input_reader& in, fake_netplay_provider& p, extra_answers& x) {
    const uint8_t which = in.byte();
    const int32_t v = in.number();
    switch (which % 48) {
    case 0: p.connected = v != 0; break;
    case 1: p.connecting = v != 0; break;
    case 2: p.connect_succeeds = v != 0; break;
    case 3: p.signin_available = v; break;
    case 4: p.signin_state = v; break;
    case 5: p.signin_start_result = v; break;
    case 6: p.automatch_available = v; break;
    case 7: p.automatch_state = v; break;
    case 8: p.has_offer = v != 0; break;
    case 9: p.queue_join_result = v; break;
    case 10: p.relay_ready = v; break;
    case 11: p.create_result = v; break;
    case 12: p.join_result = v; break;
    case 13: p.start_result = v; break;
    case 14: p.local_seat = v; break;
    case 15: p.lobby_type = v; break;
    case 16: p.link_supported = v; break;
    case 17: p.spectators_allowed = v; break;
    case 18: p.max_players_online = v; break;
    case 19: p.max_players_lan = v; break;
    case 20: p.mods_missing = v; break;
    case 21: p.download_result = v; break;
    case 22: p.report_result = v; break;
    case 23: p.server_chat_result = v; break;
    case 24: p.session_result = v; break;
    case 25: room_of(p).seats = v; break;
    case 26: room_of(p).input_delay = v; break;
    case 27: room_of(p).input_prediction = v; break;
    case 28: room_of(p).rollback = v; break;
    case 29: room_of(p).starting = v != 0; break;
    case 30: x.swap_pending = v; break;
    case 31: x.swap_seat = v; break;
    case 32: x.swap_result = v; break;
    case 33: x.request_swap = v; break;
    case 34: x.spectator_table = v; break;
    case 35: x.spectator_count = v; break;
    case 36: x.spectator_first_seat = v; break;
    case 37: x.host_may_spectate = v; break;
    case 38: x.guest_memcards = v; break;
    case 39: x.multitap_analog = v; break;
    case 40: x.download_progress = v; break;
    case 41: x.download_state = v; break;
    case 42: x.download_supported = v; break;
    case 43: x.download_all = v; break;
    // One value drives both answers, so the error and the relay result change together.
    case 44: x.transfer_error = v, x.relay_info = v; break;
    case 45: x.connection_type = v; break;
    case 46: x.queue_seconds = v, x.queue_waiting = v; break;
    default: x.set_max_players = v; break;
    }
}

// Selector % 13 picks one of the thirteen text targets: 0–8 go to the fake, 9–11 to the extra
// answers, and 12 appends a rejected name.
void set_text(input_reader& in, fake_netplay_provider& p, extra_answers& x) {
    const uint8_t which = in.byte();
    std::string t = in.text();
    switch (which % 13) {
    case 0: p.error_code = t; break;
    case 1: p.automatch_error = t; break;
    case 2: p.account_name = t; break;
    case 3: p.account_handle = t; break;
    case 4: p.signin_error = t; break;
    case 5: p.lobby_url = t; break;
    case 6: p.default_name = t; break;
    case 7: p.public_address = t; break;
    case 8: p.local_address = t; break;
    case 9: x.relay_text = t; break;
    case 10: x.transfer_text = t; break;
    case 11: x.swap_name = t; break;
    default: p.rejected_names.push_back(t.c_str()); break;
    }
}

// Lists stay short: the pages' own limits are what a count lie tests.
constexpr size_t list_cap = 48;

// Once a list holds list_cap entries, further records are read from the input but dropped.
template <class T>
void add(std::vector<T>& list, const T& item) {
    if (list.size() < list_cap) list.push_back(item);
}

// Selector % 11: 0–7 append to a list, 8 replaces the match offer, 9 gives the provider and the
// room the same session, and 10 adds a connection type.
void add_record(input_reader& in, fake_netplay_provider& p, extra_answers& x) {
    switch (in.byte() % 11) {
    case 0: add(p.lobbies, in.record<netplay_lobby_info>()); break;
    case 1: add(p.online, in.record<netplay_online_player>()); break;
    case 2: add(p.server_chat, in.record<netplay_chat_message>()); break;
    case 3: add(p.interfaces, in.record<netplay_lan_address>()); break;
    case 4: add(room_of(p).members, in.record<netplay_member_info>()); break;
    case 5: add(room_of(p).chat, in.record<netplay_chat_message>()); break;
    case 6: add(room_of(p).mods, in.record<netplay_lobby_mod>()); break;
    case 7: add(p.queues, in.record<netplay_queue_info>()); break;
    case 8: p.offer = in.record<netplay_match_offer>(); break;
    case 9: p.session = room_of(p).session = in.record<netplay_session>(); break;
    default: {
        // The id is read into its own variable first. The order of function arguments is
        // unspecified, so reading it inside the call could consume the name's bytes first.
        const int32_t id = in.number();
        add(x.connection_types, {id, in.text()});
        break;
    }
    }
}

// Selector % 9 picks a list; the room's lists go through room_of, so clearing one makes an empty
// room if there was none.
void clear_list(input_reader& in, fake_netplay_provider& p, extra_answers& x) {
    switch (in.byte() % 9) {
    case 0: p.lobbies.clear(); break;
    case 1: p.online.clear(); break;
    case 2: p.server_chat.clear(); break;
    case 3: p.interfaces.clear(); break;
    case 4: room_of(p).members.clear(); break;
    case 5: room_of(p).chat.clear(); break;
    case 6: room_of(p).mods.clear(); break;
    case 7: p.queues.clear(); break;
    default: x.connection_types.clear(); break;
    }
}

// The netplay views. The run stays on them: the other pages reach the
// desktop's file dialogs, programs outside this process.
const int views[] = {launcher_view_lobby_browser, launcher_view_lobby_room, launcher_view_netplay_hub,
                     launcher_view_netplay_sign_in};

// Used by every frame to keep the run on these four views.
bool netplay_view(int view) { return std::find(std::begin(views), std::end(views), view) != std::end(views); }

// Labels of the netplay pages' items, pressed as keyboard navigation would.
const char* const labels[] = {
    "Leave Lobby", "Settings", "Room Info", "Mods", "View Mods", "##lobby_play", "Refresh", "Network Settings",
    "##np_host", "Join Direct", "##np_automatch", "Send", "Join", "Cancel", "Create Lobby", "Swap", "Keep my seat",
    "Accept", "Decline", "Close", "Later", "Sign in with Discord", "Retry Discord Sign In", "Sign out", "Save",
    "Back", "< Back", "Download All", "Download", "OK##swapres", "Send Report", "##chat_edit", "##player_name",
    "##host_lobby_name", "##lobby_input_delay", "##manual_input_delay", "##manual_input_prediction",
    "##lobby_input_prediction", "##connection_type", "##host_max_players", "##host_lobby_kind", "##host_ip",
    "##host_port", "##host_password", "Allow Spectators", "Multitap analog (hack)", "Remove", "##report_reason",
    "##report_note", "Actions##np_footer", "Host IP", "Port", "Password", "Password (optional)", "##lobby_url",
    "Ignore Player", "Block Player", "Report Message...", "Moderation list...", "##get", "##kick", "##p2_memcard",
    "##lobby_row", "NETPLAY",
};

const ImGuiKey keys[] = {ImGuiKey_Enter,     ImGuiKey_Escape,  ImGuiKey_Tab,  ImGuiKey_Backspace,
                         ImGuiKey_UpArrow,   ImGuiKey_DownArrow, ImGuiKey_Space, ImGuiKey_Delete,
                         ImGuiKey_LeftArrow, ImGuiKey_RightArrow};

// The time the clock override hands out, in milliseconds. Each frame adds 16, and case 14 adds up
// to 255 * 1000.
uint64_t clock_ms;

// One ImGui context over the shared atlas per run. frames_left caps the frames drawn; once it
// reaches zero, frame() draws nothing and the operation loop stops.
struct headless_ui {
    launcher_theme theme{};
    ImGuiContext* context = nullptr;
    launcher_model* model = nullptr;
    float width = 1280.0f, height = 900.0f;
    int frames_left = 48;

    explicit headless_ui(ImFontAtlas* atlas) {
        launcher_theme_default(&theme);
        // Points the launcher's active theme at this object's theme; the destructor clears it
        // after the context is gone.
        active_theme = &theme;
        context = ImGui::CreateContext(atlas);
        ImGuiIO& io = ImGui::GetIO();
        // Null names keep ImGui from reading or writing its settings and log files.
        io.IniFilename = nullptr;
        io.LogFilename = nullptr;
        io.DeltaTime = 1.0f / 60.0f;
        io.ConfigFlags |= ImGuiConfigFlags_NavEnableKeyboard;
        // An identity key map lets key() index io.KeysDown directly by ImGuiKey value.
        for (int k = 0; k < ImGuiKey_COUNT; ++k) io.KeyMap[k] = k;
        launcher_apply_style(&theme);
    }
    ~headless_ui() {
        ImGui::DestroyContext(context);
        active_theme = nullptr;
    }

    void frame() {
        if (frames_left <= 0) return;
        --frames_left;
        clock_ms += 16;
        ImGuiIO& io = ImGui::GetIO();
        io.DisplaySize = ImVec2(width, height);
        // Checked before drawing, so a view left by the previous frame is replaced before it is
        // ever drawn.
        if (!netplay_view(model->view)) launcher_set_view(model, launcher_view_netplay_hub);  // "< Back" from the hub
        ImGui::NewFrame();
        dvl_draw_frame(model, &theme, width, height);
        ImGui::Render();
    }

    ImVec2 point(input_reader& in) const {
        // Byte 0 maps to the left or top edge and 255 to the full width or height; e.g. 128 across
        // 1280 gives about 642.5.
        const float x = float(in.byte()) / 255.0f * width;
        return ImVec2(x, float(in.byte()) / 255.0f * height);
    }

    // A hover frame, then the button down for one frame and up for the next.
    void click(input_reader& in) {
        ImGuiIO& io = ImGui::GetIO();
        io.MousePos = point(in);
        // The low bit picks the left (0) or right (1) button.
        const int button = in.byte() & 1;
        frame();
        io.MouseDown[button] = true;
        frame();
        io.MouseDown[button] = false;
        frame();
    }

    // Holds the left button over four frames: down at the start, then the midpoint, then the end,
    // then released there. For example, from (0, 0) to (200, 100) passes through (100, 50).
    void drag(input_reader& in) {
        ImGuiIO& io = ImGui::GetIO();
        const ImVec2 from = point(in), to = point(in);
        io.MousePos = from;
        io.MouseDown[0] = true;
        frame();
        io.MousePos = ImVec2((from.x + to.x) * 0.5f, (from.y + to.y) * 0.5f);
        frame();
        io.MousePos = to;
        frame();
        io.MouseDown[0] = false;
        frame();
    }

    // Activates a labelled item of one of last frame's windows, counted
    // from the front (0: the open modal, when there is one).
    void press(input_reader& in) {
        const uint8_t window = in.byte();
        // The label byte wraps around the table, so every byte value names some label.
        const char* label = labels[in.byte() % (sizeof labels / sizeof *labels)];
        std::vector<ImGuiWindow*> drawn;
        // Only windows drawn in the last frame count; context->Windows keeps the frontmost last.
        for (ImGuiWindow* w : context->Windows)
            if (w->Active) drawn.push_back(w);
        if (drawn.empty()) return;
        // Marks the activation as keyboard navigation, as the labels' comment says it is meant to
        // be.
        context->NavInputSource = ImGuiInputSource_Keyboard;
        // Counts back from the last window. With three windows and a window byte of 4, 4 % 3 = 1
        // gives drawn[1], the second from the front. The ID is made in that window's scope, so a
        // label the window lacks matches no item.
        ImGui::ActivateItem(drawn[drawn.size() - 1 - window % drawn.size()]->GetID(label));
        frame();
    }

    void key(input_reader& in) {
        const ImGuiKey k = keys[in.byte() % (sizeof keys / sizeof *keys)];
        ImGuiIO& io = ImGui::GetIO();
        // One frame with the key held and one with it released, so widgets see both the press and
        // the release.
        io.KeysDown[k] = true;
        frame();
        io.KeysDown[k] = false;
        frame();
    }
};

// Sets one flag, picked by which % 11, and never clears the others, so several modals can be
// flagged at once.
void open_modal(launcher_model* model, uint8_t which) {
    netplay_page_state& p = model->netplay_page;
    uint8_t* flags[] = {&p.name_modal_open,       &p.network_modal_open, &p.host_modal_open,  &p.join_modal_open,
                        &p.moderation_modal_open, &p.report_modal_open,  &p.join_direct_open, &p.automatch_open,
                        &p.room_settings_open,    &p.room_mods_open,     &p.mod_files_open};
    *flags[which % (sizeof flags / sizeof *flags)] = 1;
}

ImFontAtlas* shared_atlas() {
    // Built once per process on first use and kept for every later run. The temporary context
    // exists only while fonts and style are built.
    static ImFontAtlas* atlas = [] {
        // No colour emoji font: the machine's fonts must not steer the run.
        emoji_backend_use_font("/no/such/emoji.ttf");
        auto* built = new ImFontAtlas();
        ImGuiContext* context = ImGui::CreateContext(built);
        launcher_theme theme{};
        launcher_theme_default(&theme);
        dvl_build_fonts_and_style(&theme, 1.0f, launcher_font_paths{});
        unsigned char* pixels;
        int w, h;
        // Asking for the pixels builds the atlas texture here, once, so each run's context finds
        // it ready.
        built->GetTexDataAsRGBA32(&pixels, &w, &h);
        ImGui::DestroyContext(context);
        return built;
    }();
    return atlas;
}

// The process's working folder, kept across a run: the network settings
// file is written relative to it.
struct working_folder {
    std::string saved;
    explicit working_folder(const std::string& folder) {
        char buffer[4096];
        if (getcwd(buffer, sizeof buffer)) saved = buffer;
        if (chdir(folder.c_str()) != 0) std::abort();
    }
    ~working_folder() {
        if (!saved.empty() && chdir(saved.c_str()) != 0) std::abort();
    }
};

}  // namespace

MOSSEL_FUZZ_HARNESS(netplay_pages) {
    ImFontAtlas* atlas = shared_atlas();
    const std::string folder = fuzz_scratch_folder();
    working_folder cwd(folder);
    // Moderation lists come from the scratch folder, the same folder the working directory now
    // points to.
    moderation_load(folder.c_str());
    // Each run starts the clock at the same time, so timed UI behaviour depends only on the input.
    clock_ms = 1000000;
    platform_clock_override([] { return clock_ms; }, 1000);

    input_reader in{data, size};
    fake_netplay_provider provider;
    extra_answers extra;
    // Set before any slot is installed or called; the lambdas read these pointers only when they
    // run.
    np_fake = &provider;
    np_extra = &extra;
    set_extra_slots(provider.table);
    fake_mod_provider mods;

    std::unique_ptr<launcher_model> model = make_test_model();
    // The setup byte's bits: 1 adds mods, 2 picks the PlayStation profile, 4 names the player, 8
    // sets browse mode 1 instead of 2, bits 4–5 pick the starting view, and 0x40 and 0x80 pick
    // smaller window sizes.
    const uint8_t setup = in.byte();
    model->netplay = &provider.table;
    model->netplay_on = 1;
    model->player_count = 2;
    if (setup & 1) model->mods = &mods.table;
    if (setup & 2) {
        model->profile = system_profiles_all[1];  // PlayStation: memory cards, BIOS notes, PSX-Link
        model->disc_status = 1;
        model->disc_toc_ok = 1;
        std::strcpy(model->disc_toc_id, "TOC");
    }
    if (setup & 4) std::strcpy(model->settings.player_name, "Ann");
    model->file_selected = 1;
    std::strcpy(model->file_path, "/games/g.sfc");
    std::strcpy(model->file_name, "g.sfc");
    std::strcpy(model->file_size_text, "1 MB");
    netplay_page_state& page = model->netplay_page;
    page.selected_lobby = -1;
    page.input_delay = 6;
    page.input_prediction = 10;
    page.rollback = 1;
    page.browse_mode = setup & 8 ? 1 : 2;
    std::strcpy(page.preferred_port, "7777");
    std::strcpy(page.preferred_ip, "Detecting...");
    std::strcpy(page.direct_ip, "127.0.0.1");
    std::strcpy(page.direct_port, "7777");
    // (setup >> 4) % 4 uses bits 4 and 5; for example, setup 0x35 gives 3 % 4 = 3, the sign-in
    // view.
    model->view = views[(setup >> 4) % 4];

    {
        headless_ui ui(atlas);
        ui.model = model.get();
        if (setup & 0x80) ui.width = 860.0f, ui.height = 640.0f;  // the narrow layouts
        // When both size bits are set, this one runs second and wins: 680 by 560.
        if (setup & 0x40) ui.width = 680.0f, ui.height = 560.0f;  // and the compact footer
        // Each pass takes one operation byte % 16; a cut-off operation still runs, with zeros for
        // the bytes it is missing.
        while (!in.empty() && ui.frames_left > 0) {
            switch (in.byte() % 16) {
            case 0: set_number(in, provider, extra); break;
            case 1: set_text(in, provider, extra); break;
            case 2: add_record(in, provider, extra); break;
            case 3: clear_list(in, provider, extra); break;
            case 4: {
                const uint8_t list = in.byte() % list_total;
                // The lie stays in force for the rest of the run; nothing in the loop clears it.
                extra.count_lies[list] = true;
                extra.count_answer[list] = in.number();
                break;
            }
            case 5:
                // An odd byte drops the current room and an even one makes sure a room exists.
                if (in.byte() & 1) provider.room.reset();
                else room_of(provider);
                break;
            case 6: launcher_set_view(model.get(), views[in.byte() % 4]); break;
            case 7: open_modal(model.get(), in.byte()); break;
            case 8: ui.click(in); break;
            case 9: ui.drag(in); break;
            case 10: ui.press(in); break;
            case 11:
                // c_str() stops at the first NUL, so only the text before it is typed; e.g.
                // "ab\0cd" types "ab".
                ImGui::GetIO().AddInputCharactersUTF8(in.text().c_str());
                ui.frame();
                break;
            case 12: ui.key(in); break;
            case 13:
                // One to three frames with no new input, so animations and timers move on.
                for (int n = 1 + in.byte() % 3; n > 0; --n) ui.frame();
                break;
            case 14: clock_ms += uint64_t(in.byte()) * 1000; break;
            default:  // a slot the provider leaves out (field 0 is its user data)
                // Treats the provider table as an array of pointer-sized slots and nulls one of
                // slots 1 to 124, picked by byte % 124 + 1, keeping field 0 intact.
                reinterpret_cast<void**>(&provider.table)[1 + in.byte() % 124] = nullptr;
                break;
            }
        }
        // A fresh budget of three frames draws the last changes after the loop, even when the
        // budget ran out. The ui's destructor then destroys the context before the clock override
        // is lifted.
        ui.frames_left = 3;
        for (int n = 0; n < 3; ++n) ui.frame();
    }
    // Removes the clock override so later code in the process reads the real clock.
    platform_clock_override(nullptr, 0);
    return 0;
}
