// The netplay provider table and the match record it hands the game.
// Every slot may be null; callers test each one before calling it. The
// slots the launcher core calls are named; the rest keep their positions
// until the netplay pages name them.
#pragma once
#include <cstddef>
#include <cstdint>

// The agreed match, copied whole into the settings for the game.
struct netplay_session {
    int32_t active;      // nonzero when an agreed match exists
    int32_t local_seat;  // negative when the provider does not know it
    // Bytes 8 to 139 are opaque to the launcher. The four-byte active and local_seat fields plus
    // these 132 bytes put session_id at byte 140, which the assert below checks.
    uint8_t provider_data_8[132];
    uint32_t session_id;
    // The trailing opaque block runs from byte 144 to 247, giving the 248-byte total.
    uint8_t provider_data_144[104];
};
// Both asserts fail the build if a field is added, removed or resized, since that would shift
// every byte the provider writes.
static_assert(sizeof(netplay_session) == 248);
static_assert(offsetof(netplay_session, session_id) == 140);

// One advertisable address.
struct netplay_lan_address {
    // Both strings are fixed 64-byte arrays stored inline, so a record is 128 bytes and owns no
    // pointers.
    char address[64];
    char label[64];
};

// A flat table of 125 pointer-sized slots whose position, not name, is the contract. Each named
// slot sits at the index in its trailing comment, and the offset asserts below tie that index to a
// byte offset.
struct netplay_provider {
    void* user_data;  // first argument of every slot
    const char* (*np_lobby_server_url)(void* user);  // 1
    // Unnamed slots are kept as plain pointers to hold the positions between named entries;
    // removing one would move every later slot and break the asserts.
    void* slot_2;
    void* slot_3;
    void* slot_4;
    void* slot_5;
    void* slot_6;
    const char* (*np_default_player_name)(void* user);  // 7
    void* slot_8;
    void* slot_9;
    void* slot_10;
    void* slot_11;
    void* slot_12;
    void* slot_13;
    void* slot_14;
    void* slot_15;
    int (*np_in_lobby)(void* user);  // 16
    void* slot_17;
    void* slot_18;
    void* slot_19;
    void* slot_20;
    void* slot_21;
    void* slot_22;
    void* slot_23;
    void* slot_24;
    void* slot_25;
    void (*np_match_ack)(void* user);  // 26
    int (*np_session_get)(void* user, netplay_session* session);  // 27
    void* slot_28;
    void* slot_29;
    const char* (*np_error_code)(void* user);  // 30
    void* slot_31;
    int (*np_input_delay)(void* user);  // 32
    void* slot_33;
    void* slot_34;
    void* slot_35;
    void* slot_36;
    void* slot_37;
    void* slot_38;
    int (*np_rollback)(void* user);  // 39
    void* slot_40;
    void* slot_41;
    void* slot_42;
    void* slot_43;
    void* slot_44;
    void* slot_45;
    void* slot_46;
    void* slot_47;
    void* slot_48;
    void* slot_49;
    void* slot_50;
    void* slot_51;
    void* slot_52;
    void* slot_53;
    void* slot_54;
    void* slot_55;
    void* slot_56;
    void* slot_57;
    void* slot_58;
    void* slot_59;
    void* slot_60;
    void* slot_61;
    void* slot_62;
    void* slot_63;
    void* slot_64;
    void* slot_65;
    void* slot_66;
    void* slot_67;
    void* slot_68;
    void* slot_69;
    void* slot_70;
    void* slot_71;
    void* slot_72;
    void* slot_73;
    void* slot_74;
    void* slot_75;
    void* slot_76;
    void* slot_77;
    void* slot_78;
    void* slot_79;
    void* slot_80;
    void* slot_81;
    void* slot_82;
    void* slot_83;
    void* slot_84;
    void* slot_85;
    void* slot_86;
    void* slot_87;
    void* slot_88;
    void* slot_89;
    void* slot_90;
    void* slot_91;
    void* slot_92;
    void* slot_93;
    void* slot_94;
    void* slot_95;
    void* slot_96;
    void* slot_97;
    void* slot_98;
    void* slot_99;
    void* slot_100;
    int (*np_automatch_available)(void* user);  // 101
    void* slot_102;
    void* slot_103;
    void* slot_104;
    void* slot_105;
    int (*np_automatch_state)(void* user);  // 106: 0 idle, 1 queued, 2 offer, 3 waiting for the opponent
    int (*np_queue_seconds)(void* user);  // 107
    int (*np_queue_waiting)(void* user);  // 108
    void* slot_109;
    void* slot_110;
    void* slot_111;
    void* slot_112;
    void* slot_113;
    void* slot_114;
    void* slot_115;
    int (*np_max_players)(void* user, int lan_only);  // 116
    int (*np_set_max_players)(void* user, int count);  // 117
    // Failure text comes back through the caller's error buffer of error_size bytes rather than
    // through the return value.
    int (*np_accept_launch_record)(void* user, const char* record, char* error, int error_size);  // 118
    void* slot_119;
    void* slot_120;
    void* slot_121;
    void* slot_122;
    void* slot_123;
    void* slot_124;
};
// With 125 slots the table is 1000 bytes on a 64-bit build and 500 on a 32-bit one; any extra or
// missing slot fails here.
static_assert(sizeof(netplay_provider) == 125 * sizeof(void*));
// Each offset assert pins a named slot to its index, e.g. np_in_lobby at 16 * 8 = byte 128 on a
// 64-bit build. A slot_N given a name keeps passing only if it stays where it is.
static_assert(offsetof(netplay_provider, np_lobby_server_url) == 1 * sizeof(void*));
static_assert(offsetof(netplay_provider, np_default_player_name) == 7 * sizeof(void*));
static_assert(offsetof(netplay_provider, np_in_lobby) == 16 * sizeof(void*));
static_assert(offsetof(netplay_provider, np_match_ack) == 26 * sizeof(void*));
static_assert(offsetof(netplay_provider, np_session_get) == 27 * sizeof(void*));
static_assert(offsetof(netplay_provider, np_error_code) == 30 * sizeof(void*));
static_assert(offsetof(netplay_provider, np_input_delay) == 32 * sizeof(void*));
static_assert(offsetof(netplay_provider, np_rollback) == 39 * sizeof(void*));
static_assert(offsetof(netplay_provider, np_automatch_available) == 101 * sizeof(void*));
static_assert(offsetof(netplay_provider, np_automatch_state) == 106 * sizeof(void*));
static_assert(offsetof(netplay_provider, np_queue_seconds) == 107 * sizeof(void*));
static_assert(offsetof(netplay_provider, np_queue_waiting) == 108 * sizeof(void*));
static_assert(offsetof(netplay_provider, np_max_players) == 116 * sizeof(void*));
static_assert(offsetof(netplay_provider, np_set_max_players) == 117 * sizeof(void*));
static_assert(offsetof(netplay_provider, np_accept_launch_record) == 118 * sizeof(void*));
