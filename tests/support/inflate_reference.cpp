// Bit-at-a-time raw DEFLATE: slow and plain, so it can be trusted.
#include "tests/support/inflate_reference.h"

namespace {

struct huffman {
    // Codes per bit length; index 0 counts the symbols that have no code.
    int count[16];
    // Symbols with codes, ordered by length and then by value, the order canonical codes are given
    // in.
    int symbol[288];
};

struct state {
    const uint8_t* input;
    size_t size;
    size_t position;
    // The unread bits of the current byte, next bit lowest; bit_count says how many remain.
    int bit_buffer;
    int bit_count;
    std::vector<uint8_t>* out;
    // No block may write past this many bytes, so bad input cannot grow the output without bound.
    size_t expected;
};

// One bit, or -1 past the input's end.
int bit(state& s) {
    if (s.bit_count == 0) {
        if (s.position == s.size) return -1;
        s.bit_buffer = s.input[s.position++];
        s.bit_count = 8;
    }
    const int b = s.bit_buffer & 1;
    s.bit_buffer >>= 1;
    --s.bit_count;
    return b;
}

// Builds *value first bit lowest, the order of header fields and extra bits; false when input runs
// out.
bool bits(state& s, int count, int* value) {
    *value = 0;
    for (int i = 0; i < count; ++i) {
        const int b = bit(s);
        if (b < 0) return false;
        *value |= b << i;
    }
    return true;
}

bool build(const int* lengths, int n, huffman* h) {
    for (int& c : h->count) c = 0;
    for (int& c : h->symbol) c = 0;
    for (int i = 0; i < n; ++i) {
        if (lengths[i] > 15) return false;
        ++h->count[lengths[i]];
    }
    // A table with no codes is refused; an incomplete one with some codes is allowed.
    if (h->count[0] == n) return false;
    // left counts the codes still free: each length doubles it and spends count[len], so three
    // codes of length 1 go below zero.
    int left = 1;
    for (int len = 1; len <= 15; ++len) {
        left = left * 2 - h->count[len];
        if (left < 0) return false;
    }
    int offset[17] = {};
    // offset[len] is where that length's symbols begin; visiting symbols in order keeps each
    // length in value order.
    for (int len = 1; len < 16; ++len) offset[len + 1] = offset[len] + h->count[len];
    for (int i = 0; i < n; ++i)
        if (lengths[i] != 0) h->symbol[offset[lengths[i]]++] = i;
    return true;
}

// Reads bits one at a time while tracking the first code of each length and how many symbols have
// shorter codes. With lengths 2,1,3,3, symbol is {1,0,2,3}: bits 1 then 0 miss at length 1, then
// at length 2 code 2 equals first 2, so at is 1 and symbol 0 is returned.
int decode(state& s, const huffman& h, int symbols) {
    int code = 0, first = 0, index = 0;
    for (int len = 1; len <= 15; ++len) {
        const int b = bit(s);
        if (b < 0) return -1;
        code |= b;
        const int count = h.count[len];
        if (code - first < count) {
            const int at = index + code - first;
            return at < symbols ? h.symbol[at] : -1;
        }
        index += count;
        first = (first + count) * 2;
        code *= 2;
    }
    // Fifteen bits with no match belong to no code of an incomplete table.
    return -1;
}

int used(const int* lengths, int n) {
    int k = 0;
    for (int i = 0; i < n; ++i) k += lengths[i] != 0;
    return k;
}

// Runs until symbol 256. The tables hold the format's base values and extra-bit counts: symbol 265
// is index 8, base 11 with one extra bit, so a length of 11 or 12.
bool codes(state& s, const huffman& lit, int lit_used, const huffman& dist, int dist_used) {
    static const int lbase[29] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                  31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
    static const int lext[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
    static const int dbase[30] = {1,   2,   3,   4,   5,   7,    9,    13,   17,   25,   33,   49,   65,    97,    129,
                                  193, 257, 385, 513, 769, 1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
    static const int dext[30] = {0, 0, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};
    for (;;) {
        int symbol = decode(s, lit, lit_used);
        if (symbol < 0) return false;
        if (symbol < 256) {
            if (s.out->size() >= s.expected) return false;
            s.out->push_back(uint8_t(symbol));
        } else if (symbol == 256) {
            return true;
        } else {
            symbol -= 257;
            // 286 and 287 can come from the fixed code but mean no length.
            if (symbol >= 29) return false;
            int extra;
            if (!bits(s, lext[symbol], &extra)) return false;
            const size_t length = size_t(lbase[symbol] + extra);
            const int d = decode(s, dist, dist_used);
            if (d < 0 || d > 29) return false;
            if (!bits(s, dext[d], &extra)) return false;
            const size_t distance = size_t(dbase[d] + extra);
            // A distance may not reach before the output's start, and the copy must fit under the
            // cap.
            if (distance > s.out->size() || s.out->size() + length > s.expected) return false;
            // Byte-by-byte copying lets a copy overlap itself: distance 1, length 4 after 'a'
            // writes 'aaaa'.
            for (size_t i = 0; i < length; ++i) s.out->push_back((*s.out)[s.out->size() - distance]);
        }
    }
}

bool stored(state& s) {
    // Clearing the buffer drops the rest of the current byte, so the lengths are read from whole
    // bytes.
    s.bit_buffer = 0;
    s.bit_count = 0;
    int len, nlen;
    if (!bits(s, 16, &len) || !bits(s, 16, &nlen)) return false;
    // nlen must be the ones' complement of len.
    if (((len + nlen) & 0xFFFF) != 0xFFFF) return false;
    if (s.out->size() + size_t(len) > s.expected) return false;
    for (int i = 0; i < len; ++i) {
        int byte;
        if (!bits(s, 8, &byte)) return false;
        s.out->push_back(uint8_t(byte));
    }
    return true;
}

bool fixed(state& s) {
    int lengths[288];
    for (int i = 0; i < 288; ++i) lengths[i] = i < 144 ? 8 : i < 256 ? 9 : i < 280 ? 7 : 8;
    int dl[32];
    // All 32 distance codes get 5 bits, though codes refuses 30 and 31.
    for (int& d : dl) d = 5;
    huffman lit, dist;
    if (!build(lengths, 288, &lit) || !build(dl, 32, &dist)) return false;
    return codes(s, lit, 288, dist, 32);
}

bool dynamic(state& s) {
    // The order in which the code-length code's lengths are sent; unsent ones stay 0.
    static const int order[19] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};
    int hlit, hdist, hclen;
    if (!bits(s, 5, &hlit) || !bits(s, 5, &hdist) || !bits(s, 4, &hclen)) return false;
    hlit += 257;
    hdist += 1;
    hclen += 4;
    // Sized for the most the header allows: 288 literal and 32 distance lengths.
    int lengths[320] = {};
    for (int i = 0; i < hclen; ++i)
        if (!bits(s, 3, &lengths[order[i]])) return false;
    huffman cl;
    if (!build(lengths, 19, &cl)) return false;
    const int cl_used = used(lengths, 19);
    // lengths is reused once cl is built; since hlit + hdist is at least 258, all of its first 19
    // entries get rewritten.
    int index = 0;
    while (index < hlit + hdist) {
        const int symbol = decode(s, cl, cl_used);
        if (symbol < 0) return false;
        if (symbol < 16) {
            lengths[index++] = symbol;
            continue;
        }
        int value = 0, repeat;
        // A run may cross from literal into distance lengths, since both sit in one array.
        if (symbol == 16) {
            if (index == 0) return false;
            value = lengths[index - 1];
            if (!bits(s, 2, &repeat)) return false;
            repeat += 3;
        } else if (symbol == 17) {
            if (!bits(s, 3, &repeat)) return false;
            repeat += 3;
        } else if (symbol == 18) {
            if (!bits(s, 7, &repeat)) return false;
            repeat += 11;
        } else {
            return false;
        }
        if (index + repeat > hlit + hdist) return false;
        while (repeat-- > 0) lengths[index++] = value;
    }
    huffman lit, dist;
    if (!build(lengths, hlit, &lit) || !build(lengths + hlit, hdist, &dist)) return false;
    return codes(s, lit, used(lengths, hlit), dist, used(lengths + hlit, hdist));
}

}  // namespace

bool inflate_reference(const uint8_t* input, size_t input_size, size_t expected_size, std::vector<uint8_t>* out) {
    out->clear();
    out->reserve(expected_size);
    state s{input, input_size, 0, 0, 0, out, expected_size};
    for (;;) {
        int final_bit, type;
        // Type 3 leaves ok false; on failure out keeps whatever was written.
        if (!bits(s, 1, &final_bit) || !bits(s, 2, &type)) return false;
        bool ok = false;
        if (type == 0) ok = stored(s);
        else if (type == 1) ok = fixed(s);
        else if (type == 2) ok = dynamic(s);
        if (!ok) return false;
        // Input after the final block is ignored; only the total length decides.
        if (final_bit) return out->size() == expected_size;
    }
}
