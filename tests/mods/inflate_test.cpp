// The mod manager's DEFLATE decoder: hand-built streams for the rules that
// catch real faults, zlib's own output across levels and strategies, and a
// seeded fuzz against the bit-at-a-time reference and zlib.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "mods/archive/inflate.h"
#include "tests/mods/bytes.h"
#include "tests/support/inflate_reference.h"
#include "tests/support/zlib_raw.h"

namespace {

// Writes DEFLATE bits least significant first; Huffman codes go in most
// significant bit first, as the format packs them.
struct bit_writer {
    // out holds finished bytes; pending collects the bits of the byte being filled, and count,
    // from 0 to 7, is how many it has.
    bytes out;
    uint32_t pending = 0;
    int count = 0;

    // Each bit of value, lowest first, is placed at bit position count of pending, and a full byte
    // moves to out at once.
    void put(uint32_t value, int bits) {
        for (int i = 0; i < bits; ++i) {
            pending |= ((value >> i) & 1u) << count;
            if (++count == 8) flush();
        }
    }
    // A Huffman code goes top bit first: code 110 of length 3 is written as 1, 1, 0.
    void put_code(uint32_t code, int length) {
        for (int i = length - 1; i >= 0; --i) put((code >> i) & 1u, 1);
    }
    // The unfinished byte is padded with zero bits, as DEFLATE requires before stored data and at
    // the end of a stream.
    void flush() {
        if (count == 0) return;
        out.push_back(uint8_t(pending));
        pending = 0;
        count = 0;
    }
    // A stored block's length fields and data start on a byte boundary, hence the flush.
    void put_byte_aligned(const bytes& data) {
        flush();
        out.insert(out.end(), data.begin(), data.end());
    }
};

// Canonical codes for a set of lengths.
std::vector<uint32_t> canonical_codes(const std::vector<int>& lengths) {
    // Counts codes per length, then sets each length's first code to (previous first code +
    // previous count) shifted left one, and hands codes out in symbol order: lengths {2, 1, 3, 3}
    // give 10, 0, 110, 111.
    int count[16] = {};
    for (int l : lengths) ++count[l];
    // Unused symbols take no code space.
    count[0] = 0;
    uint32_t next[16] = {};
    uint32_t code = 0;
    for (int l = 1; l < 16; ++l) {
        code = (code + uint32_t(count[l - 1])) << 1;
        next[l] = code;
    }
    std::vector<uint32_t> codes(lengths.size());
    for (size_t s = 0; s < lengths.size(); ++s)
        if (lengths[s] != 0) codes[s] = next[lengths[s]]++;
    return codes;
}

std::vector<int> fixed_literal_lengths() {
    std::vector<int> l(288);
    // The fixed literal/length code: symbols 0-143 use 8 bits, 144-255 use 9, 256-279 use 7 and
    // 280-287 use 8.
    for (int i = 0; i < 288; ++i) l[i] = i < 144 ? 8 : i < 256 ? 9 : i < 280 ? 7 : 8;
    return l;
}

struct code_table {
    std::vector<int> lengths;
    std::vector<uint32_t> codes;
    // lengths is declared before codes, so it is filled before canonical_codes reads it.
    explicit code_table(std::vector<int> l) : lengths(std::move(l)), codes(canonical_codes(lengths)) {}
    void put(bit_writer& w, int symbol) const { w.put_code(codes[symbol], lengths[symbol]); }
};

const code_table& fixed_literals() {
    // Built on first use and then shared by every test.
    static const code_table t(fixed_literal_lengths());
    return t;
}
const code_table& fixed_distances() {
    // The fixed distance code: 32 symbols of 5 bits, including 30 and 31, which no valid stream
    // uses and which one refused case writes.
    static const code_table t(std::vector<int>(32, 5));
    return t;
}

// One code-length item: a symbol 0..18 and the value of its extra bits.
struct length_item {
    int symbol;
    int extra;
};

// A dynamic block header with all 19 code-length lengths listed.
void put_dynamic_header(bit_writer& w, bool final_block, int hlit, int hdist, const std::vector<int>& cl_lengths,
                        const std::vector<length_item>& items) {
    // The permuted order in which DEFLATE lists code-length code lengths.
    static const int order[19] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};
    w.put(final_block ? 1 : 0, 1);
    // Block type 2, dynamic Huffman codes.
    w.put(2, 2);
    w.put(uint32_t(hlit - 257), 5);
    w.put(uint32_t(hdist - 1), 5);
    // HCLEN 15 means 15 + 4 = 19 lengths, so the whole code-length code is always listed.
    w.put(15, 4);
    for (int i = 0; i < 19; ++i) w.put(uint32_t(cl_lengths[order[i]]), 3);
    const code_table cl(cl_lengths);
    for (const length_item& item : items) {
        cl.put(w, item.symbol);
        // Extra bits: 16 repeats the previous length 3 to 6 times, 17 writes 3 to 10 zeros and 18
        // writes 11 to 138 zeros.
        if (item.symbol == 16) w.put(uint32_t(item.extra), 2);
        if (item.symbol == 17) w.put(uint32_t(item.extra), 3);
        if (item.symbol == 18) w.put(uint32_t(item.extra), 7);
    }
}

// Code-length items that spell out the given lengths one by one.
std::vector<length_item> plain_items(const std::vector<int>& lengths) {
    // Every length is written as its own symbol 0 to 15, with no repeat codes.
    std::vector<length_item> items;
    for (int l : lengths) items.push_back({l, 0});
    return items;
}

// A code-length code where every symbol has a 5-bit code (19 of 32: incomplete).
std::vector<int> flat_code_length_code() { return std::vector<int>(19, 5); }

// inflate_raw succeeds only when the stream yields exactly expected bytes, as the overlap test
// shows.
bool decode(const bytes& stream, size_t expected, bytes* out) {
    return inflate_raw(stream.data(), stream.size(), expected, out);
}

// Ours and the reference agree on the result, and on the bytes when it holds.
void expect_matches_reference(const bytes& stream, size_t expected, const char* what) {
    // Bytes are compared only when both decoders succeed; failures must simply agree.
    bytes ours, theirs;
    const bool ok = decode(stream, expected, &ours);
    const bool reference_ok = inflate_reference(stream.data(), stream.size(), expected, &theirs);
    ASSERT_EQ(ok, reference_ok) << what;
    if (ok) {
        ASSERT_EQ(ours, theirs) << what;
    }
}

// Fixed block: literal 'a', then length 10 at distance 1.
bytes overlapping_run_stream() {
    // Final fixed block: a copy of 10 at distance 1 reads bytes it is writing, so 'a' repeats,
    // giving 1 + 10 = 11 bytes.
    bit_writer w;
    w.put(1, 1);
    w.put(1, 2);
    fixed_literals().put(w, 'a');
    fixed_literals().put(w, 264);  // length 10
    fixed_distances().put(w, 0);   // distance 1
    fixed_literals().put(w, 256);
    w.flush();
    return w.out;
}

TEST(InflateHuffman, BuildsCanonicalOrderAndRefusesBadSets) {
    inflate_huffman h;
    // One 2-bit, five 3-bit and two 4-bit codes; symbols are sorted by length and then by symbol,
    // so 5 comes first, then 0 to 4, then 6 and 7.
    const uint8_t lengths[] = {3, 3, 3, 3, 3, 2, 4, 4};
    ASSERT_TRUE(inflate_build_huffman(lengths, 8, &h));
    EXPECT_EQ(h.count[2], 1);
    EXPECT_EQ(h.count[3], 5);
    EXPECT_EQ(h.count[4], 2);
    const uint16_t order[] = {5, 0, 1, 2, 3, 4, 6, 7};
    for (int i = 0; i < 8; ++i) EXPECT_EQ(h.symbol[i], order[i]) << i;

    // {1, 0, 2} fills half plus a quarter of the code space, incomplete but accepted; {1, 1, 1}
    // needs one and a half spaces, no lengths leave no code, and 16 is above DEFLATE's longest
    // length of 15.
    const uint8_t incomplete[] = {1, 0, 2};
    EXPECT_TRUE(inflate_build_huffman(incomplete, 3, &h));
    const uint8_t oversubscribed[] = {1, 1, 1};
    EXPECT_FALSE(inflate_build_huffman(oversubscribed, 3, &h));
    const uint8_t all_zero[] = {0, 0, 0, 0};
    EXPECT_FALSE(inflate_build_huffman(all_zero, 4, &h));
    const uint8_t too_long[] = {1, 16};
    EXPECT_FALSE(inflate_build_huffman(too_long, 2, &h));
}

TEST(Inflate, OverlappingCopyRepeatsAndTheSizeMustBeExact) {
    const bytes stream = overlapping_run_stream();
    bytes out;
    ASSERT_TRUE(decode(stream, 11, &out));
    EXPECT_EQ(out, bytes(11, 'a'));
    EXPECT_FALSE(decode(stream, 10, &out)) << "one byte more than expected";
    EXPECT_FALSE(decode(stream, 12, &out)) << "one byte short";
}

// A stream may claim far more than it can hold: the decoder reserves no more
// than DEFLATE's largest ratio (1,032 output bytes per input byte) allows, so
// a small archive cannot make it take the whole claimed size before failing.
TEST(Inflate, ClaimedSizeBeyondTheStreamReservesOnlyWhatItCouldHold) {
    // 500 literals below 144 take 8 bits each: 3 header bits + 4000 + a 7-bit end code is 4010
    // bits, 502 bytes.
    bit_writer w;
    w.put(1, 1);
    w.put(1, 2);
    for (int i = 0; i < 500; ++i) fixed_literals().put(w, 'a' + i % 26);
    fixed_literals().put(w, 256);
    w.flush();
    ASSERT_LT(w.out.size(), 600u);
    // Claims 255 MiB; the most allowed capacity is 1032 x 502 = 518,064 bytes.
    const size_t claimed = size_t(255) << 20;
    const size_t most = 1032 * w.out.size();
    bytes out;
    EXPECT_FALSE(decode(w.out, claimed, &out)) << "the final block ends 255 MiB short";
    EXPECT_LE(out.capacity(), most);
    // Cut mid-stream: the input runs out first.
    bytes cut(w.out.begin(), w.out.begin() + 300);
    EXPECT_FALSE(decode(cut, claimed, &out));
    EXPECT_LE(out.capacity(), most);
    // Claiming exactly what is there still decodes, reserved to the claim.
    bytes fresh;
    ASSERT_TRUE(decode(w.out, 500, &fresh));
    // Literal 25 is 'a' + 25, 'z'.
    EXPECT_EQ(fresh[25], 'z');
    EXPECT_LE(fresh.capacity(), 500u) << "the claim, when it is the smaller";
}

TEST(Inflate, StoredBlocksNeedTheLengthComplement) {
    // The correct complement of 3, the same with one bit flipped, and the plain length; only the
    // first passes.
    for (uint16_t complement : {uint16_t(~3u), uint16_t(~3u ^ 1u), uint16_t(3)}) {
        bit_writer w;
        w.put(1, 1);
        w.put(0, 2);
        // LEN 3 and its complement, both little-endian, then three data bytes.
        w.put_byte_aligned({3, 0, uint8_t(complement), uint8_t(complement >> 8), 'x', 'y', 'z'});
        bytes out;
        EXPECT_EQ(decode(w.out, 3, &out), complement == uint16_t(~3u)) << complement;
        if (complement == uint16_t(~3u)) {
            EXPECT_EQ(out, (bytes{'x', 'y', 'z'}));
        }
    }
}

TEST(Inflate, DistanceMayReachExactlyTheBytesWritten) {
    // Fixed distance symbols 1 and 2 mean distances 2 and 3; after two bytes, 2 reaches back to
    // the first byte and 3 would reach before the start.
    for (int distance_symbol : {1, 2}) {  // distances 2 and 3 after two literals
        bit_writer w;
        w.put(1, 1);
        w.put(1, 2);
        fixed_literals().put(w, 'a');
        fixed_literals().put(w, 'b');
        fixed_literals().put(w, 257);  // length 3
        fixed_distances().put(w, distance_symbol);
        fixed_literals().put(w, 256);
        w.flush();
        bytes out;
        // Only distance 2 works: "ab" then three copied bytes give "ababa", 5 bytes.
        EXPECT_EQ(decode(w.out, 5, &out), distance_symbol == 1) << distance_symbol;
        expect_matches_reference(w.out, 5, "distance");
    }
}

TEST(Inflate, DistancesReachBackThirtyTwoKibibytes) {
    std::mt19937 random(7);
    // Distance 32768 after 32768 bytes, and after one byte fewer.
    for (uint16_t stored : {uint16_t(32768), uint16_t(32767)}) {
        bytes block(stored);
        for (uint8_t& b : block) b = uint8_t(random());
        bit_writer w;
        w.put(0, 1);
        w.put(0, 2);
        w.put_byte_aligned({uint8_t(stored), uint8_t(stored >> 8), uint8_t(~stored), uint8_t(~stored >> 8)});
        w.put_byte_aligned(block);
        w.put(1, 1);
        w.put(1, 2);
        fixed_literals().put(w, 285);  // length 258
        fixed_distances().put(w, 29);  // 24577 + 13 extra bits
        // 32768 - 24577 = 8191, the largest 13-bit value, so the distance is exactly 32768.
        w.put(32768 - 24577, 13);
        fixed_literals().put(w, 256);
        w.flush();
        bytes out;
        if (stored == 32767) {
            // After 32767 bytes, distance 32768 reaches one byte before the start and is refused.
            EXPECT_FALSE(decode(w.out, stored + 258u, &out));
            continue;
        }
        ASSERT_TRUE(decode(w.out, stored + 258u, &out));
        // The distance equals the bytes written, so the copy starts at output byte 0; 258 is
        // shorter than the distance, so it copies the block's first 258 bytes with no overlap.
        EXPECT_TRUE(std::equal(block.begin(), block.begin() + 258, out.begin() + 32768));
    }
}

TEST(Inflate, MalformedBlocksAreRefused) {
    struct refused_case {
        const char* name;
        bytes stream;
        size_t expected;
    };
    std::vector<refused_case> cases;
    {
        // Block type 3 is reserved.
        bit_writer w;  // block type 3
        w.put(1, 1);
        w.put(3, 2);
        w.put(0, 16);
        cases.push_back({"block type 3", w.out, 0});
    }
    {
        bit_writer w;  // a non-final block and then nothing
        w.put(0, 1);
        w.put(1, 2);
        fixed_literals().put(w, 'a');
        fixed_literals().put(w, 256);
        w.flush();
        // The non-final block ends, the decoder reads for another block header and the input runs
        // out.
        cases.push_back({"no final block", w.out, 1});
    }
    {
        bit_writer w;  // the first code-length symbol repeats nothing
        // Code 16 repeats the previous length, and here there is none yet.
        put_dynamic_header(w, true, 257, 1, flat_code_length_code(), {{16, 0}});
        // 32 zero bits give the decoder input to read past the header.
        w.put(0, 32);
        cases.push_back({"repeat before any length", w.out, 0});
    }
    {
        // 257 literal lengths with 1-bit codes for 'x' and end, plus one distance length of 0; the
        // block is refused though it never uses a distance.
        std::vector<int> lit(257, 0);  // literal 'x' and end, no distance code
        lit['x'] = 1;
        lit[256] = 1;
        bit_writer w;
        std::vector<int> all = lit;
        all.push_back(0);
        put_dynamic_header(w, true, 257, 1, flat_code_length_code(), plain_items(all));
        code_table t(lit);
        t.put(w, 'x');
        t.put(w, 256);
        w.flush();
        cases.push_back({"all-zero distance lengths", w.out, 1});
    }
    {
        // Three 1-bit code-length codes need one and a half code spaces.
        std::vector<int> cl(19, 0);  // three 1-bit codes
        cl[0] = cl[1] = cl[2] = 1;
        bit_writer w;
        put_dynamic_header(w, true, 257, 1, cl, {});
        w.put(0, 32);
        cases.push_back({"over-subscribed code-length code", w.out, 0});
    }
    {
        // Three literals and end with 1-bit codes, plus a 1-bit distance code.
        std::vector<int> lit(257, 0);  // over-subscribed literal code
        lit['x'] = lit['y'] = lit['z'] = 1;
        lit[256] = 1;
        std::vector<int> all = lit;
        all.push_back(1);
        bit_writer w;
        put_dynamic_header(w, true, 257, 1, flat_code_length_code(), plain_items(all));
        w.put(0, 32);
        cases.push_back({"over-subscribed literal code", w.out, 0});
    }
    {
        bit_writer w;  // a run of zeros past HLIT + HDIST
        // Two zero runs of 138 already make 276 lengths, past the 258 that HLIT 257 and HDIST 1
        // allow.
        put_dynamic_header(w, true, 257, 1, flat_code_length_code(), {{18, 127}, {18, 127}, {18, 0}});
        w.put(0, 32);
        cases.push_back({"run past the lengths", w.out, 0});
    }
    {
        bit_writer w;  // literal/length symbol 286
        w.put(1, 1);
        w.put(1, 2);
        // The fixed code gives 286 a code, but 286 is no valid literal/length symbol.
        fixed_literals().put(w, 286);
        w.put(0, 16);
        cases.push_back({"length symbol 286", w.out, 3});
    }
    {
        bit_writer w;  // distance symbol 30
        w.put(1, 1);
        w.put(1, 2);
        fixed_literals().put(w, 'a');
        fixed_literals().put(w, 257);
        // Distance symbol 30 has a fixed code but no distance.
        fixed_distances().put(w, 30);
        fixed_literals().put(w, 256);
        w.flush();
        cases.push_back({"distance symbol 30", w.out, 4});
    }
    {
        bit_writer w;  // stored block longer than the input
        w.put(1, 1);
        w.put(0, 2);
        // LEN 10 with its correct complement, but only 2 data bytes follow.
        w.put_byte_aligned({10, 0, 0xF5, 0xFF, 'a', 'b'});
        cases.push_back({"stored block past the input", w.out, 10});
    }
    // Empty input holds not even a block header.
    cases.push_back({"empty input", {}, 0});
    for (const refused_case& c : cases) {
        bytes out;
        EXPECT_FALSE(decode(c.stream, c.expected, &out)) << c.name;
        expect_matches_reference(c.stream, c.expected, c.name);
    }
}

// Every code-length symbol, 0 to 18, in one header whose code-length code
// uses all 19 codes; incomplete literal and distance codes are accepted.
TEST(Inflate, AllNineteenCodeLengthCodesAndIncompleteCodes) {
    // 13 codes of 4 bits and 6 of 5 bits fill 13/16 + 6/32 of the space, exactly all of it, so
    // every symbol 0 to 18 gets a code.
    std::vector<int> cl(19, 4);
    for (int s : {13, 14, 15, 16, 17, 18}) cl[s] = 5;  // 13 x 4 bits + 6 x 5 bits: complete
    std::vector<length_item> items;
    std::vector<int> lit(257, 0);
    for (int s = 0; s < 15; ++s) {
        // Symbol s gets length s + 1, so symbols 0 to 14 cover lengths 1 to 15.
        lit[s] = s + 1;
        items.push_back({s + 1, 0});
    }
    // The zeros cover 15, then 3 from code 16, 3 from 17, 138 and 96 from 18, ending at symbol
    // 255.
    items.push_back({0, 0});     // symbol 15
    items.push_back({16, 0});    // 16-18 repeat that zero
    items.push_back({17, 0});    // 19-21
    items.push_back({18, 127});  // 22-159
    items.push_back({18, 85});   // 160-255
    lit[256] = 15;
    items.push_back({15, 0});
    // One 1-bit distance code fills half of the distance code space.
    items.push_back({1, 0});  // the one distance code
    bit_writer w;
    put_dynamic_header(w, true, 257, 1, cl, items);
    code_table t(lit);
    // Symbol 0 uses the 1-bit code and 14 the 15-bit code, so both ends of the length range are
    // decoded.
    t.put(w, 0);
    t.put(w, 14);
    t.put(w, 7);
    t.put(w, 256);
    w.flush();
    bytes out;
    ASSERT_TRUE(decode(w.out, 3, &out));
    EXPECT_EQ(out, (bytes{0, 14, 7}));
    expect_matches_reference(w.out, 3, "all code-length codes");
}

// HLIT 288 and HDIST 32 are accepted; their extra symbols fail when used.
TEST(Inflate, ExtraSymbolsFailOnlyWhenDecoded) {
    for (bool use_287 : {false, true}) {
        // HLIT 288 and HDIST 32: 'q', end and 287 each get 2 bits, and only distance 31 has a
        // code.
        std::vector<int> lit(288, 0);
        lit['q'] = 2;
        lit[256] = 2;
        lit[287] = 2;
        std::vector<int> dist(32, 0);
        dist[31] = 1;
        std::vector<int> all = lit;
        all.insert(all.end(), dist.begin(), dist.end());
        bit_writer w;
        put_dynamic_header(w, true, 288, 32, flat_code_length_code(), plain_items(all));
        code_table t(lit);
        t.put(w, 'q');
        if (use_287) t.put(w, 287);
        t.put(w, 256);
        w.flush();
        bytes out;
        // The stream decodes only while 287 stays unused.
        EXPECT_EQ(decode(w.out, 1, &out), !use_287);
        expect_matches_reference(w.out, 1, use_287 ? "287 used" : "287 unused");
    }
}

TEST(Inflate, EveryTruncationIsRefused) {
    std::string text;
    // Level 0 gives stored blocks and level 6 compressed ones; every strict prefix, the empty one
    // included, must be refused.
    for (int i = 0; i < 200; ++i) text += "mod package " + std::to_string(i * 7 % 13) + " ";
    const auto* data = reinterpret_cast<const uint8_t*>(text.data());
    for (int level : {0, 6}) {
        const bytes stream = zlib_deflate_raw(data, text.size(), level, Z_DEFAULT_STRATEGY);
        for (size_t cut = 0; cut < stream.size(); ++cut) {
            bytes out;
            const bytes prefix(stream.begin(), stream.begin() + ptrdiff_t(cut));
            ASSERT_FALSE(decode(prefix, text.size(), &out)) << "level " << level << " cut " << cut;
        }
    }
}

enum class corpus_kind { text, random, runs };

// Text from the word list, random bytes, or runs of 1 to 300 bytes of a value from 0 to 3, cut to
// exactly size; the same seed always gives the same bytes.
bytes make_corpus(corpus_kind kind, size_t size, uint32_t seed) {
    static const char* const words[] = {"sprite ", "palette ", "tile ", "layer ", "scroll ", "mode ",
                                        "window ", "mosaic ", "\n", "0x7E2000 ", "feature "};
    std::mt19937 random(seed);
    bytes out;
    out.reserve(size);
    while (out.size() < size) {
        if (kind == corpus_kind::text) {
            const char* w = words[random() % 11];
            while (*w && out.size() < size) out.push_back(uint8_t(*w++));
        } else if (kind == corpus_kind::random) {
            out.push_back(uint8_t(random()));
        } else {
            const uint8_t value = uint8_t(random() % 4);
            const size_t run = 1 + random() % 300;
            for (size_t i = 0; i < run && out.size() < size; ++i) out.push_back(value);
        }
    }
    return out;
}

TEST(Inflate, DecodesWhatZlibDeflates) {
    const int strategies[] = {Z_DEFAULT_STRATEGY, Z_FILTERED, Z_HUFFMAN_ONLY, Z_RLE, Z_FIXED};
    // 65537 bytes need two stored blocks at level 0, since one holds at most 65535, and 200000
    // bytes reach past the 32 KiB window.
    const size_t sizes[] = {0, 1, 2, 3, 257, 4095, 65537, 200000};
    // The seed grows per corpus, so each kind and size gets different data, the same on every run.
    uint32_t seed = 1;
    for (corpus_kind kind : {corpus_kind::text, corpus_kind::random, corpus_kind::runs}) {
        for (size_t size : sizes) {
            const bytes data = make_corpus(kind, size, seed++);
            for (int level = 0; level <= 9; ++level) {
                for (int strategy : strategies) {
                    const bytes stream = zlib_deflate_raw(data.data(), data.size(), level, strategy);
                    bytes out;
                    ASSERT_TRUE(decode(stream, data.size(), &out))
                        << "kind " << int(kind) << " size " << size << " level " << level << " strategy " << strategy;
                    ASSERT_EQ(out, data);
                }
            }
        }
    }
}

TEST(Inflate, DecodesFourMebibytesFromZlib) {
    for (corpus_kind kind : {corpus_kind::text, corpus_kind::random, corpus_kind::runs}) {
        const bytes data = make_corpus(kind, 4u << 20, 99);
        for (int level : {1, 6}) {
            const bytes stream = zlib_deflate_raw(data.data(), data.size(), level, Z_DEFAULT_STRATEGY);
            bytes out;
            ASSERT_TRUE(decode(stream, data.size(), &out)) << int(kind) << " level " << level;
            ASSERT_EQ(out, data);
        }
    }
}

int fuzz_iterations() {
    const char* text = std::getenv("MOSSEL_INFLATE_FUZZ_ITERATIONS");
    // A positive value in the environment sets the count; anything else gives 10000.
    return text != nullptr && std::atoi(text) > 0 ? std::atoi(text) : 10000;
}

// Damaged and random streams: ours equals the reference exactly, and equals
// zlib wherever zlib succeeds (zlib refuses some streams the rules accept:
// incomplete codes, HLIT above 286, HDIST above 30).
TEST(Inflate, FuzzMatchesReferenceAndZlib) {
    const int strategies[] = {Z_DEFAULT_STRATEGY, Z_FILTERED, Z_HUFFMAN_ONLY, Z_RLE, Z_FIXED};
    std::mt19937 random(20261214);
    const int iterations = fuzz_iterations();
    int zlib_successes = 0;
    for (int i = 0; i < iterations; ++i) {
        bytes stream;
        size_t expected;
        // Mode 3 builds random bytes; from zlib output, mode 0 flips bits, mode 1 cuts the stream
        // and mode 2 misstates the expected size by one either way.
        const int mode = int(random() % 4);
        if (mode == 3) {
            stream.resize(1 + random() % 200);
            for (uint8_t& b : stream) b = uint8_t(random());
            // Half of them start a dynamic block: random code-length headers.
            if (random() % 2 != 0) stream[0] = uint8_t((stream[0] & ~6u) | 4u);
            expected = random() % 400;
        } else {
            const bytes data = make_corpus(corpus_kind(random() % 3), random() % 3000, random());
            stream = zlib_deflate_raw(data.data(), data.size(), int(random() % 10), strategies[random() % 5]);
            expected = data.size();
            // Streams under 2 bytes always get bit flips instead of a cut or a size change.
            if (mode == 0 || stream.size() < 2) {
                for (int flips = 1 + int(random() % 4); flips > 0; --flips) {
                    const size_t bit = random() % (stream.size() * 8);
                    stream[bit / 8] ^= uint8_t(1u << (bit % 8));
                }
            } else if (mode == 1) {
                stream.resize(random() % stream.size());
            } else {
                // With empty data, subtracting one wraps the unsigned size to a huge value, which
                // the next line turns into 0.
                expected = expected + (random() % 3) - 1;
                if (expected > data.size() + 1) expected = 0;
            }
        }
        bytes ours, reference, theirs;
        const bool ok = decode(stream, expected, &ours);
        const bool reference_ok = inflate_reference(stream.data(), stream.size(), expected, &reference);
        ASSERT_EQ(ok, reference_ok) << "iteration " << i;
        if (ok) {
            ASSERT_EQ(ours, reference) << "iteration " << i;
        }
        // zlib accepts fewer streams than the rules do; wherever it succeeds, ours must succeed
        // with the same bytes.
        if (zlib_inflate_raw(stream.data(), stream.size(), expected, &theirs)) {
            ++zlib_successes;
            ASSERT_TRUE(ok) << "iteration " << i << ": zlib decodes it";
            ASSERT_EQ(ours, theirs) << "iteration " << i;
        }
    }
    // More than a tenth of streams decoding in zlib shows the damage leaves enough valid input for
    // the comparison to mean something.
    EXPECT_GT(zlib_successes, iterations / 10);
}

// Random literal and distance codes (long, short, incomplete) over random
// payload bits: the lookup tables and the canonical walk must decode the same
// symbols, so output and result equal the reference's, failures included
// (one dynamic block: both stop at the same symbol).
TEST(Inflate, RandomCodesDecodeLikeTheReference) {
    std::mt19937 random(4242);
    const int iterations = fuzz_iterations() / 5;
    int successes = 0;
    for (int i = 0; i < iterations; ++i) {
        // HLIT 257 to 288 and HDIST 1 to 32, covering symbols no valid stream uses.
        const int hlit = 257 + int(random() % 32);
        const int hdist = 1 + int(random() % 32);
        std::vector<int> all(size_t(hlit + hdist), 0);
        // About a third of the lengths are random from 1 to 15; half the time the end code gets a
        // length of 1 to 4, which makes ending more likely.
        for (int& l : all)
            if (random() % 3 == 0) l = 1 + int(random() % 15);
        if (random() % 2 != 0) all[256] = 1 + int(random() % 4);
        // Lengthen codes until neither set is over-subscribed.
        for (int part = 0; part < 2; ++part) {
            const int from = part == 0 ? 0 : hlit, to = part == 0 ? hlit : hlit + hdist;
            for (;;) {
                // Space counts in units of 2^-15: a length l takes 2^(15 - l), and above 2^15 the
                // code is over-subscribed; lengthening one code halves its share, and the loop
                // repeats until the set fits.
                long space = 0;
                for (int s = from; s < to; ++s)
                    if (all[s] != 0) space += 1L << (15 - all[s]);
                if (space <= (1L << 15)) break;
                int& l = all[size_t(from) + random() % size_t(to - from)];
                if (l != 0 && l < 15) ++l;
            }
        }
        bit_writer w;
        put_dynamic_header(w, true, hlit, hdist, flat_code_length_code(), plain_items(all));
        // Up to 400 random payload bytes follow the header.
        for (int n = int(random() % 400); n > 0; --n) w.put(random() & 0xFF, 8);
        w.flush();
        const size_t expected = random() % 300;
        bytes ours, theirs;
        const bool ok = decode(w.out, expected, &ours);
        const bool reference_ok = inflate_reference(w.out.data(), w.out.size(), expected, &theirs);
        ASSERT_EQ(ok, reference_ok) << "iteration " << i;
        // Output is compared even on failure: both decoders must have written the same bytes up to
        // the symbol where they stop.
        ASSERT_EQ(ours, theirs) << "iteration " << i;
        successes += ok;
    }
    // At least one random block must decode, or only failure paths were compared.
    EXPECT_GT(successes, 0);
}

}  // namespace
