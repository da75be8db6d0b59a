// The netplay provider table: the only way the launcher reaches lobbies,
// rooms, sign-in, automatch and mod transfers, and the records that cross it.
// Every slot may be null; callers test each one before calling it and take
// the slot's fallback. Field 0 is handed back as every slot's first argument.
// Records are filled by the provider into zeroed caller memory and are not
// trusted: netplay_seal (netplay_text.h) terminates every text afterwards.
#pragma once
#include <cstddef>
#include <cstdint>

// Only ever used through a pointer (np_create_lobby, np_start_match), so its layout is not needed
// here.
struct launcher_settings;

// One lobby of the list.
struct netplay_lobby_info {
    // Sealed at its last byte, so an id carries at most 39 bytes. For LAN and direct rooms the
    // prefix, address, colon and port must all fit in that.
    char lobby_id[40];  // "lan:" + address + ":" + port for LAN and direct rooms
    char name[160];
    // players through lobby_type are five 4-byte ints at offsets 200 to 219, which places country
    // at 220.
    int32_t players;
    int32_t max_players;
    int32_t locked;
    int32_t latency_ms;  // negative when not measured
    int32_t lobby_type;  // 0 standard, 1 PSX-Link
    // Sealed at byte 3, so at most three bytes of text survive.
    char country[4];
    // The last four ints run from 224 to 239 and end the record at 240.
    int32_t spectators_allowed;
    int32_t max_spectators;
    int32_t spectators;
    int32_t latency_estimated;
};
// These asserts make any added, removed or resized field fail to compile instead of shifting what
// the provider writes. Worked layout: 40 + 160 = 200 for players, 200 + 5 × 4 = 220 for country,
// 224 + 4 × 4 = 240 in all.
static_assert(sizeof(netplay_lobby_info) == 240);
static_assert(offsetof(netplay_lobby_info, players) == 200);
static_assert(offsetof(netplay_lobby_info, country) == 220);

// One member of the current room.
struct netplay_member_info {
    int32_t seat;  // player seats first, then spectator places
    char name[64];
    char account[40];  // empty for signed-out players
    // ready through memcard_offered are eleven 4-byte values at offsets 108 to 151.
    uint32_t ready;
    uint32_t host;
    int32_t latency_ms;
    uint32_t you;
    uint32_t bios_known;
    uint32_t has_proprietary_bios;
    uint32_t uses_open_bios;
    uint32_t spectator;
    uint32_t memcard_supported;
    uint32_t memcard_present;
    uint32_t memcard_offered;
    // At 108 + 11 × 4 = 152, as the assert checks; sealed at its last byte.
    char country[4];
    // mods_known, missing_mods and missing_files occupy offsets 156 to 167.
    uint32_t mods_known;
    int32_t missing_mods;
    int32_t missing_files;
    // Sealed at byte 255, so at most 255 bytes of items reach the launcher.
    char files_needed[256];  // ";"-separated "package/feature" items
};
// Worked layout: 4 + 64 + 40 = 108 for ready, 108 + 44 = 152 for country, 156 + 12 = 168 for
// files_needed, 168 + 256 = 424 in all.
static_assert(sizeof(netplay_member_info) == 424);
static_assert(offsetof(netplay_member_info, ready) == 108);
static_assert(offsetof(netplay_member_info, country) == 152);
static_assert(offsetof(netplay_member_info, files_needed) == 168);

// The agreed match, copied whole into the settings for the game.
struct netplay_session {
    int32_t active;      // nonzero when an agreed match exists
    int32_t local_seat;  // negative when the provider does not know it
    // Raw bytes with no launcher-side structure. The name records the offset it starts at, 4 + 4 =
    // 8.
    uint8_t provider_data_8[132];
    // Sits at 8 + 132 = 140, as the assert checks.
    uint32_t session_id;
    // Starts at 144 and runs to the end of the record at 248.
    uint8_t provider_data_144[104];
};
// The three asserts pin the only named fields, so the provider bytes around them keep their
// places: 8 + 132 + 4 + 104 = 248.
static_assert(sizeof(netplay_session) == 248);
static_assert(offsetof(netplay_session, local_seat) == 4);
static_assert(offsetof(netplay_session, session_id) == 140);

// One chat line.
struct netplay_chat_message {
    // name, message_id, account and text are each sealed at their last byte.
    char name[64];
    char message_id[40];
    char account[40];
    // Up to 255 bytes of message after sealing.
    char text[256];
    // mine, system and serial are three 4-byte ints at offsets 400 to 411.
    int32_t mine;
    int32_t system;  // a notice of the service
    int32_t serial;  // grows with every new line
};
// 64 + 40 + 40 + 256 = 400 for mine, 400 + 12 = 412 in all.
static_assert(sizeof(netplay_chat_message) == 412);
static_assert(offsetof(netplay_chat_message, mine) == 400);

// One player online for this game.
struct netplay_online_player {
    // name, account, country and lobby_name are sealed at their last byte and span offsets 0 to
    // 171.
    char name[64];
    char account[40];
    char country[4];
    char lobby_name[64];
    // in_lobby, hosting and you sit at 172 to 183.
    int32_t in_lobby;
    int32_t hosting;
    int32_t you;
};
// 64 + 40 + 4 + 64 = 172 for in_lobby, 172 + 12 = 184 in all.
static_assert(sizeof(netplay_online_player) == 184);
static_assert(offsetof(netplay_online_player, in_lobby) == 172);

// One automatch queue.
struct netplay_queue_info {
    // All four fields are char arrays sealed at their last byte, so the record has no padding: 48
    // + 64 + 128 + 52 = 292.
    char queue_id[48];
    char label[64];
    char description[128];
    char release[52];
};
static_assert(sizeof(netplay_queue_info) == 292);

// The opponent automatch found.
struct netplay_match_offer {
    // name, handle, country and queue_name are sealed at their last byte and span offsets 0 to
    // 195.
    char name[64];
    char handle[64];
    char country[4];
    char queue_name[64];
    // At 64 + 64 + 4 + 64 = 196, as the assert checks; auto_decline_s follows at 200.
    int32_t latency_ms;
    int32_t auto_decline_s;
};
// 196 + 2 × 4 = 204 in all.
static_assert(sizeof(netplay_match_offer) == 204);
static_assert(offsetof(netplay_match_offer, latency_ms) == 196);

// One entry of the host's mod plan.
struct netplay_lobby_mod {
    // package_id, version and name span offsets 0 to 191; every text field of this record is
    // sealed at its last byte.
    char package_id[96];
    char version[32];
    char name[64];
    // At 96 + 32 + 64 = 192, as the assert checks.
    int32_t installed;
    // Offsets 196 to 291.
    char status[96];
    // built_in at 292, then provider_word at 296.
    int32_t built_in;
    int32_t provider_word;  // not read by the launcher
    // At 300, as the assert checks; sealed at byte 191 of the field.
    char host_runs[192];    // "\n"-separated
    // Offsets 492 to 683, ending the record at 684.
    char features[192];     // ","-separated feature ids
};
// Worked layout: 192 + 4 + 96 = 292 for built_in, 292 + 8 = 300 for host_runs, 300 + 192 + 192 =
// 684 in all.
static_assert(sizeof(netplay_lobby_mod) == 684);
static_assert(offsetof(netplay_lobby_mod, installed) == 192);
static_assert(offsetof(netplay_lobby_mod, host_runs) == 300);

// One advertisable address.
struct netplay_lan_address {
    // Both fields are 64 bytes, each sealed at byte 63.
    char address[64];
    char label[64];
};
// Two 64-byte arrays with no padding: 128.
static_assert(sizeof(netplay_lan_address) == 128);

// A table of 125 pointer-sized slots: user_data at slot 0, then function pointers or reserved
// placeholders at slots 1 to 124. netplay_show_error, for example, calls np_error_code,
// np_automatch_error, np_relay_ready and np_clear_error, and tests each one for null first.
struct netplay_provider {
    // Passed back unchanged as the first argument of every call, as in
    // np_error_code(np->user_data).
    void* user_data;
    // The trailing number on each slot is its index in the table. It must match the
    // NETPLAY_SLOT_AT assert for that slot further down.
    const char* (*np_lobby_server_url)(void* user);                                      // 1
    void (*np_set_lobby_server_url)(void* user, const char* url);                        // 2
    void (*np_connect)(void* user);                                                       // 3
    int (*np_is_connected)(void* user);                                                   // 4
    void (*np_poll)(void* user);                                                          // 5
    void (*np_set_player_name)(void* user, const char* name);                            // 6
    const char* (*np_default_player_name)(void* user);                                   // 7
    void (*np_refresh_lobbies)(void* user);                                               // 8
    int (*np_lobby_count)(void* user);                                                    // 9
    int (*np_lobby_get)(void* user, int index, netplay_lobby_info* out);                  // 10
    int (*np_local_address)(void* user, char* buf, int size);                             // 11
    int (*np_public_address)(void* user, char* buf, int size);                            // 12
    int (*np_create_lobby)(void* user, const char* name, char* endpoint, const char* password,
                           launcher_settings* settings, int lan_only, int max_players);   // 13
    int (*np_join_lobby)(void* user, const char* lobby_id, const char* password,
                         const char* local_endpoint);                                     // 14
    void (*np_leave_lobby)(void* user);                                                   // 15
    int (*np_in_lobby)(void* user);                                                       // 16
    int (*np_is_host)(void* user);                                                        // 17
    int (*np_member_count)(void* user);                                                   // 18
    int (*np_member_get)(void* user, int index, netplay_member_info* out);                // 19
    int (*np_move_member)(void* user, int from_seat, int to_seat);                        // 20
    // Placeholder slots keep every later slot at its index. reserved_34 and reserved_37 carry a
    // function type, but nothing here names or calls them.
    void* reserved_21;
    void* reserved_22;
    void (*np_set_mods_ready)(void* user, int ready);                                     // 23
    int (*np_start_match)(void* user, launcher_settings* settings);                       // 24
    int (*np_match_starting)(void* user);                                                 // 25
    void (*np_match_ack)(void* user);                                                     // 26
    int (*np_session_get)(void* user, netplay_session* session);                          // 27
    int (*np_lan_interface_get)(void* user, int index, netplay_lan_address* out);         // 28
    void (*np_kick_member)(void* user, int seat);                                         // 29
    // netplay_show_error cleans this text into 128 bytes. A null return reads as empty there, so
    // nothing is shown.
    const char* (*np_error_code)(void* user);                                            // 30
    // Called by netplay_show_error only after the message or prompt for the code has been set.
    void (*np_clear_error)(void* user);                                                   // 31
    int (*np_input_delay)(void* user);                                                    // 32
    void (*np_set_input_delay)(void* user, int frames);                                   // 33
    int (*reserved_34)(void* user);
    void* reserved_35;
    int (*np_room_seats)(void* user);                                                     // 36
    int (*reserved_37)(void* user);
    void* reserved_38;
    int (*np_rollback)(void* user);                                                       // 39
    void (*np_set_rollback)(void* user, int on);                                          // 40
    int (*np_input_prediction)(void* user);                                               // 41
    void (*np_set_input_prediction)(void* user, int frames);                              // 42
    int (*np_multitap_analog)(void* user);                                                // 43
    void (*np_set_multitap_analog)(void* user, int on);                                   // 44
    int (*np_is_connecting)(void* user);                                                  // 45
    void* reserved_46;
    void* reserved_47;
    void* reserved_48;
    void* reserved_49;
    void (*np_mod_download_cancel)(void* user);                                           // 50
    int (*np_mod_download_progress)(void* user);                                          // 51
    int (*np_mod_transfer_error)(void* user, char* buf, int size);                        // 52
    int (*np_link_lobby_supported)(void* user);                                           // 53
    int (*np_lobby_type)(void* user);                                                     // 54
    void (*np_set_lobby_type)(void* user, int type);                                      // 55
    void (*np_lobby_mods_changed)(void* user);                                            // 56
    int (*np_lobby_mod_count)(void* user);                                                // 57
    int (*np_lobby_mod_get)(void* user, int index, netplay_lobby_mod* out);               // 58
    int (*np_lobby_mods_missing)(void* user);                                             // 59
    int (*np_mod_download_all)(void* user);                                               // 60
    int (*np_mod_download_supported)(void* user);                                         // 61
    int (*np_mod_download)(void* user, int index);                                        // 62
    int (*np_mod_download_state)(void* user, int index);                                  // 63
    int (*np_request_seat)(void* user, int seat);                                         // 64
    int (*np_request_swap)(void* user, int seat);                                         // 65
    int (*np_swap_request_pending)(void* user, char* name, int size, int32_t* seat);      // 66
    void (*np_answer_swap)(void* user, int accept);                                       // 67
    int (*np_swap_result)(void* user);                                                    // 68
    void (*np_clear_swap_result)(void* user);                                             // 69
    int (*np_spectators_allowed)(void* user);                                             // 70
    void (*np_set_spectators_allowed)(void* user, int on);                                // 71
    int (*np_has_spectator_table)(void* user);                                            // 72
    int (*np_spectator_count)(void* user);                                                // 73
    void* reserved_74;
    void* reserved_75;
    int (*np_spectator_first_seat)(void* user, int zero);                                 // 76
    void (*np_offer_memcard)(void* user, int card, int on);                               // 77
    int (*np_guest_memcards_allowed)(void* user);                                         // 78
    void (*np_set_guest_memcards_allowed)(void* user, int on);                            // 79
    int (*np_lobby_chat_send)(void* user, const char* text);                              // 80
    int (*np_lobby_chat_count)(void* user);                                               // 81
    int (*np_lobby_chat_get)(void* user, int index, netplay_chat_message* out);           // 82
    int (*np_host_may_spectate)(void* user);                                              // 83
    int (*np_online_player_count)(void* user);                                            // 84
    int (*np_online_player_get)(void* user, int index, netplay_online_player* out);       // 85
    int (*np_server_chat_send)(void* user, const char* text);                             // 86
    int (*np_server_chat_count)(void* user);                                              // 87
    int (*np_server_chat_get)(void* user, int index, netplay_chat_message* out);          // 88
    int (*np_name_rejected)(void* user, const char* name);                                // 89
    int (*np_signin_available)(void* user);                                               // 90
    int (*np_signin_start)(void* user);                                                   // 91
    int (*np_signin_state)(void* user);                                                   // 92
    const char* (*np_account_name)(void* user);                                          // 93
    const char* (*np_account_handle)(void* user);                                        // 94
    const char* (*np_signin_error)(void* user);                                          // 95
    void (*np_signout)(void* user);                                                       // 96
    int (*np_set_account_name)(void* user, const char* name);                             // 97
    int (*np_report_message)(void* user, const char* message_id, int one, const char* reason,
                             const char* note);                                           // 98
    void (*np_set_block_list)(void* user, const char* ids);                               // 99
    void (*np_set_browse_mode)(void* user, int mode);                                     // 100
    int (*np_automatch_available)(void* user);                                            // 101
    int (*np_queue_count)(void* user);                                                    // 102
    int (*np_queue_get)(void* user, int index, netplay_queue_info* out);                  // 103
    int (*np_queue_join)(void* user, const char* queue_id);                               // 104
    void (*np_queue_leave)(void* user);                                                   // 105
    int (*np_automatch_state)(void* user);                                                // 106
    int (*np_queue_seconds)(void* user);                                                  // 107
    int (*np_queue_waiting)(void* user);                                                  // 108
    int (*np_match_offer_get)(void* user, netplay_match_offer* out);                      // 109
    void (*np_match_offer_answer)(void* user, int accept);                                // 110
    // netplay_show_error reads this only for the "cooldown" code, cleaned into 160 bytes. A null
    // slot or an empty reason gives the default cooldown text.
    const char* (*np_automatch_error)(void* user);                                       // 111
    int (*np_connection_type_count)(void* user);                                          // 112
    const char* (*np_connection_type_get)(void* user, int index, int32_t* id);           // 113
    int (*np_connection_type)(void* user);                                                // 114
    void (*np_set_connection_type)(void* user, int id);                                   // 115
    int (*np_max_players)(void* user, int lan_only);                                      // 116
    int (*np_set_max_players)(void* user, int count);                                     // 117
    int (*np_accept_launch_record)(void* user, const char* record, char* error, int error_size);  // 118
    void* reserved_119;
    void (*np_browser_flag_a)(void* user, int one);                                       // 120
    int (*np_relay_info)(void* user, char* buf, int size);                                // 121
    void (*np_set_game_ready)(void* user, int verified);                                  // 122
    // netplay_show_error reads it only to choose the relay_unavailable wording: nonzero means "a
    // guest has no connection to you yet".
    int (*np_relay_ready)(void* user);                                                    // 123
    void (*np_browser_flag_b)(void* user, int one);                                       // 124
};

// Checks that the named slot sits at index n. With 8-byte pointers, np_poll must be at 5 × 8 = 40
// and np_browser_flag_b at 124 × 8 = 992.
#define NETPLAY_SLOT_AT(name, n) static_assert(offsetof(netplay_provider, name) == (n) * sizeof(void*))
// 125 slots, 0 through 124. With 8-byte pointers this is 1000 bytes, so no field may follow
// np_browser_flag_b.
static_assert(sizeof(netplay_provider) == 125 * sizeof(void*));
NETPLAY_SLOT_AT(np_lobby_server_url, 1);
NETPLAY_SLOT_AT(np_set_lobby_server_url, 2);
NETPLAY_SLOT_AT(np_connect, 3);
NETPLAY_SLOT_AT(np_is_connected, 4);
NETPLAY_SLOT_AT(np_poll, 5);
NETPLAY_SLOT_AT(np_set_player_name, 6);
NETPLAY_SLOT_AT(np_default_player_name, 7);
NETPLAY_SLOT_AT(np_refresh_lobbies, 8);
NETPLAY_SLOT_AT(np_lobby_count, 9);
NETPLAY_SLOT_AT(np_lobby_get, 10);
NETPLAY_SLOT_AT(np_local_address, 11);
NETPLAY_SLOT_AT(np_public_address, 12);
NETPLAY_SLOT_AT(np_create_lobby, 13);
NETPLAY_SLOT_AT(np_join_lobby, 14);
NETPLAY_SLOT_AT(np_leave_lobby, 15);
NETPLAY_SLOT_AT(np_in_lobby, 16);
NETPLAY_SLOT_AT(np_is_host, 17);
NETPLAY_SLOT_AT(np_member_count, 18);
NETPLAY_SLOT_AT(np_member_get, 19);
NETPLAY_SLOT_AT(np_move_member, 20);
// Reserved slots 21 and 22 have no assert of their own. This one still fails if either placeholder
// is dropped or another is added before it.
NETPLAY_SLOT_AT(np_set_mods_ready, 23);
NETPLAY_SLOT_AT(np_start_match, 24);
NETPLAY_SLOT_AT(np_match_starting, 25);
NETPLAY_SLOT_AT(np_match_ack, 26);
NETPLAY_SLOT_AT(np_session_get, 27);
NETPLAY_SLOT_AT(np_lan_interface_get, 28);
NETPLAY_SLOT_AT(np_kick_member, 29);
NETPLAY_SLOT_AT(np_error_code, 30);
NETPLAY_SLOT_AT(np_clear_error, 31);
NETPLAY_SLOT_AT(np_input_delay, 32);
NETPLAY_SLOT_AT(np_set_input_delay, 33);
NETPLAY_SLOT_AT(np_room_seats, 36);
NETPLAY_SLOT_AT(np_rollback, 39);
NETPLAY_SLOT_AT(np_set_rollback, 40);
NETPLAY_SLOT_AT(np_input_prediction, 41);
NETPLAY_SLOT_AT(np_set_input_prediction, 42);
NETPLAY_SLOT_AT(np_multitap_analog, 43);
NETPLAY_SLOT_AT(np_set_multitap_analog, 44);
NETPLAY_SLOT_AT(np_is_connecting, 45);
NETPLAY_SLOT_AT(np_mod_download_cancel, 50);
NETPLAY_SLOT_AT(np_mod_download_progress, 51);
NETPLAY_SLOT_AT(np_mod_transfer_error, 52);
NETPLAY_SLOT_AT(np_link_lobby_supported, 53);
NETPLAY_SLOT_AT(np_lobby_type, 54);
NETPLAY_SLOT_AT(np_set_lobby_type, 55);
NETPLAY_SLOT_AT(np_lobby_mods_changed, 56);
NETPLAY_SLOT_AT(np_lobby_mod_count, 57);
NETPLAY_SLOT_AT(np_lobby_mod_get, 58);
NETPLAY_SLOT_AT(np_lobby_mods_missing, 59);
NETPLAY_SLOT_AT(np_mod_download_all, 60);
NETPLAY_SLOT_AT(np_mod_download_supported, 61);
NETPLAY_SLOT_AT(np_mod_download, 62);
NETPLAY_SLOT_AT(np_mod_download_state, 63);
NETPLAY_SLOT_AT(np_request_seat, 64);
NETPLAY_SLOT_AT(np_request_swap, 65);
NETPLAY_SLOT_AT(np_swap_request_pending, 66);
NETPLAY_SLOT_AT(np_answer_swap, 67);
NETPLAY_SLOT_AT(np_swap_result, 68);
NETPLAY_SLOT_AT(np_clear_swap_result, 69);
NETPLAY_SLOT_AT(np_spectators_allowed, 70);
NETPLAY_SLOT_AT(np_set_spectators_allowed, 71);
NETPLAY_SLOT_AT(np_has_spectator_table, 72);
NETPLAY_SLOT_AT(np_spectator_count, 73);
NETPLAY_SLOT_AT(np_spectator_first_seat, 76);
NETPLAY_SLOT_AT(np_offer_memcard, 77);
NETPLAY_SLOT_AT(np_guest_memcards_allowed, 78);
NETPLAY_SLOT_AT(np_set_guest_memcards_allowed, 79);
NETPLAY_SLOT_AT(np_lobby_chat_send, 80);
NETPLAY_SLOT_AT(np_lobby_chat_count, 81);
NETPLAY_SLOT_AT(np_lobby_chat_get, 82);
NETPLAY_SLOT_AT(np_host_may_spectate, 83);
NETPLAY_SLOT_AT(np_online_player_count, 84);
NETPLAY_SLOT_AT(np_online_player_get, 85);
NETPLAY_SLOT_AT(np_server_chat_send, 86);
NETPLAY_SLOT_AT(np_server_chat_count, 87);
NETPLAY_SLOT_AT(np_server_chat_get, 88);
NETPLAY_SLOT_AT(np_name_rejected, 89);
NETPLAY_SLOT_AT(np_signin_available, 90);
NETPLAY_SLOT_AT(np_signin_start, 91);
NETPLAY_SLOT_AT(np_signin_state, 92);
NETPLAY_SLOT_AT(np_account_name, 93);
NETPLAY_SLOT_AT(np_account_handle, 94);
NETPLAY_SLOT_AT(np_signin_error, 95);
NETPLAY_SLOT_AT(np_signout, 96);
NETPLAY_SLOT_AT(np_set_account_name, 97);
NETPLAY_SLOT_AT(np_report_message, 98);
NETPLAY_SLOT_AT(np_set_block_list, 99);
NETPLAY_SLOT_AT(np_set_browse_mode, 100);
NETPLAY_SLOT_AT(np_automatch_available, 101);
NETPLAY_SLOT_AT(np_queue_count, 102);
NETPLAY_SLOT_AT(np_queue_get, 103);
NETPLAY_SLOT_AT(np_queue_join, 104);
NETPLAY_SLOT_AT(np_queue_leave, 105);
NETPLAY_SLOT_AT(np_automatch_state, 106);
NETPLAY_SLOT_AT(np_queue_seconds, 107);
NETPLAY_SLOT_AT(np_queue_waiting, 108);
NETPLAY_SLOT_AT(np_match_offer_get, 109);
NETPLAY_SLOT_AT(np_match_offer_answer, 110);
NETPLAY_SLOT_AT(np_automatch_error, 111);
NETPLAY_SLOT_AT(np_connection_type_count, 112);
NETPLAY_SLOT_AT(np_connection_type_get, 113);
NETPLAY_SLOT_AT(np_connection_type, 114);
NETPLAY_SLOT_AT(np_set_connection_type, 115);
NETPLAY_SLOT_AT(np_max_players, 116);
NETPLAY_SLOT_AT(np_set_max_players, 117);
NETPLAY_SLOT_AT(np_accept_launch_record, 118);
NETPLAY_SLOT_AT(np_browser_flag_a, 120);
NETPLAY_SLOT_AT(np_relay_info, 121);
NETPLAY_SLOT_AT(np_set_game_ready, 122);
NETPLAY_SLOT_AT(np_relay_ready, 123);
// The final index assert. Together with the size assert above, it fixes the end of the table.
NETPLAY_SLOT_AT(np_browser_flag_b, 124);
#undef NETPLAY_SLOT_AT
