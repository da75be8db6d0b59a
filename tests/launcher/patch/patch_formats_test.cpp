/*
 * Checks patch_apply on BPS, IPS and IPS32 data, always through one wrapper that also checks a
 * failed call leaves its output empty. BPS patches come from bps_builder, IPS ones from the
 * big-endian record helpers below. Tables cover each accepted form and each rejection rule, and
 * huge declared target sizes must be refused before anything is allocated. A seeded fuzz loop
 * mutates three sound patches and checks every successful result against patch_size_limit.
 */
#include "launcher/core/patch/patch_formats.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "tests/launcher/patch/bps_builder.h"
#include "tests/launcher/string_bytes.h"

namespace {

bool apply(const std::string& source, const std::string& patch, std::string* out) {
    // Starts non-empty, so a failure that leaves the vector untouched is caught by the check
    // below.
    std::vector<uint8_t> result{1, 2, 3};
    bool ok = patch_apply(bytes_of(source), source.size(), bytes_of(patch), patch.size(), &result);
    if (!ok) {
        EXPECT_TRUE(result.empty()) << "a failed patch returns nothing";
    }
    out->assign(result.begin(), result.end());
    return ok;
}

// Most significant byte first in width bytes; for example, be(0x0102, 3) gives 0x00 0x01 0x02.
std::string be(uint64_t value, int width) {
    std::string out;
    for (int i = width - 1; i >= 0; i--) out += char(value >> (8 * i));
    return out;
}

// One IPS record: the offset in width bytes, a two-byte size, then the data; a width of 4 gives
// the IPS32 form.
std::string ips_record(uint64_t offset, const std::string& data, int width = 3) {
    return be(offset, width) + be(data.size(), 2) + data;
}
std::string ips_run(uint64_t offset, uint16_t count, char fill, int width = 3) {
    // A size of zero marks a run, followed by a two-byte count and the single fill byte.
    return be(offset, width) + be(0, 2) + be(count, 2) + fill;
}

const std::string source = "The quick brown fox jumps over the lazy dog";

TEST(BpsApply, AllFourActionsWithOverlapAndNegativeOffsets) {
    // Target: "The " + "slow" + "brown" (source copy) + "abababab" (overlapping
    // target copy) + "quick" (source copy back, a negative offset) + "The " again.
    std::string target = "The slowbrownababababquickThe ";
    bps_builder b(source.size(), target.size(), "meta");
    b.source_read(4);            // "The "
    b.target_read("slow");       // literal
    b.source_copy(5, 10);        // "brown"
    b.target_read("ab");         // written: 15
    b.target_copy(6, 13);        // repeats "ab" from bytes written just before
    b.source_copy(5, 4);         // "quick": the source cursor moves back
    b.target_copy(4, 0);         // the target cursor moves back to 0
    std::string out;
    // After the "ab" the source cursor is at 15 and the target cursor at 19, so the last two
    // copies encode offsets of -11 and -19; the copy from 13 into 15 only yields "ababab" if bytes
    // are copied one at a time.
    ASSERT_TRUE(apply(source, b.finish(source, target), &out));
    EXPECT_EQ(out, target);
}

TEST(BpsApply, EmptyTarget) {
    // With no actions and a target size of 0 the patch is valid and its result is empty.
    bps_builder b(source.size(), 0);
    std::string out;
    EXPECT_TRUE(apply(source, b.finish(source, ""), &out));
    EXPECT_EQ(out, "");
}

std::string valid_bps() {
    bps_builder b(source.size(), 8);
    b.source_read(4);
    b.target_read("slow");
    return b.finish(source, "The slow");
}

TEST(BpsApply, EveryRejectionRule) {
    std::string target = "The slow";
    struct rejection {
        const char* name;
        std::string source;
        std::string patch;
    };
    std::vector<rejection> cases;
    std::string good = valid_bps();
    {
        std::string out;
        ASSERT_TRUE(apply(source, good, &out));
        ASSERT_EQ(out, target);
    }
    // 18 bytes: the shortest patch is refused, even with sound CRCs.
    std::string eighteen = "BPS1" + std::string("\x80\x80\x80", 3) + std::string(7, '\0');
    bps_builder::put32(&eighteen, bps_builder::crc(eighteen));
    ASSERT_EQ(eighteen.size(), 18u);
    cases.push_back({"18 bytes", "", eighteen});

    std::string bad_crc = good;
    // Byte 6 is the metadata size, 0x80 for no metadata; flipping its low bit makes the size 1
    // while the stored patch CRC stays unchanged.
    bad_crc[6] ^= 1;
    cases.push_back({"patch CRC", source, bad_crc});

    // Made for a copy with a 512-byte copier header.
    std::string headered = std::string(512, '\0') + source;
    bps_builder for_headered(headered.size(), 4);
    for_headered.source_copy(4, 512);
    // The declared source size and source CRC are those of the copy that is 512 bytes longer, not
    // of the source the patch is applied to.
    cases.push_back({"headered source", source, for_headered.finish(headered, "The ")});

    bps_builder overflow(source.size(), 4);
    std::string tail;
    // Ten bytes with the high bit clear keep the number going and 0x81 ends it; eleven 7-bit
    // groups make 77 bits, more than 64.
    for (int i = 0; i < 10; i++) tail += '\x7F';
    tail += '\x81';
    overflow.raw(tail);
    cases.push_back({"overflowing number", source, overflow.finish(source, "The ")});

    bps_builder past(source.size(), 4);
    // Seven literal bytes against a declared target size of 4.
    past.target_read("toolong");
    cases.push_back({"action past target", source, past.finish(source, "toolong")});

    bps_builder source_out(source.size(), 4);
    // Copying 4 bytes from 2 before the end of the source reads 2 bytes past it.
    source_out.source_copy(4, int64_t(source.size()) - 2);
    cases.push_back({"source copy out of range", source, source_out.finish(source, "og\0\0")});

    bps_builder source_read_out(2, 4);
    // A source read copies from the source at the output position, so reading 4 bytes from a
    // 2-byte source runs past its end.
    source_read_out.source_read(4);
    cases.push_back({"source read past the source", "ab", source_read_out.finish("ab", "ab\0\0")});

    bps_builder target_ahead(source.size(), 4);
    target_ahead.target_read("a");
    target_ahead.target_copy(3, 1);  // reads the byte being written
    cases.push_back({"target copy of unwritten bytes", source, target_ahead.finish(source, "a\0\0\0")});

    bps_builder behind(source.size(), 4);
    behind.target_read("ab");
    // An offset of -1 from the target cursor at 0 puts the cursor at -1.
    behind.target_copy(2, -1);
    cases.push_back({"target cursor below 0", source, behind.finish(source, "abab")});

    bps_builder trailing(source.size(), 4);
    trailing.source_read(4);
    // The 4 target bytes are complete after the source read, so the literal is one action too
    // many.
    trailing.target_read("x");
    cases.push_back({"trailing action", source, trailing.finish(source, "The ")});

    bps_builder wrong_target(source.size(), 4);
    wrong_target.source_read(4);
    // The result is "The ", but the footer holds the CRC of "Thx ".
    cases.push_back({"target CRC", source, wrong_target.finish(source, "Thx ")});

    bps_builder metadata_long(source.size(), 4, std::string(2, 'm'));
    std::string meta = metadata_long.finish(source, "The ");
    // With a 43-byte source and a 4-byte target each size takes one byte, so byte 6 is the
    // metadata size; the patch CRC is then recomputed so that only the size rule can reject the
    // patch.
    meta[6] = char(0x80 | 100);  // metadata size 100 reaches past the footer
    meta.resize(meta.size() - 4);
    bps_builder::put32(&meta, bps_builder::crc(meta));
    cases.push_back({"metadata past footer", source, meta});

    for (const rejection& c : cases) {
        std::string out;
        EXPECT_FALSE(apply(c.source, c.patch, &out)) << c.name;
    }
}

TEST(BpsApply, HugeTargetFailsBeforeAllocating) {
    // A declared target of 2^40 bytes, and below it UINT64_MAX, must be refused from the header
    // alone instead of being allocated.
    bps_builder b(0, uint64_t(1) << 40);
    b.target_read("x");
    std::string out;
    EXPECT_FALSE(apply("", b.finish("", "x"), &out));
    bps_builder max(0, UINT64_MAX);
    EXPECT_FALSE(apply("", max.finish("", ""), &out));
}

struct ips_case {
    const char* name;
    std::string source;
    std::string patch;
    bool ok;
    std::string expected;
};

TEST(IpsApply, Table) {
    const std::string src = "ABCDEFGH";
    // Traced cases: the record at 12 on 8 source bytes pads positions 8 to 11 with zeros; in IPS32
    // the data "EOF" is not a marker and the record after "EEOF" is ignored; an offset whose bytes
    // equal the marker ends the patch with the source unchanged.
    const std::vector<ips_case> cases = {
        {"records then EOF", src, "PATCH" + ips_record(1, "xy") + "EOF", true, "AxyDEFGH"},
        {"no EOF, records end at the patch's end", src, "PATCH" + ips_record(0, "z"), true, "zBCDEFGH"},
        {"bytes after EOF ignored", src, "PATCH" + ips_record(0, "z") + "EOF" + "junk", true, "zBCDEFGH"},
        {"fewer bytes than an offset left", src, "PATCH" + ips_record(0, "z") + "EO", true, "zBCDEFGH"},
        {"zero-filled growth", src, "PATCH" + ips_record(12, "Z") + "EOF", true,
         src + std::string(4, '\0') + "Z"},
        {"run-length record", src, "PATCH" + ips_run(2, 3, '*') + "EOF", true, "AB***FGH"},
        {"run-length growth from an empty source", "", "PATCH" + ips_run(1, 2, 'r') + "EOF", true,
         std::string("\0rr", 3)},
        {"IPS32 ends at EEOF", src, "IPS32" + ips_record(1, "EOF", 4) + "EEOF" + ips_record(0, "!", 4), true,
         "AEOFEFGH"},
        {"IPS32 without a marker", src, "IPS32" + ips_record(7, "Q", 4), true, "ABCDEFGQ"},
        {"IPS offset EOF is the marker", src, "PATCH" + ips_record(0x454F46, "no"), true, src},
        {"IPS too short", src, "PATCHEO", false, ""},
        {"IPS32 too short", src, "IPS32EEO", false, ""},
        {"unknown magic", src, "PATCX" + ips_record(0, "z") + "EOF", false, ""},
        {"size field truncated", src, "PATCH" + be(0, 3) + "\x01", false, ""},
        {"data truncated", src, "PATCH" + be(0, 3) + be(4, 2) + "ab", false, ""},
        {"run truncated", src, "PATCH" + be(0, 3) + be(0, 2) + be(5, 2), false, ""},
        {"IPS32 offset overflow", src, "IPS32" + ips_record(0xFFFFFFFF, "ab", 4) + "EEOF", false, ""},
        {"IPS32 record at 0xFFFFFF00", src, "IPS32" + ips_record(0xFFFFFF00, "ab", 4) + "EEOF", false, ""},
        {"IPS32 run past the size limit", src, "IPS32" + ips_run(0x0FFFFFFF, 0xFFFF, 'x', 4) + "EEOF", false, ""},
    };
    for (const ips_case& c : cases) {
        std::string out;
        EXPECT_EQ(apply(c.source, c.patch, &out), c.ok) << c.name;
        if (c.ok) {
            EXPECT_EQ(out, c.expected) << c.name;
        }
    }
}

TEST(PatchApply, OneMegabyteSourceGrowsToRecordEnd) {
    std::string big(1 << 20, 'a');
    std::string out;
    ASSERT_TRUE(apply(big, "PATCH" + ips_record(0x200000, "end") + "EOF", &out));
    // The record ends at 0x200000 + 3, so the 1 MiB gap from 0x100000 up to the record is filled
    // with zeros.
    ASSERT_EQ(out.size(), 0x200003u);
    EXPECT_EQ(out.substr(0, 1 << 20), big);
    EXPECT_EQ(out.substr(1 << 20, 0x100000), std::string(0x100000, '\0'));
    EXPECT_EQ(out.substr(0x200000), "end");
}

// Masks every IPS record offset to 16 bits in place, so mutants explore the
// record structure without each one growing its output to many megabytes
// (huge outputs have their own cases above).
void keep_ips_offsets_small(std::string* patch) {
    bool ips32 = patch->compare(0, 5, "IPS32") == 0;
    if (!ips32 && patch->compare(0, 5, "PATCH") != 0) return;
    size_t width = ips32 ? 4 : 3;
    const char* marker = ips32 ? "EEOF" : "EOF";
    // Walks the records while an offset and a size still fit, zeroing every offset byte except the
    // lowest two: one byte for IPS, two for IPS32.
    for (size_t pos = 5; patch->size() - pos >= width + 2;) {
        if (patch->compare(pos, width, marker) == 0) return;
        for (size_t i = 0; i + 2 < width; i++) (*patch)[pos + i] = 0;
        size_t size = size_t(uint8_t((*patch)[pos + width])) << 8 | uint8_t((*patch)[pos + width + 1]);
        // A size of zero is a run, whose count and fill byte take 3 more bytes.
        pos += width + 2 + (size ? size : 3);
        if (pos > patch->size()) return;
    }
}

// Random flips, cuts and insertions of sound patches never crash or read
// outside the buffers (the sanitizer build checks the latter); whatever
// succeeds stays within the size limit.
TEST(PatchApply, MutatedPatchesNeverMisbehave) {
    std::string target = "The slowbrownababababquickThe ";
    bps_builder b(source.size(), target.size());
    b.source_read(4);
    b.target_read("slow");
    b.source_copy(5, 10);
    b.target_read("ab");
    b.target_copy(6, 13);
    b.source_copy(5, 4);
    b.target_copy(4, 0);
    const std::vector<std::string> seeds = {
        b.finish(source, target),
        "PATCH" + ips_record(1, "xy") + ips_run(40, 9, '-') + ips_record(50, "grow") + "EOF",
        "IPS32" + ips_record(1, "EOF", 4) + ips_run(60, 3, '+', 4) + "EEOF",
    };
    // A fixed seed makes every run the same, so a failing mutant can be reproduced.
    std::mt19937 rng(31);
    int succeeded = 0;
    for (int round = 0; round < 100000; round++) {
        std::string patch = seeds[round % seeds.size()];
        // One to four edits per round; each is an overwrite, a single bit flip, a cut or a
        // one-byte insertion.
        int edits = 1 + int(rng() % 4);
        for (int e = 0; e < edits && !patch.empty(); e++) {
            size_t at = rng() % patch.size();
            switch (rng() % 4) {
                case 0: patch[at] = char(rng()); break;
                case 1: patch[at] ^= char(1u << (rng() % 8)); break;
                case 2: patch.resize(at); break;
                default: patch.insert(at, 1, char(rng())); break;
            }
        }
        keep_ips_offsets_small(&patch);
        // Keep BPS patches' own CRC sound now and then so the decoder's
        // deeper checks see the mutations too.
        if (patch.size() > 18 && patch.compare(0, 4, "BPS1") == 0 && (round & 1)) {
            // Overwrites the final four bytes, where the patch CRC sits, with the CRC of
            // everything before them.
            patch.resize(patch.size() - 4);
            bps_builder::put32(&patch, bps_builder::crc(patch));
        }
        std::vector<uint8_t> out;
        if (patch_apply(bytes_of(source), source.size(), bytes_of(patch), patch.size(), &out)) {
            succeeded++;
            EXPECT_LE(out.size(), patch_size_limit);
        } else {
            // A failed call must leave its output empty, as the wrapper above also checks.
            EXPECT_TRUE(out.empty());
        }
    }
    // At least one mutant must still apply, so the size-limit check actually runs on something.
    EXPECT_GT(succeeded, 0);
}

}  // namespace
