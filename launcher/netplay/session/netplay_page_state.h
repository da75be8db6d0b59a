// The state the netplay pages share inside the launcher model. Zero-filled
// at start; launcher_model_init sets the defaults noted here.
#pragma once
#include <cstdint>

#include "launcher/netplay/provider/netplay_provider.h"

struct netplay_page_state {
    // Player name and modals.
    uint8_t name_modal_open;
    uint8_t name_prompted;  // the browser opened the Player Name modal once by itself
    char name_error[128];
    char lobby_name_error[128];
    uint8_t host_modal_open;
    uint8_t network_modal_open;
    uint8_t join_modal_open;
    uint8_t moderation_modal_open;
    uint8_t report_modal_open;
    char report_message_id[40];
    char report_name[64];
    int32_t report_reason;  // 0..6
    char report_note[512];
    char report_error[160];

    // Browsing and rooms.
    uint8_t in_lan_room;
    int32_t browse_mode;     // 1 LAN / Direct IP, 2 online
    int32_t selected_lobby;  // -1 none
    char name_edit[64];
    char lobby_url_edit[256];
    char host_lobby_name[96];
    char host_password[64];
    char preferred_port[16];  // "7777"
    char preferred_ip[64];    // "Detecting..."
    char advertised_ip[64];
    int32_t interface_count;
    netplay_lan_address interfaces[8];
    char room_address[96];
    uint8_t host_lan_only;
    uint8_t browser_started;
    uint8_t join_direct_open;
    uint8_t match_found_shown;
    uint8_t automatch_open;
    char direct_ip[64];    // "127.0.0.1"
    char direct_port[16];  // "7777"
    char join_password[64];
    char status_text[200];  // the longest fixed status text is 198 bytes

    // Room.
    uint8_t room_settings_open;
    uint8_t room_mods_open;
    int32_t input_delay;  // 6
    uint8_t manual_delay;
    int32_t input_prediction;  // 10
    uint8_t manual_prediction;
    char public_ip[64];
    uint8_t public_ip_asked;
    char relay_text[200];
    uint8_t rollback;  // 1
    int32_t host_max_players;
    int32_t room_seats;
    char lobby_chat_input[256];
    int32_t lobby_chat_serial;
    uint8_t lobby_chat_focus;
    char server_chat_input[256];
    int32_t server_chat_serial;
    uint8_t server_chat_focus;

    // Run-wide (one launcher run).
    uint8_t browser_first_frame_done;
    double hub_check_started;    // seconds on the UI clock; 0 = not running
    double signin_wait_started;  // seconds on the UI clock; 0 = not running
    uint8_t match_settings_pulled;
    uint8_t rom_prompt_dismissed;
    double swap_decline_until;  // seconds on the UI clock
    char host_error[160];
    char mod_files_key[1024];
    uint8_t mod_files_open;
    uint8_t block_list_sent;
    char last_block_list[10496];
    uint32_t refused_session_id;  // the last session the launch gate logged as refused
    uint8_t refused_session_logged;
};
