/*
 * Recognises emoji in UTF-8 text without consulting any font. utf8_decode reads one code point,
 * emoji_sequence_len measures one element at a position, and emoji_find_next scans forward for the
 * next element and extends it across zero width joiners. The two range tables decide which code
 * points start an element on their own and which need the emoji presentation selector. Nothing
 * here keeps state.
 */
#include "launcher/shell/fonts/emoji_sequences.h"

namespace {

struct range {
    uint32_t first, last;
};

// Code points that start an element by themselves; in_set searches the table linearly.
const range presentation_set[] = {
    {0x231A, 0x231B},   {0x23E9, 0x23EC},   {0x23F0, 0x23F0},   {0x23F3, 0x23F3},   {0x25FD, 0x25FE},
    {0x2614, 0x2615},   {0x2648, 0x2653},   {0x267F, 0x267F},   {0x2693, 0x2693},   {0x26A1, 0x26A1},
    {0x26AA, 0x26AB},   {0x26BD, 0x26BE},   {0x26C4, 0x26C5},   {0x26CE, 0x26CE},   {0x26D4, 0x26D4},
    {0x26EA, 0x26EA},   {0x26F2, 0x26F3},   {0x26F5, 0x26F5},   {0x26FA, 0x26FA},   {0x26FD, 0x26FD},
    {0x2705, 0x2705},   {0x270A, 0x270B},   {0x2728, 0x2728},   {0x274C, 0x274C},   {0x274E, 0x274E},
    {0x2753, 0x2755},   {0x2757, 0x2757},   {0x2795, 0x2797},   {0x27B0, 0x27B0},   {0x27BF, 0x27BF},
    {0x2B1B, 0x2B1C},   {0x2B50, 0x2B50},   {0x2B55, 0x2B55},   {0x1F004, 0x1F004}, {0x1F0CF, 0x1F0CF},
    {0x1F18E, 0x1F18E}, {0x1F191, 0x1F19A}, {0x1F201, 0x1F201}, {0x1F21A, 0x1F21A}, {0x1F22F, 0x1F22F},
    {0x1F232, 0x1F236}, {0x1F238, 0x1F23A}, {0x1F250, 0x1F251}, {0x1F300, 0x1F64F}, {0x1F680, 0x1F6FF},
    {0x1F7E0, 0x1F7EB}, {0x1F900, 0x1F9FF}, {0x1FA70, 0x1FAFF},
};

// Code points that count only when followed by U+FE0F; without the selector they stay plain text.
const range text_style_set[] = {
    {0x00A9, 0x00A9},   {0x00AE, 0x00AE},   {0x203C, 0x203C}, {0x2049, 0x2049}, {0x2122, 0x2122}, {0x2139, 0x2139},
    {0x2194, 0x2199},   {0x21A9, 0x21AA},   {0x2328, 0x2328}, {0x23CF, 0x23CF}, {0x23ED, 0x23EF}, {0x23F1, 0x23F2},
    {0x23F8, 0x23FA},   {0x24C2, 0x24C2},   {0x25AA, 0x25AB}, {0x25B6, 0x25B6}, {0x25C0, 0x25C0}, {0x25FB, 0x25FC},
    {0x2600, 0x2604},   {0x260E, 0x260E},   {0x2611, 0x2611}, {0x2618, 0x2618}, {0x261D, 0x261D}, {0x2620, 0x2620},
    {0x2622, 0x2623},   {0x2626, 0x2626},   {0x262A, 0x262A}, {0x262E, 0x262F}, {0x2638, 0x263A}, {0x2640, 0x2640},
    {0x2642, 0x2642},   {0x265F, 0x2660},   {0x2663, 0x2663}, {0x2665, 0x2666}, {0x2668, 0x2668}, {0x267B, 0x267B},
    {0x267E, 0x267E},   {0x2692, 0x2697},   {0x2699, 0x2699}, {0x269B, 0x269C}, {0x26A0, 0x26A7}, {0x26B0, 0x26B1},
    {0x26C8, 0x26CF},   {0x26D1, 0x26D1},   {0x26D3, 0x26D3}, {0x26E9, 0x26F1}, {0x26F4, 0x26F4}, {0x26F7, 0x26F9},
    {0x2702, 0x2704},   {0x2708, 0x2709},   {0x270C, 0x270D}, {0x270F, 0x270F}, {0x2712, 0x2712}, {0x2714, 0x2714},
    {0x2716, 0x2716},   {0x271D, 0x271D},   {0x2721, 0x2721}, {0x2733, 0x2734}, {0x2744, 0x2744}, {0x2747, 0x2747},
    {0x2763, 0x2764},   {0x27A1, 0x27A1},   {0x2934, 0x2935}, {0x2B05, 0x2B07}, {0x3030, 0x3030}, {0x303D, 0x303D},
    {0x3297, 0x3297},   {0x3299, 0x3299},   {0x1F170, 0x1F171}, {0x1F17E, 0x1F17F}, {0x1F202, 0x1F202},
    {0x1F237, 0x1F237},
};

// Variation selector 16, zero width joiner, combining enclosing keycap and cancel tag.
constexpr uint32_t selector16 = 0xFE0F;
constexpr uint32_t joiner = 0x200D;
constexpr uint32_t keycap = 0x20E3;
constexpr uint32_t cancel_tag = 0xE007F;

template <size_t N>
bool in_set(const range (&set)[N], uint32_t c) {
    for (const range& r : set)
        if (c >= r.first && c <= r.last) return true;
    return false;
}

// The five skin tone modifiers.
bool is_modifier(uint32_t c) { return c >= 0x1F3FB && c <= 0x1F3FF; }
bool is_regional(uint32_t c) { return c >= 0x1F1E6 && c <= 0x1F1FF; }
bool is_tag(uint32_t c) { return c >= 0xE0020 && c <= 0xE007E; }

// The code point at offset `at`, or 0 past the end; *used gets its bytes.
uint32_t peek(const char* bytes, size_t length, size_t at, int* used) {
    // 0 marks the end of input; it is also what a real U+0000 decodes to, and no test below
    // matches 0.
    uint32_t c = 0;
    *used = at < length ? utf8_decode(bytes + at, length - at, &c) : 0;
    return *used ? c : 0;
}

}  // namespace

// Example: C3 A9 gives (0x03 << 6) | 0x29 = 0xE9 and returns 2.
int utf8_decode(const char* bytes, size_t length, uint32_t* code_point) {
    if (length == 0) return 0;
    const auto* s = reinterpret_cast<const unsigned char*>(bytes);
    int count;
    uint32_t c;
    if (s[0] < 0x80) {
        *code_point = s[0];
        return 1;
    } else if ((s[0] & 0xE0) == 0xC0) {
        count = 2;
        c = s[0] & 0x1F;
    } else if ((s[0] & 0xF0) == 0xE0) {
        count = 3;
        c = s[0] & 0x0F;
    } else if ((s[0] & 0xF8) == 0xF0) {
        count = 4;
        c = s[0] & 0x07;
    } else {
        *code_point = 0xFFFD;
        return 1;
    }
    // A cut form consumes only its first byte, so scanning resumes at the next byte.
    if (length < size_t(count)) {
        *code_point = 0xFFFD;
        return 1;
    }
    for (int i = 1; i < count; ++i) {
        if ((s[i] & 0xC0) != 0x80) {
            *code_point = 0xFFFD;
            return 1;
        }
        c = (c << 6) | (s[i] & 0x3F);
    }
    *code_point = c;
    return count;
}

size_t emoji_sequence_len(const char* bytes, size_t length) {
    int used;
    const uint32_t c = peek(bytes, length, 0, &used);
    if (!used) return 0;
    size_t at = size_t(used);
    int n;
    // A digit, '#' or '*' counts only as a keycap: an optional U+FE0F, then U+20E3 required. "1"
    // FE0F 20E3 measures 1 + 3 + 3 = 7 bytes.
    if (c == '#' || c == '*' || (c >= '0' && c <= '9')) {
        if (peek(bytes, length, at, &n) == selector16) at += size_t(n);
        if (peek(bytes, length, at, &n) != keycap) return 0;
        return at + size_t(n);
    }
    // One or two regional indicators; a lone one is still a 4-byte element.
    if (is_regional(c)) {
        if (is_regional(peek(bytes, length, at, &n))) at += size_t(n);
        return at;
    }
    if (!in_set(presentation_set, c) && !is_modifier(c)) {
        if (!in_set(text_style_set, c) || peek(bytes, length, at, &n) != selector16) return 0;
        at += size_t(n);
        if (is_modifier(peek(bytes, length, at, &n))) at += size_t(n);
        return at;
    }
    if (peek(bytes, length, at, &n) == selector16) at += size_t(n);
    // A modifier that starts the element takes no second modifier.
    if (!is_modifier(c) && is_modifier(peek(bytes, length, at, &n))) at += size_t(n);
    // Tags are kept only when the run ends in a cancel tag; otherwise the element ends before
    // them.
    size_t tags = at;
    while (is_tag(peek(bytes, length, tags, &n))) tags += size_t(n);
    if (tags > at && peek(bytes, length, tags, &n) == cancel_tag) at = tags + size_t(n);
    return at;
}

bool emoji_find_next(const char* text, size_t length, size_t from, size_t* start, size_t* sequence_length) {
    size_t at = from;
    while (at < length) {
        size_t len = emoji_sequence_len(text + at, length - at);
        if (len) {
            int n;
            for (;;) {
                // A joiner extends the sequence only when another element follows it; a trailing
                // joiner is left out.
                if (peek(text, length, at + len, &n) != joiner) break;
                const size_t next = emoji_sequence_len(text + at + len + size_t(n), length - at - len - size_t(n));
                if (!next) break;
                len += size_t(n) + next;
            }
            *start = at;
            *sequence_length = len;
            return true;
        }
        uint32_t ignored;
        // No element starts here, so skip one code point, or one byte of invalid input.
        at += size_t(utf8_decode(text + at, length - at, &ignored));
    }
    return false;
}
