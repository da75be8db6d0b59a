// Texts that come from the netplay provider are untrusted: records may end
// without a terminator, borrowed texts may be any length, and remote names
// may carry the private-use code points the launcher draws its icons with.
#pragma once
#include <cstddef>

#include "launcher/netplay/provider/netplay_provider.h"

// Terminate every text of a record at its last byte.
void netplay_seal(netplay_lobby_info* r);
void netplay_seal(netplay_member_info* r);
void netplay_seal(netplay_chat_message* r);
void netplay_seal(netplay_online_player* r);
void netplay_seal(netplay_queue_info* r);
void netplay_seal(netplay_match_offer* r);
void netplay_seal(netplay_lobby_mod* r);
void netplay_seal(netplay_lan_address* r);

// Copies at most size - 1 bytes of text (null reads as empty), never
// splitting a UTF-8 sequence; always terminates. Returns dst.
char* netplay_copy(char* dst, size_t size, const char* text);

// A remote text made safe to draw: control bytes, broken UTF-8 and the
// private-use code points (U+E000-U+F8FF, planes 15 and 16) are dropped, so
// a peer cannot show the launcher's own icons. Bounded like netplay_copy.
char* netplay_clean_remote(char* dst, size_t size, const char* text);

// A remote text ready to draw: cleaned as above, then its emoji sequences
// turned into the launcher's emoji glyphs. Bounded like netplay_copy.
char* netplay_emoji_remote(char* dst, size_t size, const char* text);

// Writes fmt into dst, cut to size; provider texts only ever go in as %s
// arguments of a fixed fmt.
void netplay_format(char* dst, size_t size, const char* fmt, ...) __attribute__((format(printf, 3, 4)));

// A provider count: negative counts count as none, and nothing larger than
// limit is trusted.
int netplay_count(int value, int limit);
