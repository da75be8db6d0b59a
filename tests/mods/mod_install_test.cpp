// Installing archives: a complete package lands in packages/{id}/{version}
// in one step, and every refusal leaves the mods folder, the archive's folder
// and any existing install exactly as they were.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "mods/archive/zip_extract.h"
#include "mods/install/mod_install.h"
#include "tests/mods/package_fixture.h"
#include "tests/support/file_tree.h"
#include "tests/support/test_paths.h"
#include "tests/support/zip_builder.h"

namespace {

namespace fs = std::filesystem;

// The manifest sits at the archive root and is deflated, unlike the stored entries most tests add.
zip_build_entry manifest_entry(const std::string& id, const std::string& version) {
    return zip_deflated("manifest.toml", manifest_text(id, version));
}

// Archives are written to root, beside the mods folder, so tree_of(root) covers both the mods
// folder and the archive's own folder.
struct install_test : testing::Test {
    std::string root = test_temp_dir("install");
    std::string mods = root + "/mods";

    void SetUp() override {
        // An earlier install that no failure may touch.
        fs::create_directories(mods + "/packages/pkg/0.9/data");
        write_test_file(mods + "/packages/pkg/0.9/manifest.toml", manifest_text("pkg", "0.9"));
        write_test_file(mods + "/packages/pkg/0.9/data/level.bin", "old level");
    }
    // The default name carries the .rededed extension that install requires.
    std::string archive(const zip_build_archive& zip, const std::string& name = "pack.rededed") {
        const std::vector<uint8_t> bytes = build_zip(zip);
        const std::string path = root + "/" + name;
        write_test_file(path, std::string(bytes.begin(), bytes.end()));
        return path;
    }
    // id and version are reset before every call so a test can tell whether the install wrote
    // them; every refusal must leave both as "untouched".
    bool install(const std::string& path, std::string* error, bool replace = false) {
        id = "untouched";
        version = "untouched";
        return install_mod_archive(mods, path, &id, &version, error, replace);
    }
    std::string id, version;
};

TEST_F(install_test, PackageLandsWithItsFoldersAndNoStagingLeft) {
    // The link target text must land as the contents of an ordinary file, never as a symbolic
    // link.
    zip_build_entry link = zip_stored("music/link", "/etc/passwd");
    link.version_made_by = 0x031E;              // made on Unix
    link.external_attributes = 0120777u << 16;  // a symbolic link there
    // "a/../b" folds to "b" and must not create an "a" folder; the explicit directory entry yields
    // an empty folder.
    const std::string path = archive(zip_of({zip_directory("empty"), zip_stored("deep/er/file.txt", "deep"),
                                             manifest_entry("pkg", "1.0"), zip_deflated("a/../b", "folded"), link}));
    std::string error;
    ASSERT_TRUE(install(path, &error)) << error;
    EXPECT_EQ(id, "pkg");
    EXPECT_EQ(version, "1.0");
    const std::string target = mods + "/packages/pkg/1.0";
    EXPECT_TRUE(fs::is_directory(target + "/empty"));
    EXPECT_EQ(read_test_file(target + "/deep/er/file.txt"), "deep");
    EXPECT_EQ(read_test_file(target + "/b"), "folded");
    EXPECT_FALSE(fs::exists(target + "/a"));
    EXPECT_FALSE(fs::is_symlink(target + "/music/link"));
    EXPECT_EQ(read_test_file(target + "/music/link"), "/etc/passwd");
    EXPECT_EQ(read_test_file(mods + "/packages/pkg/0.9/data/level.bin"), "old level");
    // Only packages remains in the mods folder, so no staging folder survives a successful
    // install.
    for (const fs::directory_entry& e : fs::directory_iterator(mods)) EXPECT_EQ(e.path().filename(), "packages");
}

// Both staging folders hold a half-written file. Only the one backdated by five minutes is
// removed, so the age cut-off is above zero and at most five minutes.
TEST_F(install_test, StagingFoldersOfKilledInstallsGoOnceTheyAreOld) {
    for (const char* name : {".staging-1", ".staging-2"}) {
        fs::create_directories(mods + "/" + name + "/data");
        write_test_file(mods + "/" + name + "/data/half.bin", "half");
    }
    fs::last_write_time(mods + "/.staging-1", fs::file_time_type::clock::now() - std::chrono::minutes(5));
    std::string error;
    ASSERT_TRUE(install(archive(zip_of({manifest_entry("pkg", "1.0")})), &error)) << error;
    EXPECT_FALSE(fs::exists(mods + "/.staging-1")) << "killed long ago";
    EXPECT_TRUE(fs::exists(mods + "/.staging-2/data/half.bin")) << "may belong to an install still running";
}

TEST_F(install_test, RefusalsChangeNothing) {
    zip_build_entry altered = zip_stored("data/level.bin", "new level");
    // Flipping one bit of the payload makes it disagree with its checksum, as the expected message
    // shows.
    altered.payload[0] ^= 1;
    // The manifest gets a backslash-t escape; the expected message shows the resulting character
    // as ?, just as the NUL in 1\0x shows as 1?x.
    zip_build_entry version_tab = manifest_entry("pkg", "\\t1");
    struct refusal {
        const char* what;
        zip_build_archive zip;
        std::string name;
        std::string message;
    };
    const std::string engine_message = "Coverage Capture is an engine-owned mod; it cannot be replaced by a package.";
    const std::string folder_message = "package version cannot be used as a folder name: ";
    // The extension check is case sensitive, needs a name before the dot and must be the last
    // extension. The manifest must be a root file. An existing version is refused without replace.
    // Versions that cannot serve as a single folder name, such as ones with slashes, backslashes,
    // colons or only dots, are refused.
    const std::vector<refusal> cases = {
        {"capital extension", zip_of({manifest_entry("pkg", "1.0")}), "pack.REDEDED",
         "SNES mod archives must use the .rededed extension"},
        {"only a dot name", zip_of({manifest_entry("pkg", "1.0")}), ".rededed",
         "SNES mod archives must use the .rededed extension"},
        {"another extension", zip_of({manifest_entry("pkg", "1.0")}), "pack.rededed.zip",
         "SNES mod archives must use the .rededed extension"},
        {"manifest in a sub-folder", zip_of({zip_stored("pkg/manifest.toml", manifest_text("pkg", "1.0"))}),
         "pack.rededed", "archive has no root manifest.toml"},
        {"manifest as a folder", zip_of({zip_directory("manifest.toml")}), "pack.rededed",
         "archive has no root manifest.toml"},
        {"altered data", zip_of({manifest_entry("pkg", "1.0"), altered}), "pack.rededed",
         "ZIP entry checksum failed: data/level.bin"},
        {"file where a folder must go",
         zip_of({manifest_entry("pkg", "1.0"), zip_stored("a", "x"), zip_stored("a/b", "y")}), "pack.rededed", "cannot create archive parent directory: Not a directory"},
        {"bad manifest", zip_of({zip_stored("manifest.toml", "format_version = 2\n")}), "pack.rededed",
         "invalid or unsupported manifest field 'format_version' on line 1"},
        {"already installed", zip_of({manifest_entry("pkg", "0.9")}), "pack.rededed",
         "pkg 0.9 is already installed"},
        {"engine id", zip_of({manifest_entry("ostrel.diagnostics.coverage", "9")}), "pack.rededed",
         engine_message},
        {"version with a slash", zip_of({manifest_entry("pkg", "../../../escape")}), "pack.rededed",
         folder_message + "../../../escape"},
        {"version dot dot", zip_of({manifest_entry("pkg", "..")}), "pack.rededed", folder_message + ".."},
        {"version dot", zip_of({manifest_entry("pkg", ".")}), "pack.rededed", folder_message + "."},
        {"version backslash", zip_of({manifest_entry("pkg", "a\\\\b")}), "pack.rededed",
         folder_message + "a\\b"},
        {"version colon", zip_of({manifest_entry("pkg", "c:d")}), "pack.rededed", folder_message + "c:d"},
        {"version tab", zip_of({version_tab}), "pack.rededed", folder_message + "?1"},
        {"version NUL", zip_of({manifest_entry("pkg", std::string("1\0x", 3))}), "pack.rededed",
         folder_message + "1?x"},
    };
    // Each archive is written before the snapshot, so the archive itself must stay unchanged too.
    // It is removed afterwards so the next case starts from the same tree.
    for (const refusal& c : cases) {
        const std::string path = archive(c.zip, c.name);
        const auto before = tree_of(root);
        std::string error;
        EXPECT_FALSE(install(path, &error)) << c.what;
        EXPECT_EQ(error, c.message) << c.what;
        EXPECT_EQ(id, "untouched") << c.what;
        EXPECT_EQ(version, "untouched") << c.what;
        EXPECT_EQ(tree_of(root), before) << c.what;
        fs::remove(path);
    }
    // A missing path fails at open, and 100 bytes of text fail because no ZIP end record is found;
    // neither changes the tree.
    const auto before = tree_of(root);
    std::string error;
    EXPECT_FALSE(install(root + "/missing.rededed", &error));
    EXPECT_EQ(error, "cannot open " + root + "/missing.rededed");
    write_test_file(root + "/text.rededed", std::string(100, 'x'));
    EXPECT_FALSE(install(root + "/text.rededed", &error));
    EXPECT_EQ(error, "ZIP end record is missing");
    fs::remove(root + "/text.rededed");
    EXPECT_EQ(tree_of(root), before);
}

// Folders are counted from the central directory before anything is
// written: an archive of short names that would make thousands of folders
// makes none, and a package of thousands of files in a real tree installs.
TEST_F(install_test, FolderLimitIsCheckedBeforeAnythingIsWritten) {
    std::string chain;
    // 249 "d/" segments plus the numbered top folder give 250 folders per entry, so the 64 entries
    // ask for 16,000 folders from short names.
    for (int depth = 1; depth < 250; ++depth) chain += "d/";
    zip_build_archive bomb = zip_of({manifest_entry("pkg", "1.0")});
    for (int i = 0; i < 64; ++i) bomb.entries.push_back(zip_stored(std::to_string(i) + "/" + chain + "f", "x"));
    const std::string path = archive(bomb);
    const auto before = tree_of(root);
    const uint64_t folders_before = zip_extract_folder_creations();
    std::string error;
    EXPECT_FALSE(install(path, &error)) << "64 chains of 250 folders";
    EXPECT_EQ(error, "expanded archive exceeds the folder limit");
    // The extraction counter shows that no folder was ever created before the refusal, not merely
    // that folders were cleaned up.
    EXPECT_EQ(zip_extract_folder_creations() - folders_before, 0u);
    EXPECT_EQ(tree_of(root), before);

    zip_build_archive package = zip_of({manifest_entry("pkg", "1.0")});
    // Each file goes to textures/(i%16)/(i%256). Since 256 is a multiple of 16, 4000 files need
    // only 256 leaf folders, 16 middle ones and textures: 273 in all. For i = 3999, 3999 % 16 = 15
    // and 3999 % 256 = 159, the path checked below.
    for (int i = 0; i < 4000; ++i) {
        const std::string folder = "textures/" + std::to_string(i % 16) + "/" + std::to_string(i % 256);
        package.entries.push_back(zip_stored(folder + "/t" + std::to_string(i) + ".png", std::to_string(i)));
    }
    ASSERT_TRUE(install(archive(package, "big.rededed"), &error)) << error;
    EXPECT_EQ(read_test_file(mods + "/packages/pkg/1.0/textures/15/159/t3999.png"), "3999");
}

// With replace set, an archive for the existing 0.9 replaces the whole version folder: the new
// file is present, the old data folder is gone and no staging folder remains.
TEST_F(install_test, ReplacingSwapsTheWholeVersion) {
    const std::string path = archive(zip_of({manifest_entry("pkg", "0.9"), zip_stored("new.txt", "new")}));
    std::string error;
    ASSERT_TRUE(install(path, &error, true)) << error;
    const std::string target = mods + "/packages/pkg/0.9";
    EXPECT_EQ(read_test_file(target + "/new.txt"), "new");
    EXPECT_FALSE(fs::exists(target + "/data")) << "nothing of the old version stays";
    for (const fs::directory_entry& e : fs::directory_iterator(mods)) EXPECT_EQ(e.path().filename(), "packages");
}

}  // namespace
