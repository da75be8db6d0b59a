// Unpacking mod archives: files land at the names the reader approved, every
// file is checked against its CRC-32, and any failure leaves nothing behind.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "mods/archive/zip_extract.h"
#include "mods/archive/zip_reader.h"
#include "tests/mods/bytes.h"
#include "tests/support/file_tree.h"
#include "tests/support/test_paths.h"
#include "tests/support/zip_builder.h"

namespace {

namespace fs = std::filesystem;

// Lists the archive first and extracts only if listing succeeds, so a bad directory fails before
// anything touches disk.
bool extract(const bytes& archive, const std::string& destination, std::string* error) {
    std::vector<zip_entry> entries;
    if (!zip_read_central_directory(archive, &entries, error)) return false;
    return zip_extract_all(archive, entries, destination, error);
}

// Covers deflate, folder entries, stored bytes with NULs, a backslash separator, a repeated name,
// an empty file and names with . and .. parts; deep and deep/er must appear though no entry names
// them.
TEST(ZipExtract, WritesFilesFoldersAndImplicitParents) {
    const std::string root = test_temp_dir("zip_extract");
    zip_build_archive a;
    a.entries.push_back(zip_deflated("manifest.toml", "id = \"demo\"\n"));
    a.entries.push_back(zip_directory("empty"));
    a.entries.push_back(zip_directory("textures"));
    a.entries.push_back(zip_stored("deep/er/file.bin", std::string("\0\1\2", 3)));
    // Level 9 deflate over a backslash name: hero.txt lands inside textures.
    a.entries.push_back(zip_deflated("textures\\hero.txt", std::string(10000, 'h'), 9));
    a.entries.push_back(zip_stored("twice.txt", "first"));
    // Same name twice: the later entry's content wins.
    a.entries.push_back(zip_stored("twice.txt", "second"));
    a.entries.push_back(zip_stored("empty.txt", ""));
    // a/../b.txt folds to b.txt, and the expected tree has no folder a, so only the folded name is
    // used.
    a.entries.push_back(zip_stored("a/../b.txt", "folded"));
    a.entries.push_back(zip_stored("c/./d.txt", "dot"));
    std::string error;
    ASSERT_TRUE(extract(build_zip(a), root + "/stage", &error)) << error;
    // tree_of maps each path under root to its content or "<dir>", the staging folder included.
    const std::map<std::string, std::string> expected = {
        {"stage", "<dir>"},
        {"stage/manifest.toml", "id = \"demo\"\n"},
        {"stage/empty", "<dir>"},
        {"stage/textures", "<dir>"},
        {"stage/textures/hero.txt", std::string(10000, 'h')},
        {"stage/deep", "<dir>"},
        {"stage/deep/er", "<dir>"},
        {"stage/deep/er/file.bin", std::string("\0\1\2", 3)},
        {"stage/twice.txt", "second"},
        {"stage/empty.txt", ""},
        {"stage/b.txt", "folded"},
        {"stage/c", "<dir>"},
        {"stage/c/d.txt", "dot"},
    };
    EXPECT_EQ(tree_of(root), expected);
}

// An entry marked as a Unix symlink whose content is a path becomes a regular file holding that
// text, so the second same-named entry overwrites that file rather than writing through a link.
TEST(ZipExtract, ALinkEntryBecomesAPlainFile) {
    const std::string root = test_temp_dir("zip_extract_link");
    zip_build_entry link = zip_stored("escape", "/etc/passwd");
    // The high byte of version made by is the host system; 3 is Unix.
    link.version_made_by = 3 << 8;            // made on Unix
    // Octal 0120777 is the symlink file type with full permissions; the Unix mode sits in the
    // upper 16 bits of the external attributes.
    link.external_attributes = 0120777u << 16;  // a symbolic link's mode
    zip_build_archive a;
    a.entries = {link, zip_stored("escape", "overwritten through the name, not a link")};
    std::string error;
    ASSERT_TRUE(extract(build_zip(a), root + "/stage", &error)) << error;
    EXPECT_FALSE(fs::is_symlink(root + "/stage/escape"));
    EXPECT_EQ(read_test_file(root + "/stage/escape"), "overwritten through the name, not a link");
}

// what labels the trace, entries builds the archive and message is the exact error expected.
struct failure_case {
    const char* what;
    std::vector<zip_build_entry> entries;
    std::string message;
};

std::vector<failure_case> failure_cases() {
    std::vector<failure_case> cases;
    // Flipping a payload bit after the CRC was computed; ok.txt is written first, so the tree
    // check also shows already written files are removed.
    zip_build_entry altered = zip_stored("data.bin", "packed bytes");
    altered.payload[0] ^= 1;
    cases.push_back({"stored data altered after packing", {zip_stored("ok.txt", "fine"), altered},
                     "ZIP entry checksum failed: data.bin"});
    // Level 0 emits stored blocks, so byte 100 is raw data inside a block; the stream stays valid
    // and only the CRC catches the change.
    zip_build_entry altered_deflate = zip_deflated("level.dat", std::string(2000, 'L') + std::string(1000, 'M'), 0);
    altered_deflate.payload[100] ^= 0x20;  // a stored-block byte: decodes, but to other data
    cases.push_back({"deflated data altered after packing", {altered_deflate}, "ZIP entry checksum failed: level.dat"});
    zip_build_entry corrupt = zip_deflated("corrupt.bin", "some text to pack, some text to pack");
    // The first byte's low three bits are BFINAL and the two-bit block type; OR 0x06 sets type 3,
    // which DEFLATE reserves, so inflate rejects it.
    corrupt.payload[0] |= 0x06;  // block type 3
    cases.push_back({"corrupt deflate stream", {corrupt}, "cannot inflate ZIP entry: corrupt.bin"});
    zip_build_entry short_stream = zip_deflated("short.bin", "some text");
    // The stream yields one byte fewer than declared, and that is an inflate failure, not a short
    // file.
    short_stream.uncompressed_size += 1;
    cases.push_back({"stream one byte short", {short_stream}, "cannot inflate ZIP entry: short.bin"});
    zip_build_entry claims_more = zip_deflated("big.bin", std::string(600, 'b'));
    // The header claims 255 MiB but the stream decodes to 600 bytes; the mismatch is reported as
    // an inflate failure.
    claims_more.uncompressed_size = 255u << 20;
    cases.push_back({"small stream claiming 255 MiB", {claims_more}, "cannot inflate ZIP entry: big.bin"});
    zip_build_entry inconsistent = zip_stored("odd.bin", "abc");
    // A stored entry's compressed and uncompressed sizes must match; this one says 3 and 2.
    inconsistent.uncompressed_size = 2;
    cases.push_back({"stored sizes differ", {inconsistent}, "stored ZIP entry has inconsistent size"});
    zip_build_entry bad_local = zip_stored("x.bin", "abc");
    // The listing never reads local headers, so a zeroed local signature is caught only during
    // extraction.
    bad_local.local_signature = 0;
    cases.push_back({"bad local header", {bad_local}, "ZIP local entry is invalid"});
    // The last three cases clash a file with a folder of the same name; the first two messages end
    // with the system's reason text.
    cases.push_back({"file where a folder must go", {zip_stored("a", "file"), zip_stored("a/b", "x")},
                     "cannot create archive parent directory: Not a directory"});
    cases.push_back({"file where a folder entry goes", {zip_stored("a", "file"), zip_directory("a")},
                     "cannot create archive directory: Not a directory"});
    cases.push_back({"folder where a file must go", {zip_directory("x"), zip_stored("x", "file")},
                     "cannot extract archive entry: x"});
    return cases;
}

// keep.txt stands beside the staging folder; after each failure the tree must equal the snapshot,
// so the staging folder and everything written into it is gone and nothing outside changed.
TEST(ZipExtract, FailuresLeaveNoStagingFolder) {
    for (const failure_case& c : failure_cases()) {
        SCOPED_TRACE(c.what);
        const std::string root = test_temp_dir("zip_extract_fail");
        write_test_file(root + "/keep.txt", "kept");
        const auto before = tree_of(root);
        zip_build_archive a;
        a.entries = c.entries;
        std::string error;
        EXPECT_FALSE(extract(build_zip(a), root + "/stage", &error));
        EXPECT_EQ(error, c.message);
        EXPECT_EQ(tree_of(root), before);
    }
}

// An existing destination is refused outright rather than merged into, and mine.txt keeps its
// content.
TEST(ZipExtract, RefusesAnExistingDestinationAndUnsafeEntries) {
    const std::string root = test_temp_dir("zip_extract_refuse");
    fs::create_directory(root + "/stage");
    write_test_file(root + "/stage/mine.txt", "mine");
    zip_build_archive a;
    a.entries.push_back(zip_stored("mine.txt", "theirs"));
    const bytes archive = build_zip(a);
    std::string error;
    EXPECT_FALSE(extract(archive, root + "/stage", &error));
    EXPECT_EQ(error, "cannot create staging directory: File exists");
    EXPECT_EQ(read_test_file(root + "/stage/mine.txt"), "mine");

    // A link standing where the staging folder goes is not followed either.
    fs::create_directory(root + "/elsewhere");
    // linked points at elsewhere; extracting to linked fails and elsewhere stays empty, so the
    // staging folder is not made through the link.
    fs::create_directory_symlink(root + "/elsewhere", root + "/linked");
    EXPECT_FALSE(extract(archive, root + "/linked", &error));
    EXPECT_TRUE(fs::is_empty(root + "/elsewhere"));

    // Entries that did not come through the reader are checked again.
    std::vector<zip_entry> entries;
    ASSERT_TRUE(zip_read_central_directory(archive, &entries, &error));
    // Names swapped in after listing: a parent escape, an absolute path, an escape after folding
    // and a control byte; each is rejected with "unsafe ZIP path: " before anything, fresh
    // included, is created.
    for (const char* name : {"../mine.txt", "/tmp/x", "a/../../x", "a\x01"}) {
        entries[0].name = name;
        const auto before = tree_of(root);
        EXPECT_FALSE(zip_extract_all(archive, entries, root + "/fresh", &error)) << name;
        EXPECT_EQ(error.rfind("unsafe ZIP path: ", 0), 0u) << error;
        EXPECT_EQ(tree_of(root), before) << name;
    }
}

// However many files share a folder, the folder is made once per extraction;
// folders met only as parents, and folder entries, count the same.
TEST(ZipExtract, EachFolderIsMadeOnce) {
    // Forty d components, 64 files in the deepest folder, a folder entry naming that same folder,
    // two subfolders below it, an empty folder inside the chain and one top-level file.
    const std::string root = test_temp_dir("zip_extract_deep");
    std::string deep;
    for (int depth = 0; depth < 40; ++depth) deep += "d/";
    zip_build_archive a;
    for (int n = 0; n < 64; ++n) a.entries.push_back(zip_stored(deep + "f" + std::to_string(n), "x"));
    a.entries.push_back(zip_directory(deep.substr(0, deep.size() - 1)));
    a.entries.push_back(zip_stored(deep + "left/f", "l"));
    a.entries.push_back(zip_stored(deep + "right/f", "r"));
    a.entries.push_back(zip_directory("d/d/empty"));
    a.entries.push_back(zip_stored("top.txt", "t"));
    const uint64_t before = zip_extract_folder_creations();
    std::string error;
    ASSERT_TRUE(extract(build_zip(a), root + "/stage", &error)) << error;
    // 40 chain folders plus left, right and empty make 43; the 64 files, the folder entry and the
    // d/d prefix of empty add none, and the staging folder itself is not among the 43.
    EXPECT_EQ(zip_extract_folder_creations() - before, 40u + 3u) << "the chain, left, right and empty";
    EXPECT_EQ(read_test_file(root + "/stage/" + deep + "f63"), "x");
    EXPECT_EQ(read_test_file(root + "/stage/" + deep + "right/f"), "r");
    EXPECT_TRUE(fs::is_directory(root + "/stage/d/d/empty"));
    EXPECT_EQ(read_test_file(root + "/stage/top.txt"), "t");

    // The next extraction remembers nothing of this one.
    const uint64_t second = zip_extract_folder_creations();
    ASSERT_TRUE(extract(build_zip(a), root + "/again", &error)) << error;
    EXPECT_EQ(zip_extract_folder_creations() - second, 40u + 3u);
    EXPECT_EQ(read_test_file(root + "/again/" + deep + "left/f"), "l");
}

// The whole tree goes, including a directory link inside it, yet the file behind the link stays; a
// second call on the missing folder neither throws nor reports anything.
TEST(ZipExtract, RemoveStagingDirTakesEverythingAndIgnoresErrors) {
    const std::string root = test_temp_dir("zip_extract_remove");
    fs::create_directories(root + "/stage/a/b");
    write_test_file(root + "/stage/a/b/c.txt", "x");
    fs::create_directory(root + "/outside");
    write_test_file(root + "/outside/keep.txt", "kept");
    fs::create_directory_symlink(root + "/outside", root + "/stage/link");
    remove_staging_dir(root + "/stage");
    EXPECT_FALSE(fs::exists(root + "/stage"));
    EXPECT_EQ(read_test_file(root + "/outside/keep.txt"), "kept");
    remove_staging_dir(root + "/stage");  // gone already: no error, nothing thrown
}

}  // namespace
