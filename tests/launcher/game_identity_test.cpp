/*
 * Drives game identification end to end: launcher_identify hashes a buffer with CRC32, SHA-1 and
 * SHA-256, skips copier and iNES headers, spots archives and weighs the model's expected digests
 * and known_dump rows to set identity and a message. launcher_select_file adds opening, size
 * limits and SBI pairing around it, and launcher_required_rom_text and launcher_identity_report
 * turn the outcome into text. Every case starts from make_test_model, so results depend only on
 * the fields it sets. FIFO cases run inside a child with a deadline, so a blocking open fails the
 * test instead of hanging it.
 */
#include "launcher/core/identity/game_identity.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <zlib.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "launcher/core/launcher_text.h"
#include "runtime/system/hash.h"
#include "tests/launcher/model_fixture.h"
#include "tests/launcher/string_bytes.h"
#include "tests/support/child_deadline.h"
#include "tests/support/file_fifo_swap.h"
#include "tests/support/test_paths.h"

namespace {

std::string payload(size_t size) {
    std::string out(size, '\0');
    // Bytes follow i * 7 + (i >> 9), a fixed pattern that differs from a constant fill, so every
    // run hashes the same data.
    for (size_t i = 0; i < size; i++) out[i] = char(i * 7 + (i >> 9));
    return out;
}

// zlib CRC32 of the whole string, starting from 0.
uint32_t crc_of(const std::string& s) { return uint32_t(::crc32(0, bytes_of(s), uInt(s.size()))); }

// SHA-1 as 40 hex characters plus the terminator, the form compared with model->file_sha1.
std::string sha1_text(const std::string& s) {
    uint8_t digest[20];
    sha1_buf(s.data(), s.size(), digest);
    char text[41];
    sha1_hex(digest, text);
    return text;
}

TEST(GameIdentity, HeaderRulesBySize) {
    // 1,048,576 bytes is exactly 1 MiB; the second case puts 512 bytes in front, which must be
    // dropped so both cases give the body's CRC and SHA-1.
    std::string body = payload(1048576);
    struct header_case {
        const char* name;
        std::string file;
    };
    const header_case cases[] = {
        {"1,048,576 bytes hashed whole", body},
        {"1,049,088 bytes without the copier header", std::string(512, 'h') + body},
    };
    for (const header_case& c : cases) {
        auto model = make_test_model();
        launcher_identify(model.get(), bytes_of(c.file), c.file.size());
        char crc[9];
        std::snprintf(crc, sizeof crc, "%08X", crc_of(body));
        EXPECT_STREQ(model->file_crc32, crc) << c.name;
        EXPECT_EQ(model->file_sha1, sha1_text(body)) << c.name;
    }
    // The 4-byte signature plus 12 zero bytes form a 16-byte header; the SHA-1 covers only the
    // 40,960 bytes after it.
    std::string ines = std::string("NES\x1A", 4) + std::string(12, '\0') + payload(40960);
    ASSERT_EQ(ines.size(), 40976u);
    auto model = make_test_model();
    launcher_identify(model.get(), bytes_of(ines), ines.size());
    EXPECT_EQ(model->file_sha1, sha1_text(ines.substr(16)));
}

// The expectations matrix: which digests the game gives, which match.
TEST(GameIdentity, ExpectationMatrix) {
    std::string file = payload(4096);
    // other is 1 followed by 31 zero bytes, unlike the file's real digest.
    uint8_t sha256[32], other[32] = {1};
    sha256_buf(file.data(), file.size(), sha256);
    std::string sha1_upper = sha1_text(file);
    for (char& c : sha1_upper) c = char(std::toupper((unsigned char)c));
    // The first SHA-1 entry is empty and the second is the upper-case digest, so a later entry can
    // match and case is ignored.
    const char* sha1_list[] = {"", sha1_upper.c_str()};

    struct matrix_case {
        const char* name;
        bool crc;
        const uint8_t* sha256;
        bool sha1;
        int identity;
    };
    // A failing SHA-256 outweighs a matching CRC and leaves the file not recognised; no
    // expectations at all leave it not verified.
    const matrix_case cases[] = {
        {"CRC only", true, nullptr, false, identity_verified},
        {"CRC with a failing SHA-256", true, other, false, identity_not_recognised},
        {"SHA-1 written in upper case", false, nullptr, true, identity_verified},
        {"CRC and SHA-256", true, sha256, false, identity_verified},
        {"no expectations", false, nullptr, false, identity_not_verified},
    };
    for (const matrix_case& c : cases) {
        auto model = make_test_model();
        model->has_expected_crc32 = c.crc;
        // expected_crc32 always holds the file's CRC; has_expected_crc32 alone decides whether it
        // is checked.
        model->expected_crc32 = crc_of(file);
        model->expected_sha256 = c.sha256;
        model->expected_sha256_count = c.sha256 ? 1 : 0;
        model->expected_sha1 = c.sha1 ? sha1_list : nullptr;
        model->expected_sha1_count = c.sha1 ? 2 : 0;
        launcher_identify(model.get(), bytes_of(file), file.size());
        EXPECT_EQ(model->identity, c.identity) << c.name;
    }
    // The failing SHA-256 names the first expected digest as the requirement.
    auto model = make_test_model();
    model->has_expected_crc32 = 1;
    model->expected_crc32 = crc_of(file);
    model->expected_sha256 = other;
    model->expected_sha256_count = 1;
    launcher_identify(model.get(), bytes_of(file), file.size());
    char required[640];
    launcher_required_rom_text(model.get(), required, sizeof required);
    // The digest shown is other in hex: 01 then 31 zero bytes.
    EXPECT_STREQ(required,
                 "the ROM it was built from (SHA-256 "
                 "0100000000000000000000000000000000000000000000000000000000000000)");
}

TEST(GameIdentity, KnownRows) {
    std::string file = payload(2048);
    std::string sha1 = sha1_text(file);
    char crc[9];
    // Lower-case hex here checks that row CRCs compare without case.
    std::snprintf(crc, sizeof crc, "%08x", crc_of(file));  // rows compare without case
    // Row fields go name, SHA-256, SHA-1, CRC32, accepted flag, note: Rev 0 matches by SHA-1 but
    // is not accepted, while Rev 1 matches by CRC, is accepted, and its empty SHA-256 does not
    // stop it.
    const known_dump rows[] = {
        {"Rev 0 (Europe)", nullptr, sha1.c_str(), nullptr, 0, "It runs at 50 Hz."},
        {"Rev 1 (USA)", "", nullptr, crc, 1, nullptr},
    };
    auto model = make_test_model();
    model->known_dumps = rows;
    model->known_dump_count = 2;
    launcher_identify(model.get(), bytes_of(file), file.size());
    // identified_as names the accepted row, not the first row that matched.
    EXPECT_EQ(model->identity, identity_verified);
    EXPECT_STREQ(model->identified_as, "Rev 1 (USA)");

    // Only the not-accepted row matches; the accepted one names another dump.
    const known_dump wrong[] = {
        {"Rev 0 (Europe)", nullptr, sha1.c_str(), nullptr, 0, "It runs at 50 Hz."},
        {"Rev 1 (USA)", nullptr, nullptr, "DEADBEEF", 1, nullptr},
    };
    model = make_test_model();
    model->known_dumps = wrong;
    model->known_dump_count = 2;
    // dump_note is appended after the matched row's own note.
    model->dump_note = "Headered copies work too.";
    launcher_identify(model.get(), bytes_of(file), file.size());
    // The message is "This is" the matched row, then the title, the accepted row with its digest,
    // the matched row's note and dump_note.
    EXPECT_EQ(model->identity, identity_wrong_dump);
    EXPECT_STREQ(model->identity_message,
                 "This is Rev 0 (Europe). Test Game needs Rev 1 (USA) (CRC32 DEADBEEF). It runs at 50 Hz. "
                 "Headered copies work too.");
}

// Records the size it was handed through user, writes a description into text and returns 1.
int describe_file(void* user, const uint8_t* data, size_t size, char* text, size_t text_size) {
    *static_cast<size_t*>(user) = size;
    (void)data;
    std::snprintf(text, text_size, "It looks like a beta build.");
    return 1;
}

TEST(GameIdentity, IdentifyCallbackDescribesAnUnknownFile) {
    // A 512-byte header before 1,024 bytes of data, 1,536 bytes in all.
    std::string file = std::string(512, 'h') + payload(1024);
    auto model = make_test_model();
    model->has_expected_crc32 = 1;
    model->expected_crc32 = 0x12345678;
    size_t seen = 0;
    model->identify_fn = describe_file;
    model->identify_user_data = &seen;
    launcher_identify(model.get(), bytes_of(file), file.size());
    // The CRC 12345678 does not match, so the file is not recognised and the callback's text joins
    // the message.
    EXPECT_EQ(model->identity, identity_not_recognised);
    EXPECT_EQ(seen, 1024u) << "the callback sees the data after the header";
    EXPECT_STREQ(model->identity_message,
                 "This file matches no known dump. It looks like a beta build. Test Game needs the ROM it was "
                 "built from (CRC32 12345678).");

    // Without the callback and title the message falls back to the generic explanation and to
    // "This game".
    model->identify_fn = nullptr;
    model->title = nullptr;
    launcher_identify(model.get(), bytes_of(file), file.size());
    EXPECT_STREQ(model->identity_message,
                 "This file matches no known dump: it may be another revision or region, a hack, a translation "
                 "or a bad dump. This game needs the ROM it was built from (CRC32 12345678).");
}

TEST(GameIdentity, ArchiveSignaturesAtAndBelowTheirLengths) {
    struct archive_case {
        std::string bytes;
        const char* kind;  // null: not an archive
    };
    // Each signature is tried at full length and one byte short; the short forms and an unlisted
    // PK form count as plain files.
    const archive_case cases[] = {
        {std::string("PK\x03\x04", 4), "ZIP"},
        {std::string("PK\x05\x06", 4), "ZIP"},
        {std::string("PK\x07\x08", 4), "ZIP"},
        {std::string("PK\x03", 3), nullptr},
        {std::string("PK\x01\x02", 4), nullptr},
        {std::string("7z\xBC\xAF\x27\x1C", 6), "7-Zip"},
        {std::string("7z\xBC\xAF\x27", 5), nullptr},
        {std::string("Rar!\x1A\x07", 6), "RAR"},
        {std::string("Rar!\x1A", 5), nullptr},
        {std::string("\x1F\x8B", 2), "gzip"},
        {std::string("\x1F", 1), nullptr},
    };
    for (const archive_case& c : cases) {
        auto model = make_test_model();
        model->has_expected_crc32 = 1;  // so a plain file is "not recognised"
        launcher_identify(model.get(), bytes_of(c.bytes), c.bytes.size());
        if (c.kind) {
            EXPECT_EQ(model->identity, identity_archive) << c.kind;
            std::string expected = std::string("This is a ") + c.kind +
                                   " archive, not a ROM. Extract it first, then select the ROM file that was inside.";
            EXPECT_EQ(model->identity_message, expected);
        } else {
            EXPECT_EQ(model->identity, identity_not_recognised) << c.bytes.size();
        }
    }
}

TEST(GameIdentity, UnreadableEmptyAndMissingFiles) {
    std::string dir = test_temp_dir("identity_files");
    write_test_file(dir + "/empty.sfc", "");
    // Larger than any cartridge image (sparse, so cheap): refused before it is read.
    write_test_file(dir + "/huge.sfc", "x");
    // 256 MiB + 1 bytes, sparse through resize_file, refused by its size alone.
    std::filesystem::resize_file(dir + "/huge.sfc", (uint64_t(256) << 20) + 1);
    struct file_case {
        std::string path;
        const char* message;
    };
    const file_case cases[] = {
        {dir + "/empty.sfc", "This file is empty."},
        {dir + "/missing.sfc", "This file could not be opened. It may have been moved or deleted."},
        {dir + "/huge.sfc", "This file is too large to be a ROM (more than 64 MiB)."},
    };
    for (const file_case& c : cases) {
        auto model = make_test_model();
        launcher_select_file(model.get(), c.path.c_str());
        EXPECT_EQ(model->identity, identity_unreadable) << c.path;
        EXPECT_STREQ(model->identity_message, c.message) << c.path;
        // The size text is checked only for the empty and missing files.
        if (c.path.find("huge") == std::string::npos) {
            EXPECT_STREQ(model->file_size_text, "--");
        }
        char status[64];
        launcher_status_text(model.get(), status, sizeof status);
        EXPECT_STREQ(status, "ROM unreadable");
    }
    // Removed at once so the large sparse file does not stay in the temp folder.
    std::filesystem::remove(dir + "/huge.sfc");
}

// A folder or a FIFO chosen as the game file is unreadable at once: a FIFO
// opened to measure it would wait for a writer for good (so each case runs
// in a child with a deadline), and a folder measured by seeking gives a
// length no file has.
TEST(GameIdentity, FolderAndFifoAreUnreadableAtOnce) {
    const std::string dir = test_temp_dir("identity_nodes");
    std::filesystem::create_directory(dir + "/folder.sfc");
    // The FIFO is made with mode 0600; the test stops if mkfifo fails.
    ASSERT_EQ(mkfifo((dir + "/fifo.sfc").c_str(), 0600), 0);
    for (const char* name : {"/folder.sfc", "/fifo.sfc"}) {
        const std::string path = dir + name;
        const std::string answer = answer_of_child_within_deadline([&] {
            auto model = make_test_model();
            launcher_select_file(model.get(), path.c_str());
            char status[64];
            launcher_status_text(model.get(), status, sizeof status);
            // Status, message and size text are joined with " | " so one comparison covers all
            // three.
            return std::string(status) + " | " + model->identity_message + " | " + model->file_size_text;
        });
        EXPECT_EQ(answer, "ROM unreadable | This file could not be read. | --") << name;
    }
}

// The chosen file is opened once, as it is: a FIFO that takes its place at
// any moment makes it unreadable, never waited on.
TEST(GameIdentity, AFifoSwappedInForTheFileIsUnreadableNotWaitedOn) {
    const std::string dir = test_temp_dir("identity_swap");
    const std::string answer = answer_of_child_within_deadline([&] {
        // swap supplies a path that is sometimes a 65,536-byte file and sometimes a FIFO.
        file_fifo_swap swap(dir, "game.sfc", payload(65536));
        int sized = 0, unreadable = 0;
        std::string odd;
        // For 1.5 seconds each selection is counted by outcome; any other outcome is kept in odd.
        repeat_for(std::chrono::milliseconds(1500), [&] {
            auto model = make_test_model();
            launcher_select_file(model.get(), swap.path().c_str());
            const std::string seen = std::string(model->identity_message) + " | " + model->file_size_text;
            // 65,536 bytes is 0.0625 MB, shown as 0.06, and 0.5 Mbit, shown as 0; the message
            // stays empty.
            if (seen == " | 0.06 MB (0 Mbit)" && model->identity == identity_not_verified) sized++;
            else if (seen == "This file could not be read. | --") unreadable++;
            else odd = seen;
        });
        // Passes only if both outcomes occurred and nothing else did.
        return odd.empty() && sized > 0 && unreadable > 0 ? std::string("both seen") : "odd: " + odd;
    });
    EXPECT_EQ(answer, "both seen");
}

TEST(GameIdentity, SelectionRecordsSizeAndName) {
    std::string dir = test_temp_dir("identity_select");
    // 1,572,864 bytes is 1.5 MB, shown as 1.50, and 12 Mbit.
    write_test_file(dir + "/My Game.sfc", payload(1572864));
    auto model = make_test_model();
    launcher_select_file(model.get(), (dir + "/My Game.sfc").c_str());
    EXPECT_STREQ(model->file_name, "My Game.sfc");
    EXPECT_STREQ(model->file_size_text, "1.50 MB (12 Mbit)");
    EXPECT_EQ(model->identity, identity_not_verified);
    // nullptr clears the selection, resetting the name and file_selected.
    launcher_select_file(model.get(), nullptr);
    EXPECT_STREQ(model->file_name, "(none)");
    EXPECT_EQ(model->file_selected, 0);
    char status[64];
    launcher_status_text(model.get(), status, sizeof status);
    EXPECT_STREQ(status, "No ROM loaded");
}

TEST(GameIdentity, FixedSelectionOnlyReidentifies) {
    std::string dir = test_temp_dir("identity_fixed");
    write_test_file(dir + "/a.sfc", payload(32768));
    write_test_file(dir + "/b.sfc", payload(32769));
    auto model = make_test_model();
    launcher_select_file(model.get(), (dir + "/a.sfc").c_str());
    // Once fixed, other paths and nullptr are ignored, but the same path still identifies the file
    // again.
    model->selection_fixed = 1;
    launcher_select_file(model.get(), (dir + "/b.sfc").c_str());
    launcher_select_file(model.get(), nullptr);
    EXPECT_EQ(model->file_path, dir + "/a.sfc");
    model->identity = identity_none;
    // identity is reset to none first so the new identification is visible.
    launcher_select_file(model.get(), model->file_path);
    EXPECT_EQ(model->identity, identity_not_verified);
}

// Stub for sbi_fn: writes the paired path into out and returns 1, never touching error.
int pair_sbi(const char* disc, const char* sbi, char* out, int out_size, char* error, int error_size) {
    (void)error;
    (void)error_size;
    // Answers with the disc image paired with the SBI: "<disc>+<sbi name>.bin",
    // or with the SBI path itself when the name says so.
    if (std::strstr(sbi, "again"))
        std::snprintf(out, size_t(out_size), "%s", sbi);
    else
        std::snprintf(out, size_t(out_size), "%s+%s.bin", disc, std::strrchr(sbi, '/') + 1);
    return 1;
}

TEST(GameIdentity, SbiSelection) {
    auto model = make_test_model();
    // Index 1 of system_profiles_all is the disc profile these SBI rules apply to.
    model->profile = system_profiles_all[1];  // psx
    // The extension matches without case; with no disc selected the SBI is refused and nothing is
    // selected.
    launcher_select_file(model.get(), "/x/Game.SBI");
    EXPECT_STREQ(model->job_error, "Select a supported disc first, then select its matching SBI file.");
    EXPECT_EQ(model->file_selected, 0);

    launcher_select_file(model.get(), "/x/Game.cue");
    // sbi_fn is set only after the cue is selected; the next SBI selection goes through it.
    model->sbi_fn = pair_sbi;
    launcher_select_file(model.get(), "/x/Game.sbi");
    // The callback's answer becomes file_path, and the earlier error is cleared.
    EXPECT_STREQ(model->file_path, "/x/Game.cue+Game.sbi.bin");
    EXPECT_STREQ(model->job_error, "");
    // An answer that is itself an SBI path is selected as it is, not paired again.
    launcher_select_file(model.get(), "/x/again.sbi");
    EXPECT_STREQ(model->file_path, "/x/again.sbi");
}

TEST(GameIdentity, RequiredTextAndReportGoldens) {
    std::string file = payload(32768);
    // Only accepted rows go into the required text, joined with " or ", each with the digest it
    // carries; an empty name reads "the supported ROM" and Proto is left out.
    const known_dump rows[] = {
        {"Rev A", "ABCDEF", nullptr, nullptr, 1, nullptr},
        {"", nullptr, "0123", nullptr, 1, nullptr},
        {"Proto", nullptr, nullptr, "CAFE0001", 0, "Prototypes are not supported."},
        {"Rev C", nullptr, nullptr, "CAFE0002", 1, nullptr},
    };
    auto model = make_test_model();
    model->known_dumps = rows;
    model->known_dump_count = 4;
    char required[640];
    launcher_required_rom_text(model.get(), required, sizeof required);
    EXPECT_STREQ(required, "Rev A (SHA-256 ABCDEF) or the supported ROM (SHA-1 0123) or Rev C (CRC32 CAFE0002)");

    std::string dir = test_temp_dir("identity_report");
    write_test_file(dir + "/g.sfc", file);
    launcher_select_file(model.get(), (dir + "/g.sfc").c_str());
    char report[4096];
    // One line each for title and status, path, the three digests, the required text and the
    // message; the return value is the length written.
    size_t length = launcher_identity_report(model.get(), report, sizeof report);
    std::string expected = "Test Game: ROM not recognized\nFile: " + dir + "/g.sfc\nSHA-256: " +
                           model->file_sha256 + "\nSHA-1: " + model->file_sha1 + "\nCRC32: " + model->file_crc32 +
                           "\nRequired: " + required + "\n" + model->identity_message + "\n";
    EXPECT_EQ(report, expected);
    EXPECT_EQ(length, expected.size());
    // A zero-sized buffer gets nothing written and returns 0.
    EXPECT_EQ(launcher_identity_report(model.get(), report, 0), 0u);
}

TEST(GameIdentity, MessageNeverOverflows) {
    std::string long_note(3000, 'n');
    auto model = make_test_model();
    model->has_expected_crc32 = 1;
    model->dump_note = long_note.c_str();
    std::string file = payload(64);
    launcher_identify(model.get(), bytes_of(file), file.size());
    // The 3,000-character note is cut so the message fills its buffer exactly, leaving room for
    // the terminator.
    EXPECT_EQ(std::strlen(model->identity_message), sizeof model->identity_message - 1);
}

}  // namespace
