/*
 * Keeps text that crosses the provider table bounded and drawable. seal terminates each fixed-size
 * record field at its last byte. netplay_copy truncates on a UTF-8 boundary. netplay_clean_remote
 * walks the input with decode and drops broken sequences, control characters and private-use code
 * points. netplay_emoji_remote cleans into a temporary buffer of the same size and passes that to
 * emoji_encode_text. Each writer returns without writing when dst is null or size is 0.
 */
#include "launcher/netplay/provider/netplay_text.h"

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "launcher/shell/fonts/emoji_glyph_cache.h"

namespace {

// N comes from the array type, so every field is cut at its own size; a text that already ended
// earlier is unchanged.
template <size_t N>
void seal(char (&text)[N]) {
    text[N - 1] = 0;
}

// The length of the UTF-8 sequence at s and its code point, or 0 for a
// broken sequence (s is never read past its terminator).
size_t decode(const unsigned char* s, uint32_t* cp) {
    const unsigned char c = s[0];
    size_t n;
    uint32_t v;
    if (c < 0x80) {
        *cp = c;
        return 1;
    } else if (c >= 0xC2 && c <= 0xDF) {
        // C0 and C1 are excluded because they could only encode values below 0x80. Example: C3 A9
        // gives v = 0x03, then (0x03 << 6) | 0x29 = 0xE9.
        n = 2, v = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
        n = 3, v = c & 0x0F;
    } else if (c >= 0xF0 && c <= 0xF4) {
        n = 4, v = c & 0x07;
    } else {
        return 0;
    }
    for (size_t i = 1; i < n; ++i) {
        // A terminator has top bits 00, so it fails this test and the loop stops on it.
        if ((s[i] & 0xC0) != 0x80) return 0;
        v = (v << 6) | (s[i] & 0x3F);
    }
    static const uint32_t least[5] = {0, 0, 0x80, 0x800, 0x10000};
    // Rejects overlong forms (E0 80 80 decodes to 0, below 0x800), values above U+10FFFF and the
    // surrogate range.
    if (v < least[n] || v > 0x10FFFF || (v >= 0xD800 && v <= 0xDFFF)) return 0;
    *cp = v;
    return n;
}

// Because decode caps values at 0x10FFFF, cp >= 0xF0000 covers exactly planes 15 and 16.
bool private_use(uint32_t cp) { return (cp >= 0xE000 && cp <= 0xF8FF) || cp >= 0xF0000; }

}  // namespace

void netplay_seal(netplay_lobby_info* r) {
    seal(r->lobby_id);
    seal(r->name);
    seal(r->country);
}
void netplay_seal(netplay_member_info* r) {
    seal(r->name);
    seal(r->account);
    seal(r->country);
    seal(r->files_needed);
}
void netplay_seal(netplay_chat_message* r) {
    seal(r->name);
    seal(r->message_id);
    seal(r->account);
    seal(r->text);
}
void netplay_seal(netplay_online_player* r) {
    seal(r->name);
    seal(r->account);
    seal(r->country);
    seal(r->lobby_name);
}
void netplay_seal(netplay_queue_info* r) {
    seal(r->queue_id);
    seal(r->label);
    seal(r->description);
    seal(r->release);
}
void netplay_seal(netplay_match_offer* r) {
    seal(r->name);
    seal(r->handle);
    seal(r->country);
    seal(r->queue_name);
}
void netplay_seal(netplay_lobby_mod* r) {
    seal(r->package_id);
    seal(r->version);
    seal(r->name);
    seal(r->status);
    seal(r->host_runs);
    seal(r->features);
}
void netplay_seal(netplay_lan_address* r) {
    seal(r->address);
    seal(r->label);
}

char* netplay_copy(char* dst, size_t size, const char* text) {
    if (!dst || size == 0) return dst;
    size_t n = text ? std::strlen(text) : 0;
    if (n >= size) {
        n = size - 1;
        while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;  // keep whole sequences
    }
    if (n) std::memcpy(dst, text, n);
    dst[n] = 0;
    return dst;
}

char* netplay_clean_remote(char* dst, size_t size, const char* text) {
    if (!dst || size == 0) return dst;
    size_t out = 0;
    const unsigned char* s = reinterpret_cast<const unsigned char*>(text ? text : "");
    while (*s) {
        uint32_t cp = 0;
        const size_t n = decode(s, &cp);
        if (n == 0) {
            // Skipping one byte lets the next lead byte start a fresh sequence.
            ++s;
            continue;
        }
        // Tab and newline are dropped too, as are DEL and the C1 range 0x80 to 0x9F.
        const bool keep = cp >= 0x20 && cp != 0x7F && !(cp >= 0x80 && cp < 0xA0) && !private_use(cp);
        if (keep) {
            // Stops at the first character that does not fit, so the output is always a prefix of
            // the cleaned text.
            if (out + n >= size) break;
            std::memcpy(dst + out, s, n);
            out += n;
        }
        s += n;
    }
    dst[out] = 0;
    return dst;
}

void netplay_format(char* dst, size_t size, const char* fmt, ...) {
    if (!dst || size == 0) return;
    va_list args;
    va_start(args, fmt);
    std::vsnprintf(dst, size, fmt, args);
    va_end(args);
}

// Example: netplay_count(-1, 8) gives 0 and netplay_count(12, 8) gives 8.
int netplay_count(int value, int limit) { return value < 0 ? 0 : value > limit ? limit : value; }

char* netplay_emoji_remote(char* dst, size_t size, const char* text) {
    if (!dst || size == 0) return dst;
    // Gives the cleaned text the same size bound as dst before the emoji step.
    std::string clean(size, '\0');
    netplay_clean_remote(clean.data(), size, text);
    emoji_encode_text(clean.c_str(), dst, size);
    return dst;
}
