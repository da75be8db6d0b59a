// An in-memory netplay service behind the provider table: lobbies, one room
// that several fakes (several launchers) can share, members, chat, queues,
// sign-in, error codes and mod downloads. It opens no connection. Every
// slot is set; tests null any of them. Calls are logged by slot name.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "launcher/netplay/provider/netplay_provider.h"

// A room shared by the fakes of its members.
struct fake_netplay_room {
    std::string lobby_id;
    std::string name;
    std::string password;
    std::string endpoint;
    int seats = 2;
    bool lan = false;
    std::vector<netplay_member_info> members;
    std::vector<netplay_chat_message> chat;
    std::vector<netplay_lobby_mod> mods;
    bool starting = false;
    netplay_session session{};
    int input_delay = 6;
    int input_prediction = 10;
    int rollback = 1;
};

struct fake_netplay_provider {
    netplay_provider table{};
    std::vector<std::string> calls;  // slot names in call order

    // Launch hand-off.
    int accept_result = 0;      // nonzero refuses
    std::string refusal;        // written by a refusal
    std::string record;         // the last record text seen
    int session_result = 1;     // np_session_get's answer outside a started room
    netplay_session session{};  // handed out outside a started room
    int acks = 0;

    // Server and browsing.
    std::string lobby_url = "wss://lobby.example";
    bool connected = false;
    bool connecting = false;
    bool connect_succeeds = true;  // np_connect connects at once
    std::vector<netplay_lobby_info> lobbies;
    std::vector<netplay_online_player> online;
    std::vector<netplay_chat_message> server_chat;
    int server_chat_result = 0;
    std::vector<netplay_lan_address> interfaces;
    std::string local_address;
    std::string public_address;
    std::string block_list;
    int browse_mode = 0;
    int max_players_online = 0;  // np_max_players answers (0: no opinion)
    int max_players_lan = 0;

    // Identity and sign-in.
    std::string player_name;
    std::string default_name = "Guest";
    int signin_available = 0;
    int signin_state = 0;
    int signin_start_result = 0;
    std::string account_name, account_handle, signin_error;
    std::vector<std::string> rejected_names;

    // Errors.
    std::string error_code;
    std::string automatch_error;
    int relay_ready = 0;

    // Rooms.
    std::shared_ptr<fake_netplay_room> room;  // the room this launcher is in (null: none)
    std::shared_ptr<fake_netplay_room> joinable;  // the room np_join_lobby joins (by id or "lan:" address)
    int create_result = 0;
    int join_result = 0;  // forced answer when nonzero
    int start_result = 0;
    int local_seat = -1;  // our seat in the room
    int lobby_type = 0;
    int link_supported = 0;
    int spectators_allowed = 0;
    std::string last_join_endpoint, last_join_password, last_create_endpoint;

    // Automatch.
    int automatch_available = 0;
    int automatch_state = 0;
    std::vector<netplay_queue_info> queues;
    int queue_join_result = 0;
    bool has_offer = false;
    netplay_match_offer offer{};
    std::string joined_queue = "(none)";

    // Mods.
    int mods_missing = 0;
    int download_result = 0;
    int mods_ready = -1;

    // Reports.
    int report_result = 0;
    std::string reported;  // "id|reason|note"

    fake_netplay_provider();
    int count(const char* slot) const;
    // Hosts a room of `seats` seats with this fake as the host named `name`.
    std::shared_ptr<fake_netplay_room> host_room(const char* name, int seats);
    // Adds a member to a room; returns it.
    static netplay_member_info& add_member(fake_netplay_room& room, int seat, const char* name, bool host,
                                           bool ready, const char* account = "");
};

// A filled record helper.
netplay_lobby_info fake_lobby(const char* id, const char* name, int players, int max_players);
