// The mod archive reader: one table over its messages with archives built
// field by field, name safety, entry data location and whole-file reads.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "mods/archive/inflate.h"
#include "mods/archive/read_file_bytes.h"
#include "mods/archive/zip_path.h"
#include "mods/archive/zip_reader.h"
#include "tests/mods/bytes.h"
#include "tests/support/test_paths.h"
#include "tests/support/zip_builder.h"

namespace {

// Wraps one entry in an archive with the builder's defaults for every other field.
zip_build_archive one_entry(zip_build_entry entry) {
    zip_build_archive a;
    a.entries.push_back(std::move(entry));
    return a;
}

// A stored entry with an empty payload that only claims a size, so the listing's size total can be
// driven without large data; only the listing reads these archives.
zip_build_entry with_sizes(uint32_t uncompressed) {
    zip_build_entry e = zip_stored("big.bin", "");
    e.uncompressed_size = uncompressed;
    return e;
}

// archive is a factory, so each case builds its bytes only when the loop reaches it.
struct reader_case {
    const char* what;
    std::function<bytes()> archive;
    std::string message;  // "" when the listing succeeds
};

std::vector<reader_case> reader_cases() {
    std::vector<reader_case> cases;
    // 21 bytes is one short of the 22-byte end record, the smallest possible archive.
    cases.push_back({"21 bytes", [] { return bytes(21, 0); }, "not a ZIP archive"});
    // Long enough to hold an end record but with no signature anywhere.
    cases.push_back({"no end record", [] { return bytes(100, 'x'); }, "ZIP end record is missing"});
    // Nothing but an end record: zero entries, listed without error.
    cases.push_back({"empty archive", [] { return build_zip({}); }, ""});
    // 65,535 is the largest comment the 16-bit length field holds; the end record must still be
    // found behind it.
    cases.push_back({"65,535 comment bytes",
                     [] {
                         zip_build_archive a = one_entry(zip_stored("manifest.toml", "id"));
                         a.comment.assign(65535, 'c');
                         return build_zip(a);
                     },
                     ""});
    // With one more trailing byte the end record sits further from the end than the reader
    // searches back, so it is reported missing.
    cases.push_back({"65,536 bytes after the record",
                     [] {
                         zip_build_archive a = one_entry(zip_stored("manifest.toml", "id"));
                         a.comment.assign(65536, 'c');
                         return build_zip(a);
                     },
                     "ZIP end record is missing"});
    // 4,096 entries is accepted and 4,097 refused with the limit in the message.
    for (uint32_t count : {4096u, 4097u}) {
        cases.push_back({count == 4096 ? "4,096 entries" : "4,097 entries",
                         [count] {
                             zip_build_archive a;
                             for (uint32_t i = 0; i < count; ++i)
                                 a.entries.push_back(zip_stored("f" + std::to_string(i), ""));
                             return build_zip(a);
                         },
                         count == 4096 ? "" : "ZIP archive has more entries than the limit of 4096"});
    }
    // A directory size of 1000 runs past the end of this small file.
    cases.push_back({"directory past the end",
                     [] {
                         zip_build_archive a = one_entry(zip_stored("a", "x"));
                         a.directory_size = 1000;
                         return build_zip(a);
                     },
                     "ZIP central directory is invalid"});
    // Added in 32 bits, 0xFFFFFF00 + 0x200 wraps to 0x100, a position inside the file; this is
    // refused, so the sum is checked without wrapping.
    cases.push_back({"directory offset and size wrapping 32 bits",
                     [] {
                         zip_build_archive a = one_entry(zip_stored("a", "x"));
                         a.directory_offset = 0xFFFFFF00;
                         a.directory_size = 0x200;
                         return build_zip(a);
                     },
                     "ZIP central directory is invalid"});
    // The end record counts two entries but the directory holds only one record, so reading the
    // second fails.
    cases.push_back({"more entries counted than recorded",
                     [] {
                         zip_build_archive a = one_entry(zip_stored("a", "x"));
                         a.total_entries = 2;
                         return build_zip(a);
                     },
                     "ZIP entry record is invalid"});
    // One bit off the central header signature 0x02014b50.
    cases.push_back({"wrong central signature",
                     [] {
                         zip_build_entry e = zip_stored("a", "x");
                         e.central_signature = 0x02014b51;
                         return build_zip(one_entry(e));
                     },
                     "ZIP entry record is invalid"});
    // Flag bit 0 marks encryption; with method 12 too, the encryption message is the one given, so
    // that check comes first.
    cases.push_back({"encrypted with method 12",
                     [] {
                         zip_build_entry e = zip_stored("a", "x");
                         e.flags = 1;
                         e.method = 12;
                         return build_zip(one_entry(e));
                     },
                     "encrypted ZIP entries are not supported"});
    // Without the encryption flag the same method is refused as unsupported; the other archives
    // here use 0 (stored) and 8 (deflate).
    cases.push_back({"method 12",
                     [] {
                         zip_build_entry e = zip_stored("a", "x");
                         e.method = 12;
                         return build_zip(one_entry(e));
                     },
                     "ZIP compression method is not supported"});
    // A name length of 200 runs past the end of the central directory.
    cases.push_back({"name past the end",
                     [] {
                         zip_build_entry e = zip_stored("a", "x");
                         e.central_name_length = 200;
                         return build_zip(one_entry(e));
                     },
                     "ZIP entry name is truncated"});
    // Each pass sets one of five 32-bit fields to 0xFFFFFFFF, the marker that the real value is in
    // a ZIP64 extra; any one of them draws the same refusal. field is captured by value so each
    // factory keeps its own.
    for (int field = 0; field < 5; ++field) {
        cases.push_back({"a 0xFFFFFFFF field",
                         [field] {
                             zip_build_entry e = zip_stored("a", "x");
                             zip_build_archive a;
                             if (field == 0) e.compressed_size = 0xFFFFFFFF;
                             if (field == 1) e.uncompressed_size = 0xFFFFFFFF;
                             if (field == 2) e.local_header_offset = 0xFFFFFFFF;
                             a.entries.push_back(e);
                             if (field == 3) a.directory_size = 0xFFFFFFFF;
                             if (field == 4) a.directory_offset = 0xFFFFFFFF;
                             return build_zip(a);
                         },
                         "ZIP64 archives are not supported"});
    }
    // Two entries of 2^27 bytes total exactly 2^28, 256 MiB, which is allowed; the folder entry
    // between them adds nothing.
    cases.push_back({"sizes summing to 256 MiB",
                     [] {
                         zip_build_archive a;
                         a.entries = {with_sizes(1u << 27), zip_directory("d"), with_sizes(1u << 27)};
                         return build_zip(a);
                     },
                     ""});
    // One byte over 256 MiB in total is refused.
    cases.push_back({"sizes summing to 256 MiB and one byte",
                     [] {
                         zip_build_archive a;
                         a.entries = {with_sizes(1u << 27), with_sizes((1u << 27) + 1)};
                         return build_zip(a);
                     },
                     "expanded archive exceeds the size limit"});
    // Folders: each counted once, whether an entry names it or lies below it.
    cases.push_back({"4,096 folders: a folder of its own for each file, under one parent",
                     [] {
                         // The folder t plus t/0 to t/4094 make 4,096 folders; manifest.toml at
                         // the top adds none.
                         zip_build_archive a = one_entry(zip_stored("manifest.toml", "id"));
                         for (int i = 0; i < 4095; ++i)
                             a.entries.push_back(zip_stored("t/" + std::to_string(i) + "/x", ""));
                         return build_zip(a);
                     },
                     ""});
    // Swapping manifest.toml for u/x adds folder u, making 4,097.
    cases.push_back({"4,097 folders",
                     [] {
                         zip_build_archive a = one_entry(zip_stored("u/x", ""));
                         for (int i = 0; i < 4095; ++i)
                             a.entries.push_back(zip_stored("t/" + std::to_string(i) + "/x", ""));
                         return build_zip(a);
                     },
                     "expanded archive exceeds the folder limit"});
    // Each folder entry t/i and the file t\i\x name the same folder once the backslashes become
    // slashes, so the count is t plus 2,048, not twice that.
    cases.push_back({"folder entries and the folders their files imply, counted once",
                     [] {
                         zip_build_archive a;
                         for (int i = 0; i < 2048; ++i) {
                             a.entries.push_back(zip_directory("t/" + std::to_string(i)));
                             a.entries.push_back(zip_stored("t\\" + std::to_string(i) + "\\x", ""));
                         }
                         return build_zip(a);
                     },
                     ""});
    // Each name is i/ then 249 d/ parts then f, 250 folders per file and over a million in all,
    // refused by the folder limit; each name stays within the 512-character limit, so only the
    // folder count refuses it.
    cases.push_back({"4,095 files, each under its own chain of 250 folders",
                     [] {
                         std::string chain;
                         for (int depth = 1; depth < 250; ++depth) chain += "d/";
                         zip_build_archive a = one_entry(zip_stored("manifest.toml", "id"));
                         for (int i = 0; i < 4095; ++i)
                             a.entries.push_back(zip_stored(std::to_string(i) + "/" + chain + "f", "x"));
                         return build_zip(a);
                     },
                     "expanded archive exceeds the folder limit"});
    // The sizes wrap to 0x10 in 32 bits; the reader still reports the size limit.
    cases.push_back({"sizes wrapping 32 bits",
                     [] {
                         zip_build_archive a;
                         a.entries = {with_sizes(0xFFFFFFF0), with_sizes(0x20)};
                         return build_zip(a);
                     },
                     "expanded archive exceeds the size limit"});
    return cases;
}

// Success must leave the error string as it was, so the reader writes error only when it fails.
TEST(ZipReader, MessagesForEachKindOfArchive) {
    for (const reader_case& c : reader_cases()) {
        SCOPED_TRACE(c.what);
        const bytes archive = c.archive();
        std::vector<zip_entry> entries;
        std::string error = "untouched";
        const bool ok = zip_read_central_directory(archive, &entries, &error);
        if (c.message.empty()) {
            EXPECT_TRUE(ok) << error;
            EXPECT_EQ(error, "untouched");
        } else {
            EXPECT_FALSE(ok);
            EXPECT_EQ(error, c.message);
        }
    }
}

// 513 characters is refused, 512 accepted.
TEST(ZipReader, NamesAreCheckedAndListedWithSlashes) {
    const std::string long_name(513, 'n');
    struct name_case {
        std::string name;
        bool safe;
        std::string shown;  // the name in the message
    };
    // shown is the name as the message prints it, with backslashes turned into slashes and NUL,
    // control bytes and 0x7f turned into '?'. A drive-letter prefix is refused even without a
    // slash, and .. is refused only where it climbs out of the archive or ends the name.
    const std::vector<name_case> cases = {
        {"/etc/passwd", false, "/etc/passwd"},
        {"\\windows", false, "/windows"},
        {"C:evil", false, "C:evil"},
        {"z:/x", false, "z:/x"},
        {"../x", false, "../x"},
        {"a/../../x", false, "a/../../x"},
        {"a\\..\\..\\x", false, "a/../../x"},
        {"a/..", false, "a/.."},
        {"a//", false, "a//"},
        {".", false, "."},
        {"a/.", false, "a/."},
        {long_name, false, long_name},
        {std::string("a\0b", 3), false, "a?b"},
        {"a\x01" "b\x1f\x7f", false, "a?b??"},
        {"a/./b", true, ""},
        {"a/../b", true, ""},
        {"manifest.toml", true, ""},
        {std::string(512, 'n'), true, ""},
        {"textures\\hero.png", true, ""},
        {"dir/", true, ""},
        {"C", true, ""},
        {"a//b", true, ""},
    };
    for (const name_case& c : cases) {
        SCOPED_TRACE(zip_path_printable(c.name));
        std::vector<zip_entry> entries;
        std::string error;
        const bool ok = zip_read_central_directory(build_zip(one_entry(zip_stored(c.name, ""))), &entries, &error);
        ASSERT_EQ(ok, c.safe) << error;
        if (!c.safe) {
            EXPECT_EQ(error, "unsafe ZIP path: " + c.shown);
        }
    }
    std::vector<zip_entry> entries;
    // The error pointer may be null. The listed name has slashes, and with no trailing slash the
    // entry is a file.
    ASSERT_TRUE(zip_read_central_directory(build_zip(one_entry(zip_stored("textures\\hero.png", ""))), &entries,
                                           nullptr));
    EXPECT_EQ(entries[0].name, "textures/hero.png");
    EXPECT_FALSE(entries[0].is_dir);
}

// Folding drops . and empty parts, resolves .. against the part before it and turns backslashes
// into slashes.
TEST(ZipPath, FoldedNameIsTheCheckedName) {
    EXPECT_EQ(zip_path_folded("a/../b"), "b");
    EXPECT_EQ(zip_path_folded("a/./b//c"), "a/b/c");
    EXPECT_EQ(zip_path_folded("a\\b"), "a/b");
}

// A five-byte prefix shifts every offset. The described entry has zero sizes in its local header,
// a local name and extra that differ from the central ones, and a central extra and comment;
// listing must take its fields from the central record, and locating must skip the local header by
// its own name and extra lengths.
TEST(ZipReader, ListsFieldsAndLocatesData) {
    zip_build_archive a;
    a.prefix.assign(5, 'p');
    a.entries.push_back(zip_deflated("manifest.toml", "id = \"demo\"\nversion = \"1.0\"\n"));
    a.entries.push_back(zip_directory("textures"));
    zip_build_entry described = zip_deflated("textures/hero.bin", std::string(5000, 'h'));
    described.flags = 8;  // sizes in a data descriptor, zeros in the local header
    described.local_extra.assign(9, 'e');
    described.local_name = "local-name-differs";
    described.central_extra.assign(4, 'x');
    described.central_comment = "comment";
    a.entries.push_back(described);
    const bytes archive = build_zip(a);

    std::vector<zip_entry> entries;
    ASSERT_TRUE(zip_read_central_directory(archive, &entries, nullptr));
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[1].name, "textures/");
    EXPECT_TRUE(entries[1].is_dir);
    const zip_entry& e = entries[2];
    EXPECT_EQ(e.name, "textures/hero.bin");
    EXPECT_EQ(e.method, 8);
    EXPECT_EQ(e.crc32, described.crc32);
    EXPECT_EQ(e.uncompressed_size, 5000u);
    // offset is an absolute position in the archive and length the compressed payload size.
    uint64_t offset = 0, length = 0;
    ASSERT_TRUE(zip_locate_entry_data(archive, e, &offset, &length, nullptr));
    ASSERT_EQ(length, described.payload.size());
    EXPECT_TRUE(std::equal(described.payload.begin(), described.payload.end(), archive.begin() + ptrdiff_t(offset)));
    bytes out;
    // Inflating the located bytes to the listed size gives back the original 5000 bytes.
    ASSERT_TRUE(inflate_raw(archive.data() + offset, length, e.uncompressed_size, &out));
    EXPECT_EQ(out, bytes(5000, 'h'));
}

TEST(ZipReader, LocalHeaderAndPayloadBounds) {
    const bytes archive = build_zip(one_entry(zip_stored("a", "hello")));
    std::vector<zip_entry> entries;
    ASSERT_TRUE(zip_read_central_directory(archive, &entries, nullptr));
    const zip_entry good = entries[0];
    struct locate_case {
        const char* what;
        uint32_t local_offset;
        uint32_t compressed_size;
        const char* message;
    };
    // Offsets are built from the archive's length so that each case lands just at or past a
    // boundary.
    const uint32_t size = uint32_t(archive.size());
    // At size nothing remains, at size - 29 one byte too few for the 30-byte local header, at 1
    // there is no signature; then a payload as long as the whole file, and one whose end wraps 32
    // bits.
    const locate_case cases[] = {
        {"past the end", size, 5, "ZIP local entry is invalid"},
        {"29 bytes before the end", size - 29, 0, "ZIP local entry is invalid"},
        {"not a local header", 1, 5, "ZIP local entry is invalid"},
        {"payload past the end", 0, size, "ZIP entry payload is invalid"},
        {"payload wrapping 32 bits", 0, 0xFFFFFFF0, "ZIP entry payload is invalid"},
    };
    for (const locate_case& c : cases) {
        zip_entry e = good;
        e.local_header_offset = c.local_offset;
        e.compressed_size = c.compressed_size;
        uint64_t offset = 0, length = 0;
        std::string error;
        EXPECT_FALSE(zip_locate_entry_data(archive, e, &offset, &length, &error)) << c.what;
        EXPECT_EQ(error, c.message) << c.what;
    }
    // One bit off the local signature: the listing still succeeds, because only locating the data
    // reads the local header.
    zip_build_entry bad_signature = zip_stored("a", "hello");
    bad_signature.local_signature = 0x04034b51;
    const bytes damaged = build_zip(one_entry(bad_signature));
    ASSERT_TRUE(zip_read_central_directory(damaged, &entries, nullptr));
    uint64_t offset, length;
    std::string error;
    EXPECT_FALSE(zip_locate_entry_data(damaged, entries[0], &offset, &length, &error));
    EXPECT_EQ(error, "ZIP local entry is invalid");
}

// A missing path and a folder both give "cannot open" with the path.
TEST(ReadFileBytes, LimitAndMessages) {
    const std::string folder = test_temp_dir("read_file_bytes");
    bytes out;
    std::string error = "untouched";
    const std::string missing = folder + "/missing.rededed";
    EXPECT_FALSE(read_file_bytes(missing, &out, &error));
    EXPECT_EQ(error, "cannot open " + missing);

    const std::string directory = folder + "/folder.rededed";
    std::filesystem::create_directory(directory);
    EXPECT_FALSE(read_file_bytes(directory, &out, &error));
    EXPECT_EQ(error, "cannot open " + directory) << "only a regular file is read";

    const std::string empty = folder + "/empty.rededed";
    write_test_file(empty, "");
    error = "untouched";
    // out is filled first to show that an empty file leaves it empty, returns true and leaves
    // error untouched.
    out.assign(3, 1);
    EXPECT_TRUE(read_file_bytes(empty, &out, &error));
    EXPECT_TRUE(out.empty());
    EXPECT_EQ(error, "untouched");

    // Sparse files: no disk space for the 256 MiB.
    const std::string limit = folder + "/limit.rededed";
    write_test_file(limit, "PK");
    // A file of exactly archive_size_limit bytes is read whole with its first byte intact; one
    // byte more is refused with "archive is too large".
    std::filesystem::resize_file(limit, archive_size_limit);
    ASSERT_TRUE(read_file_bytes(limit, &out, &error)) << error;
    EXPECT_EQ(out.size(), archive_size_limit);
    EXPECT_EQ(out[0], 'P');
    // Frees the 256 MiB buffer before the next read.
    out = bytes();
    std::filesystem::resize_file(limit, archive_size_limit + 1);
    EXPECT_FALSE(read_file_bytes(limit, &out, &error));
    EXPECT_EQ(error, "archive is too large");
    // Removing the file keeps the large sparse file out of the temp folder once the check is done.
    std::filesystem::remove(limit);
}

}  // namespace
