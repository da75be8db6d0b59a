// The chat panel the browser (server chat) and the room (lobby chat) share.
#pragma once
#include <cstddef>
#include <cstdint>

#include "launcher/netplay/provider/netplay_provider.h"

struct launcher_model;
struct launcher_theme;

// Callback table read by draw_chat_panel; user_data is passed as the first argument to send, count
// and get, and send must return 0 for the input to be cleared.
struct netplay_chat_ops {
    void* user_data;
    int (*send)(void* user, const char* text);
    int (*count)(void* user);
    int (*get)(void* user, int index, netplay_chat_message* out);
};

netplay_chat_ops netplay_lobby_chat_ops(const netplay_provider* np);
netplay_chat_ops netplay_server_chat_ops(const netplay_provider* np);

// Strings supplied by the caller: id scopes the panel's ImGui IDs, empty is shown when no line was
// fetched, and send_failed becomes the status after a failed send.
struct netplay_chat_texts {
    const char* id;
    const char* title;
    const char* empty;
    const char* hint;
    const char* send_failed;
};

void draw_chat_panel(launcher_model* model, const launcher_theme* theme, const netplay_chat_ops& ops,
                     const netplay_chat_texts& texts, char* input, size_t input_size, int32_t* last_serial,
                     uint8_t* focus);
