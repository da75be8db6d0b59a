/*
 * Checks how ROM images are identified. In-memory LoROM images with plausible headers and correct
 * checksums are hashed with the runtime SHA-256, SHA-1 and CRC-32 functions. rom_classify,
 * rom_verify_file, the header scorer and describers, and the table lookup are then run against
 * known_rom rows. The RomIdentity fixture builds two images that differ only in fill seed, region
 * and version, so each has its own SHA-256, and lists them as the USA and Japan rows. Tests
 * compare status codes, the matched row, the archive kind, digest strings and exact message text,
 * in both the named and the short form.
 */
#include "host/rom/rom_identity.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "runtime/system/hash.h"
#include "tests/support/test_paths.h"

namespace {

// Renders bytes as lowercase two-digit hex, so a 32-byte digest yields 64 characters; the
// three-byte buffer holds two digits plus the terminator snprintf writes.
std::string hex(const uint8_t* bytes, size_t n) {
    std::string s;
    char b[3];
    for (size_t i = 0; i < n; ++i) {
        std::snprintf(b, sizeof b, "%02x", bytes[i]);
        s += b;
    }
    return s;
}
// Lowercase SHA-256 hex of the whole vector, the form stored in known_rom rows and compared with
// result.sha256_hex.
std::string sha256_of(const std::vector<uint8_t>& v) {
    uint8_t d[32];
    sha256(v.data(), v.size(), d);
    return hex(d, 32);
}
// Lowercase SHA-1 hex of the whole vector, compared with result.sha1_hex.
std::string sha1_of(const std::vector<uint8_t>& v) {
    uint8_t d[20];
    sha1(v.data(), v.size(), d);
    return hex(d, 20);
}
// Uppercase, zero-padded eight-digit CRC-32, compared with result.crc32_hex; the nine-byte buffer
// fits eight digits and the terminator.
std::string crc_of(const std::vector<uint8_t>& v) {
    char b[9];
    std::snprintf(b, sizeof b, "%08X", static_cast<unsigned>(crc32(v.data(), v.size())));
    return b;
}
// Upper-cases a copy; the cast to unsigned char keeps toupper defined for bytes above 0x7F.
std::string upper(std::string s) {
    for (auto& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// A LoROM image with a plausible header at $7FC0 and a correct checksum.
std::vector<uint8_t> lorom_image(size_t size, const char* title, uint8_t seed, uint8_t region = 1,
                                 uint8_t version = 2) {
    std::vector<uint8_t> image(size);
    // Seed-dependent fill, so images built with different seeds hash differently; for example,
    // with seed 1 byte 2 is 2*7+1 = 15.
    for (size_t i = 0; i < size; ++i) image[i] = static_cast<uint8_t>(i * 7 + seed);
    uint8_t* h = image.data() + 0x7FC0;
    // The title field is 21 bytes of space padding, and the title is copied over it without a
    // terminator, so titles must be at most 21 characters.
    std::memset(h, ' ', 21);
    std::memcpy(h, title, std::strlen(title));
    h[21] = 0x20;  // LoROM, slow
    h[25] = region;
    h[27] = version;
    h[60] = 0x00;
    h[61] = 0x80;  // reset vector $8000
    // Checksum pair: start from $0000/$FFFF (sums the same as the final
    // pair), then store the real sum.
    h[28] = 0xFF; h[29] = 0xFF; h[30] = 0x00; h[31] = 0x00;
    // The whole image is summed, header included, and the low 16 bits are kept. The placeholder FF
    // FF 00 00 and any complementary pair both add 0x1FE, so writing the real pair afterwards
    // leaves this sum valid.
    uint32_t sum = 0;
    for (uint8_t b : image) sum += b;
    uint16_t checksum = static_cast<uint16_t>(sum);
    h[30] = checksum & 0xFF; h[31] = checksum >> 8;
    // The complement goes at offsets 28-29 and the checksum at 30-31, both little-endian.
    h[28] = static_cast<uint8_t>(~checksum); h[29] = static_cast<uint8_t>(~checksum >> 8);
    return image;
}

// Bundles rom_classify's return value, its filled result and the message copied out of the buffer.
struct classified {
    int status;
    rom_check_result result;
    std::string message;
};

// Passes an empty image as a null pointer. A message_size of 0 passes a null buffer and size 0, so
// only the status can come back.
classified classify(const std::vector<uint8_t>& image, const std::vector<known_rom>& rows,
                    const char* expected, const char* name, const char* help,
                    size_t message_size = 1536) {
    classified c{};
    // The buffer is prefilled with 'x', so the empty message expected for a verified dump can only
    // come from rom_classify writing it.
    std::vector<char> message(message_size ? message_size : 1, 'x');
    c.status = rom_classify(image.empty() ? nullptr : image.data(), image.size(), rows.data(),
                            static_cast<int>(rows.size()), expected, name, help, &c.result,
                            message_size ? message.data() : nullptr, message_size);
    if (message_size) c.message = message.data();
    return c;
}

class RomIdentity : public ::testing::Test {
protected:
    // The two images share a title but differ in fill seed, region (1 vs 0) and version (2 vs 0),
    // so their SHA-256 values differ. Only the Japan row carries help text.
    void SetUp() override {
        game = lorom_image(0x40000, "MOSSEL TEST GAME", 1);
        other = lorom_image(0x40000, "MOSSEL TEST GAME", 2, 0, 0);
        game_sha = sha256_of(game);
        other_sha = sha256_of(other);
        // The rows hold c_str pointers into game_sha and other_sha, so those strings must outlive
        // rows and must not be reassigned afterwards.
        rows = {
            {"Mossel (USA)", game_sha.c_str(), nullptr, nullptr, nullptr},
            {"Mossel (Japan)", other_sha.c_str(), nullptr, nullptr,
             "The Japanese release has different text."},
        };
    }
    std::vector<uint8_t> game, other;
    std::string game_sha, other_sha;
    std::vector<known_rom> rows;
};

// Runs every outcome through one table: status 0 verified, 1 a listed but different dump, 2
// unrecognised, 3 an archive. Each outcome is tried with a game name (full message) and without
// one (short message).
TEST_F(RomIdentity, ClassificationMatrixWithMessages) {
    // The needed dump is named by the row holding the expected hash plus that hash, e.g. "Mossel
    // (USA) (SHA-256 <64 hex>)".
    std::string needed = "Mossel (USA) (SHA-256 " + game_sha + ")";
    std::vector<uint8_t> unknown = lorom_image(0x40000, "SOME OTHER GAME", 9, 2, 1);
    std::string unknown_sha = sha256_of(unknown);
    // Each vector starts with the well-known signature of its archive format and is listed in no
    // row, so only the signature can make it status 3.
    std::vector<uint8_t> zip = {'P', 'K', 3, 4, 20, 0, 0, 0};
    std::vector<uint8_t> seven = {0x37, 0x7A, 0xBC, 0xAF, 0x27, 0x1C, 0, 4};
    std::vector<uint8_t> rar = {'R', 'a', 'r', '!', 0x1A, 0x07, 0x01, 0};
    std::vector<uint8_t> gz = {0x1F, 0x8B, 8, 0};
    const char* help = "Headered and headerless copies both work.";

    struct row {
        const char* what;
        const std::vector<uint8_t>* image;
        const char* name;
        int status;
        const char* archive;
        int matched;
        std::string message;
    };
    // matched is the row index reported, or -1 when none matches. A wrong-dump message names the
    // matched row's label and puts that row's help before the caller's help. An unrecognised image
    // is described from its own header.
    const row table[] = {
        {"verified", &game, "Mossel", 0, nullptr, 0, ""},
        {"wrong dump, named", &other, "Mossel", 1, nullptr, 1,
         "This is Mossel (Japan). Mossel needs " + needed +
             ". The Japanese release has different text. " + help},
        {"wrong dump, short", &other, nullptr, 1, nullptr, 1,
         "Wrong ROM: this is Mossel (Japan). Select " + needed + "."},
        {"not recognised, named", &unknown, "Mossel", 2, nullptr, -1,
         "Its header reads \"SOME OTHER GAME\" v1.1 (Europe). This file does not match any known "
         "dump (its SHA-256 is " + unknown_sha + "). It may be another revision or region, a hack, "
         "a translation or a bad dump. Mossel needs " + needed + ". " + help},
        {"not recognised, short", &unknown, nullptr, 2, nullptr, -1,
         "Not a known dump (header \"SOME OTHER GAME\" v1.1, Europe). Select " + needed + "."},
        {"zip, named", &zip, "Mossel", 3, "ZIP", -1,
         "This is a ZIP archive, not a ROM. Extract it first, then select the .sfc or .smc file "
         "that was inside."},
        {"zip, short", &zip, nullptr, 3, "ZIP", -1,
         "This is a ZIP archive: extract the ROM from it first."},
        {"7-zip", &seven, nullptr, 3, "7-Zip", -1,
         "This is a 7-Zip archive: extract the ROM from it first."},
        {"rar", &rar, nullptr, 3, "RAR", -1, "This is a RAR archive: extract the ROM from it first."},
        {"gzip", &gz, nullptr, 3, "gzip", -1, "This is a gzip archive: extract the ROM from it first."},
    };
    for (const auto& r : table) {
        // expected is the USA hash in every case, so the Japan image is a wrong dump rather than
        // verified.
        classified c = classify(*r.image, rows, game_sha.c_str(), r.name, help);
        EXPECT_EQ(c.status, r.status) << r.what;
        EXPECT_EQ(c.result.status, r.status) << r.what;
        EXPECT_EQ(c.result.matched_row, r.matched) << r.what;
        // archive_kind is a readable name only for archives and stays null otherwise.
        if (r.archive) EXPECT_STREQ(c.result.archive_kind, r.archive) << r.what;
        else EXPECT_EQ(c.result.archive_kind, nullptr) << r.what;
        EXPECT_EQ(c.message, r.message) << r.what;
    }
}

TEST_F(RomIdentity, EmptyImageAndUnreadableFiles) {
    // An empty buffer is status 4, with its own message in both the named and the short form.
    classified named = classify({}, rows, game_sha.c_str(), "Mossel", "help");
    EXPECT_EQ(named.status, 4);
    EXPECT_EQ(named.message, "This file is empty.");
    EXPECT_EQ(classify({}, rows, game_sha.c_str(), nullptr, nullptr).message,
              "Cannot read this file (it is empty).");

    std::string dir = test_temp_dir("rom_identity_unreadable");
    std::string empty_file = dir + "/empty.sfc";
    // Creates an empty file by opening for writing and closing at once.
    std::fclose(std::fopen(empty_file.c_str(), "wb"));
    std::string huge_file = dir + "/huge.sfc";  // sparse: costs no disk
    std::fclose(std::fopen(huge_file.c_str(), "wb"));
    // One byte over rom_verify_max_file_size, so rom_verify_file refuses it before reading; its
    // message is the same as for a missing file.
    std::filesystem::resize_file(huge_file, rom_verify_max_file_size + 1);
    struct file_case {
        const char* what;
        std::string path;
        const char* name;
        const char* message;
    };
    // Every case returns status 4. Only the empty file gets a distinct message; a missing path, an
    // empty path, a directory and an oversized file all share the named "could not be read" text.
    const file_case cases[] = {
        {"missing, named", dir + "/missing.sfc", "Mossel",
         "This file could not be read. It may have been moved or deleted."},
        {"missing, short", dir + "/missing.sfc", nullptr, "Cannot read this file."},
        {"empty path", "", "Mossel", "This file could not be read. It may have been moved or deleted."},
        {"a directory", dir, "Mossel", "This file could not be read. It may have been moved or deleted."},
        {"empty file", empty_file, "Mossel", "This file is empty."},
        {"larger than any cartridge", huge_file, "Mossel",
         "This file could not be read. It may have been moved or deleted."},
    };
    for (const auto& c : cases) {
        // result is not initialised here, so the matched_row check relies on rom_verify_file
        // filling it even on failure.
        rom_check_result result;
        char message[256];
        EXPECT_EQ(rom_verify_file(c.path.c_str(), rows.data(), 2, game_sha.c_str(), c.name, nullptr,
                                  &result, message, sizeof message), 4) << c.what;
        EXPECT_EQ(result.matched_row, -1);
        EXPECT_STREQ(message, c.message) << c.what;
    }
}

TEST_F(RomIdentity, VerifyFileReadsTheWholeFileAndCopierHeaderIsSkipped) {
    std::string dir = test_temp_dir("rom_identity_files");
    // 512 bytes of 0xAA before the image. rom_verify_file must skip them for the digest to equal
    // game_sha and match row 0.
    std::vector<uint8_t> headered(512, 0xAA);
    headered.insert(headered.end(), game.begin(), game.end());
    struct file_case {
        const char* name;
        const std::vector<uint8_t>* bytes;
    };
    // Both the plain file and the headered one must verify as the same dump.
    for (const auto& f : {file_case{"plain.sfc", &game}, file_case{"copier.smc", &headered}}) {
        std::string path = dir + "/" + f.name;
        std::FILE* out = std::fopen(path.c_str(), "wb");
        std::fwrite(f.bytes->data(), 1, f.bytes->size(), out);
        std::fclose(out);
        rom_check_result result;
        char message[64];
        EXPECT_EQ(rom_verify_file(path.c_str(), rows.data(), 2, game_sha.c_str(), "Mossel", nullptr,
                                  &result, message, sizeof message), 0) << f.name;
        EXPECT_EQ(result.sha256_hex, game_sha) << f.name;
        EXPECT_EQ(result.matched_row, 0);
    }
}

TEST(RomIdentityHashing, CopierHeaderOnlyWhenLengthIsHalfAKilobyteOver) {
    // Mixing i with i>>9 makes bytes 512 apart differ, so wrongly skipping or keeping 512 bytes
    // changes every digest.
    std::vector<uint8_t> mib(0x100000);
    for (size_t i = 0; i < mib.size(); ++i) mib[i] = static_cast<uint8_t>(i ^ (i >> 9));
    std::vector<uint8_t> with_header(512, 0x55);
    with_header.insert(with_header.end(), mib.begin(), mib.end());
    // 1,048,576 + 512 = 1,049,088: exactly half a kilobyte over, which is the length that marks a
    // copier header.
    ASSERT_EQ(with_header.size(), 1049088u);

    // With no rows and no expectation classify only hashes, so just the digest fields are checked.
    classified whole = classify(mib, {}, nullptr, nullptr, nullptr);
    classified cut = classify(with_header, {}, nullptr, nullptr, nullptr);
    EXPECT_EQ(whole.result.sha256_hex, sha256_of(mib));
    // All three digests of the headered copy equal those of the bare MiB, so the header is cut
    // before any hashing.
    EXPECT_EQ(cut.result.sha256_hex, sha256_of(mib));
    EXPECT_EQ(cut.result.sha1_hex, sha1_of(mib));
    EXPECT_EQ(cut.result.crc32_hex, crc_of(mib));
    // 1 MiB + 1 KiB + 512 is cut too; 1 MiB + 256 is not.
    std::vector<uint8_t> odd(mib.begin(), mib.begin() + 256 + 1024);
    // odd holds 1,280 bytes, 256 over a whole kilobyte rather than 512, so nothing is skipped and
    // its digest covers all of it.
    EXPECT_EQ(classify(odd, {}, nullptr, nullptr, nullptr).result.sha256_hex, sha256_of(odd));
}

TEST_F(RomIdentity, ExpectedHashMatchesInAnyCaseAndWithoutExpectationAllIsAccepted) {
    // An upper-cased expectation still verifies, so the expected hash is compared without regard
    // to case.
    EXPECT_EQ(classify(game, rows, upper(game_sha).c_str(), "Mossel", nullptr).status, 0);
    // No expectation: accepted, but the hashes and the matched row are filled.
    classified c = classify(other, rows, nullptr, "Mossel", nullptr);
    EXPECT_EQ(c.status, 0);
    EXPECT_EQ(c.result.matched_row, 1);
    EXPECT_EQ(c.result.sha256_hex, other_sha);
    // rom_verify_file does not even open the file.
    rom_check_result result;
    // message starts as "junk", so the empty string afterwards shows it was written. An empty
    // expected hash counts as no expectation, so even a nonexistent path returns 0, with
    // matched_row -1.
    char message[16] = "junk";
    EXPECT_EQ(rom_verify_file("/no/such/file.sfc", rows.data(), 2, "", "Mossel", nullptr, &result,
                              message, sizeof message), 0);
    EXPECT_EQ(result.matched_row, -1);
    EXPECT_STREQ(message, "");
}

TEST_F(RomIdentity, RowMatchingRules) {
    std::string crc = crc_of(other);
    std::string sha1 = sha1_of(other);
    std::string lower_crc = crc;
    // A lowercase copy of the uppercase CRC, to show CRC comparison ignores case.
    for (auto& ch : lower_crc) ch = static_cast<char>(std::tolower(ch));
    struct match_case {
        const char* what;
        known_rom row;
        bool matches;
    };
    // A row with no SHA-256 (null or empty) can match by CRC. When SHA-1 and CRC are both given,
    // both must agree. A row with only empty hashes never matches. A match is status 1 because the
    // expectation names game, not other; no match is status 2.
    const match_case cases[] = {
        {"crc only, upper", {"c", "", "", crc.c_str(), nullptr}, true},
        {"crc only, lower", {"c", nullptr, nullptr, lower_crc.c_str(), nullptr}, true},
        {"sha1 and crc", {"c", nullptr, sha1.c_str(), crc.c_str(), nullptr}, true},
        {"sha1 right, crc wrong", {"c", nullptr, sha1.c_str(), "00000000", nullptr}, false},
        {"names no hash", {"c", "", nullptr, "", nullptr}, false},
    };
    for (const auto& c : cases) {
        classified r = classify(other, {c.row}, game_sha.c_str(), nullptr, nullptr);
        EXPECT_EQ(r.result.matched_row, c.matches ? 0 : -1) << c.what;
        EXPECT_EQ(r.status, c.matches ? 1 : 2) << c.what;
    }
}

TEST_F(RomIdentity, ALaterMatchingRowWinsOnlyWhenItIsTheExpectedDump) {
    std::string crc = crc_of(game);
    std::vector<known_rom> two = {{"by crc", nullptr, nullptr, crc.c_str(), nullptr},
                                  {"by sha", game_sha.c_str(), nullptr, nullptr, nullptr}};
    // Both rows match game. When the expectation is game's SHA-256, the second row, which carries
    // that hash, is reported; otherwise the first matching row, 0, stands.
    EXPECT_EQ(classify(game, two, game_sha.c_str(), nullptr, nullptr).result.matched_row, 1);
    EXPECT_EQ(classify(game, two, other_sha.c_str(), nullptr, nullptr).result.matched_row, 0);
}

TEST_F(RomIdentity, ArchiveListedAsAKnownDumpIsThatDump) {
    // Starts with the ZIP local signature and is otherwise arbitrary; its own SHA-256 is then
    // listed as a row.
    std::vector<uint8_t> zip = {'P', 'K', 5, 6, 0, 0, 0, 0, 0, 0};
    std::string zip_sha = sha256_of(zip);
    std::vector<known_rom> listed = rows;
    listed.push_back({"A zipped set", zip_sha.c_str(), nullptr, nullptr, nullptr});
    classified c = classify(zip, listed, game_sha.c_str(), nullptr, nullptr);
    // A listed hash takes precedence over archive detection: status 1, a known but different dump,
    // with no archive_kind.
    EXPECT_EQ(c.status, 1);
    EXPECT_EQ(c.result.archive_kind, nullptr);
}

TEST_F(RomIdentity, WithoutMessageBufferOnlyTheStatus) {
    // With no message buffer the status is still computed: 1 for the Japan dump, 2 for 300 bytes
    // of 0x01 that match no row.
    EXPECT_EQ(classify(other, rows, game_sha.c_str(), "Mossel", nullptr, 0).status, 1);
    std::vector<uint8_t> unknown(300, 1);
    EXPECT_EQ(classify(unknown, rows, game_sha.c_str(), "Mossel", nullptr, 0).status, 2);
}

TEST_F(RomIdentity, NeededDumpFallsBackToTheOriginalRomAndLabelToADifferentRom) {
    // An empty label and empty help. The matched dump is then called "a different ROM", and with
    // no row holding the expected hash the needed dump is called "the original ROM".
    std::vector<known_rom> unlabeled = {{"", other_sha.c_str(), nullptr, nullptr, ""}};
    classified c = classify(other, unlabeled, game_sha.c_str(), nullptr, nullptr);
    EXPECT_EQ(c.message, "Wrong ROM: this is a different ROM. Select the original ROM (SHA-256 " +
                             game_sha + ").");
}

TEST_F(RomIdentity, MessagesAreTruncatedToTheBuffer) {
    classified c = classify(other, rows, game_sha.c_str(), "Mossel", "help", 20);
    // A 20-byte buffer keeps 19 characters plus the terminator, and truncation leaves the status
    // unchanged.
    EXPECT_EQ(c.message, "This is Mossel (Jap");
    EXPECT_EQ(c.status, 1);
}

TEST(RomHeader, ScoreParts) {
    std::vector<uint8_t> image = lorom_image(0x10000, "TITLE", 0);
    // A complete LoROM header scores 9. In a 64 KiB image, offset 0xFFC1 puts the header bytes up
    // to offset 61 past the end, which scores -1.
    EXPECT_EQ(rom_header_score(image.data(), image.size(), 0x7FC0), 9);
    EXPECT_EQ(rom_header_score(image.data(), image.size(), 0xFFC0 + 1), -1);
    image[0x7FC0 + 21] = 0x21;  // HiROM map byte at a LoROM position
    // Setting the map byte to 0x21 at a LoROM position costs 2 points, from 9 to 7.
    EXPECT_EQ(rom_header_score(image.data(), image.size(), 0x7FC0), 7);
    image[0x7FC0 + 28] ^= 1;  // broken complement
    // A checksum and complement that no longer complement each other cost 4 more, leaving 3.
    EXPECT_EQ(rom_header_score(image.data(), image.size(), 0x7FC0), 3);
}

TEST(RomHeader, TextFormsAndChecksumVerdict) {
    // Double quotes in the title come back as spaces. Region 0 reads Japan and version byte 5
    // reads v1.5.
    std::vector<uint8_t> image = lorom_image(0x40000, "A \"QUOTED\" NAME", 3, 0, 5);
    char text[320];
    ASSERT_EQ(rom_header_text(image.data(), image.size(), 1, text, sizeof text), 1);
    EXPECT_STREQ(text, "header \"A  QUOTED  NAME\" v1.5, Japan");
    ASSERT_EQ(rom_header_describe(image.data(), image.size(), text, sizeof text), 1);
    EXPECT_STREQ(text, "Its header reads \"A  QUOTED  NAME\" v1.5 (Japan).");

    // With the sum broken and region 18 unnamed, both forms report the checksum failure where the
    // region stood.
    image[0x100] ^= 0xFF;  // patched: sum no longer matches
    image[0x7FC0 + 25] = 18;  // no region name
    rom_header_text(image.data(), image.size(), 1, text, sizeof text);
    EXPECT_STREQ(text, "header \"A  QUOTED  NAME\" v1.5, checksum mismatch");
    rom_header_describe(image.data(), image.size(), text, sizeof text);
    EXPECT_STREQ(text, "Its header reads \"A  QUOTED  NAME\" v1.5, but its checksum no longer "
                       "matches, so it has been patched or is a bad dump.");
}

TEST(RomHeader, ScoreOfFiveIsNotDescribed) {
    // An all-zero 64 KiB image scores 4 for the complementary pair and 1 for the reset vector.
    // Nothing else scores.
    std::vector<uint8_t> image(0x10000, 0);
    uint8_t* h = image.data() + 0x7FC0;
    h[28] = 0xFF; h[29] = 0xFF;  // complementary pair: 4
    h[61] = 0x80;                // reset vector: 1 (title is zero bytes, map byte 0)
    ASSERT_EQ(rom_header_score(image.data(), image.size(), 0x7FC0), 5);
    char text[64] = "junk";
    // rom_header_text returns 0 for this header and empties the buffer rather than leaving "junk".
    EXPECT_EQ(rom_header_text(image.data(), image.size(), 0, text, sizeof text), 0);
    EXPECT_STREQ(text, "");
    std::string sha(64, 'a');
    classified c = classify(image, {}, sha.c_str(), nullptr, nullptr);
    // Because the header is not described, the short unrecognised message goes straight to "Select
    // the original ROM".
    EXPECT_EQ(c.message.rfind("Not a known dump. Select the original ROM", 0), 0u) << c.message;
}

TEST(RomHeader, ChecksumOfAThreeMegabyteImageCountsTheLastMegabyteTwice) {
    // A 3 MiB image, which is not a power of two.
    std::vector<uint8_t> image(3 << 20);
    for (size_t i = 0; i < image.size(); ++i) image[i] = static_cast<uint8_t>((i * 31) >> 3);
    uint8_t* h = image.data() + 0x7FC0;
    std::memset(h, 'A', 21);
    h[21] = 0x20;
    h[25] = 0;  // Japan
    h[27] = 0;
    h[61] = 0x80;
    h[28] = 0xFF; h[29] = 0xFF; h[30] = 0; h[31] = 0;
    uint32_t sum = 0;
    // The checksum adds the first 2 MiB once and the last 1 MiB twice, as if the image filled 4
    // MiB. A result of 1 with no "checksum mismatch" confirms the reader uses this rule.
    for (size_t i = 0; i < (2u << 20); ++i) sum += image[i];
    for (size_t i = 2u << 20; i < image.size(); ++i) sum += 2u * image[i];
    uint16_t checksum = static_cast<uint16_t>(sum);
    h[30] = checksum & 0xFF; h[31] = checksum >> 8;
    h[28] = static_cast<uint8_t>(~checksum); h[29] = static_cast<uint8_t>(~checksum >> 8);
    char text[128];
    ASSERT_EQ(rom_header_text(image.data(), image.size(), 1, text, sizeof text), 1);
    EXPECT_STREQ(text, "header \"AAAAAAAAAAAAAAAAAAAAA\" v1.0, Japan");
}

TEST(RomTable, FindAndCompare) {
    std::vector<known_rom> rows = {{"a", "", nullptr, nullptr, nullptr},
                                   {"b", "ABCDEF", nullptr, nullptr, nullptr},
                                   {"c", "abcdef", nullptr, nullptr, nullptr}};
    // Lookup ignores case and returns the first match, so row 1 wins over row 2, and row 0's empty
    // hash never matches. An empty or null query, or a null table, gives -1.
    EXPECT_EQ(rom_table_find(rows.data(), 3, "abcDEF"), 1);
    EXPECT_EQ(rom_table_find(rows.data(), 3, ""), -1);
    EXPECT_EQ(rom_table_find(nullptr, 3, "abcdef"), -1);
    EXPECT_EQ(rom_table_find(rows.data(), 3, nullptr), -1);
    // Equal only when the lengths match, ignoring case. Two empty strings, or a null on either
    // side, count as unequal.
    EXPECT_TRUE(hash_hex_ieq("ab12", "AB12"));
    EXPECT_FALSE(hash_hex_ieq("ab12", "ab1"));
    EXPECT_FALSE(hash_hex_ieq("", ""));
    EXPECT_FALSE(hash_hex_ieq(nullptr, "ab"));
}

}  // namespace
