/*
 * Tests the moderation list. moderation_load reads moderation.ini from a folder into a list shared
 * by the whole process, which every other moderation_ call queries or changes. Kind 1 means
 * ignored and kind 2 blocked; kind 0 passed to moderation_set removes the entry. Each change
 * rewrites the whole file through the platform replace helper, which one test makes fail at chosen
 * steps. Tests that load again after a change check what the saved file reads back as.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "launcher/netplay/files/moderation.h"
#include "platform/files/file_replace.h"
#include "tests/support/test_paths.h"

namespace {

// The exact text moderation_save writes before the sections; tests compare whole files against it.
const std::string header =
    "# Players you have chosen not to hear from, or not to meet.\n#\n# The key on the left is an opaque account id "
    "from the lobby server.\n# The name on the right is only a LABEL, so this file is readable --\n# it is never "
    "matched on, and it is whatever the player was last\n# called. Renaming does not escape this list, and nobody "
    "inherits an\n# entry by taking a name.\n#\n#   [ignored]  their chat is hidden\n#   [blocked]  hidden "
    "everywhere, and the matchmaker is asked not to\n#              pair you\n#\n# Written by the launcher; safe to "
    "edit by hand while it is closed.\n";

// Writes the text as moderation.ini in a temporary folder, loads that folder, and returns the
// folder so the file can be read back.
std::string load(const std::string& text) {
    const std::string dir = test_temp_dir("moderation");
    write_test_file(dir + "/moderation.ini", text);
    moderation_load(dir.c_str());
    return dir;
}

}  // namespace

TEST(Moderation, LoadsEntriesOfTheTwoSections) {
    // Three entries remain: "abc" with an empty name, "id1" with its name trimmed to "Bob", and
    // the 39-character id. Skipped are the line before any section, both comment styles, the
    // [other] section, the 40-character id and the empty id.
    load("junk = before any section\n[ignored]\n  abc\n; comment\n# comment\n id1 = Bob  \n[other]\nskip = x\n"
         "[blocked]\n" + std::string(39, 'x') + " = Long\n" + std::string(40, 'y') + " = TooLong\n =noid\n");
    ASSERT_EQ(moderation_count(), 3);
    EXPECT_EQ(moderation_kind("abc"), 1);
    EXPECT_EQ(moderation_find("abc")->display_name, std::string(""));
    EXPECT_EQ(moderation_find("id1")->display_name, std::string("Bob"));
    EXPECT_TRUE(moderation_is_blocked(std::string(39, 'x').c_str()));
    EXPECT_FALSE(moderation_is_listed("skip"));
    EXPECT_FALSE(moderation_is_listed(""));
    EXPECT_FALSE(moderation_is_listed(nullptr));
}

TEST(Moderation, HandEditedLinesReadAsTheLauncherWouldSaveThem) {
    // Three entries remain: "same" (kept once as blocked, with its first name "A"), "friend" and
    // "long". Refused are the id with ';' and the one with a control byte. The control bytes in
    // the name are dropped, leaving "Annie".
    load("[blocked]\nsame = A\na;b = would split the blocked list\n[ignored]\nsame = B\nbell\x07id = x\n"
         "friend = Ann\x01ie \x07\nlong = " + std::string(1100, 'n') + "tail-id\n");
    ASSERT_EQ(moderation_count(), 3);
    EXPECT_EQ(moderation_kind("same"), 2) << "a repeated id keeps the stronger kind";
    EXPECT_EQ(moderation_find("same")->display_name, std::string("A"));
    EXPECT_FALSE(moderation_is_listed("a;b"));
    EXPECT_FALSE(moderation_is_listed("bell\x07id"));
    EXPECT_EQ(moderation_find("friend")->display_name, std::string("Annie")) << "as it reads back after a save";
    EXPECT_TRUE(moderation_is_listed("long"));
    EXPECT_FALSE(moderation_is_listed("tail-id")) << "the rest of an overlong line is not a line of its own";
    char blocked[64];
    moderation_blocked_list(blocked, sizeof blocked);
    EXPECT_STREQ(blocked, "same");
    // A NUL inside a line does not make the next line part of it.
    load(std::string("[blocked]\nfirst = A\0tail\nsecond = B\n", 36));
    EXPECT_TRUE(moderation_is_blocked("first"));
    EXPECT_TRUE(moderation_is_blocked("second"));
}

TEST(Moderation, AFileListingBlockedPlayersFirstKeepsItsEntriesAcrossASave) {
    // Saving writes [ignored] before [blocked] and keeps b1 and b2 in file order. An entry with no
    // name is written as "b2 = ". Reading it back gives entries i1, b1, b2 with kinds 1, 2, 2.
    const std::string dir = load("[blocked]\nb1 = B\n[ignored]\ni1 = I\n[blocked]\nb2\n");
    ASSERT_EQ(moderation_count(), 3);
    ASSERT_EQ(moderation_save(), 0);
    EXPECT_EQ(read_test_file(dir + "/moderation.ini"), header + "\n[ignored]\ni1 = I\n\n[blocked]\nb1 = B\nb2 = \n");
    moderation_load(dir.c_str());
    ASSERT_EQ(moderation_count(), 3);
    const char* const order[] = {"i1", "b1", "b2"};  // the order the file is written in
    for (int i = 0; i < 3; i++) {
        char id[40], name[64];
        int32_t kind = 0;
        ASSERT_EQ(moderation_entry_at(i, id, sizeof id, name, sizeof name, &kind), 1);
        EXPECT_STREQ(id, order[i]);
        EXPECT_EQ(kind, i == 0 ? 1 : 2);
    }
    EXPECT_EQ(moderation_find("b1")->display_name, std::string("B"));
}

// A file saved by an editor with byte-order marks (one, or one added to a
// file that had one) keeps its first section's players, also across the
// next change.
TEST(Moderation, ByteOrderMarksBeforeTheFirstSectionAreReadPast) {
    // The file uses CRLF line ends. moderation_set saves, and reloading then shows b1 still
    // blocked with 3 entries in all.
    for (const std::string& marks : {std::string("\xEF\xBB\xBF"), std::string("\xEF\xBB\xBF\xEF\xBB\xBF")}) {
        SCOPED_TRACE(marks.size());
        const std::string dir = load(marks + "[blocked]\r\nb1 = B\r\n[ignored]\r\ni1 = I\r\n");
        EXPECT_TRUE(moderation_is_blocked("b1"));
        EXPECT_EQ(moderation_kind("i1"), 1);
        ASSERT_EQ(moderation_set("new", "N", 1), 0);
        moderation_load(dir.c_str());
        EXPECT_TRUE(moderation_is_blocked("b1")) << "kept across the next change";
        EXPECT_EQ(moderation_count(), 3);
    }
    // Only the file's start is read past: a mark on a later line leaves it no header.
    load("[ignored]\ni1\n\xEF\xBB\xBF[blocked]\nb1\n");
    EXPECT_EQ(moderation_kind("b1"), 1);
}

// Each set saves, and the ignored lines keep their order a, c, d. Removing a leaves d, b, c in
// memory, so index 3 is out of range at the end. Moving c to blocked with an empty name keeps
// "Cid".
TEST(Moderation, SavesHeaderAndSectionsAndRemovesByMovingTheLast) {
    const std::string dir = load("");
    ASSERT_EQ(moderation_set("a", "Ann", 1), 0);
    ASSERT_EQ(moderation_set("b", "Ben", 2), 0);
    ASSERT_EQ(moderation_set("c", "Cid", 1), 0);
    ASSERT_EQ(moderation_set("d", "Dee", 1), 0);
    EXPECT_EQ(read_test_file(dir + "/moderation.ini"),
              header + "\n[ignored]\na = Ann\nc = Cid\nd = Dee\n\n[blocked]\nb = Ben\n");
    ASSERT_EQ(moderation_set("a", "", 0), 0);  // the last entry moves into its place
    char id[40], name[64];
    int32_t kind;
    ASSERT_TRUE(moderation_entry_at(0, id, sizeof id, name, sizeof name, &kind));
    EXPECT_STREQ(id, "d");
    ASSERT_EQ(moderation_set("c", "", 2), 0);  // ignored becomes blocked, keeps its name
    EXPECT_EQ(read_test_file(dir + "/moderation.ini"), header + "\n[ignored]\nd = Dee\n\n[blocked]\nb = Ben\nc = Cid\n");
    EXPECT_EQ(moderation_set("zz", "", 0), 0);  // nothing to remove, nothing written
    EXPECT_FALSE(moderation_entry_at(3, id, sizeof id, name, sizeof name, &kind));
}

// Ids come from both [blocked] sections in file order, joined by ';'. The return is always the
// full length of 14. A buffer of 11 holds at most 10 characters, so ";cccc" would not fit and the
// text stops at "aaaa;bbbb"; a buffer of 4 cannot hold even "aaaa", so it is left empty.
TEST(Moderation, BlockListJoinsWholeIdsAsFarAsTheyFit) {
    load("[blocked]\naaaa\nbbbb\n[ignored]\nxxxx\n[blocked]\ncccc\n");
    char buf[64];
    EXPECT_EQ(moderation_blocked_list(buf, sizeof buf), 14u);
    EXPECT_STREQ(buf, "aaaa;bbbb;cccc");
    char small[11];
    EXPECT_EQ(moderation_blocked_list(small, sizeof small), 14u);
    EXPECT_STREQ(small, "aaaa;bbbb");
    char tiny[4];
    EXPECT_EQ(moderation_blocked_list(tiny, sizeof tiny), 14u);
    EXPECT_STREQ(tiny, "");
}

TEST(Moderation, RefusesIdsThatWouldNotReadBackAndCleansNames) {
    const std::string dir = load("");
    // Each refused id returns 0, not an error, and is not stored. A 40-character id is refused the
    // same way, leaving the list empty. Newlines are dropped from names, so the "[blocked]" inside
    // the name stays part of the name, and reloading finds one entry.
    for (const char* bad : {"a;b", "a=b", "[x", "#x", ";x", "a\nb", " a", "a ", "a\x01"}) {
        EXPECT_EQ(moderation_set(bad, "N", 2), 0) << bad;
        EXPECT_FALSE(moderation_is_listed(bad)) << bad;
    }
    EXPECT_EQ(moderation_set(std::string(40, 'q').c_str(), "N", 1), 0);
    EXPECT_EQ(moderation_count(), 0);
    ASSERT_EQ(moderation_set("ok", "Evil\n[blocked]\nvictim", 1), 0);
    moderation_load(dir.c_str());
    EXPECT_EQ(moderation_count(), 1);
    EXPECT_FALSE(moderation_is_listed("victim"));
    EXPECT_EQ(moderation_find("ok")->display_name, std::string("Evil[blocked]victim"));
}

TEST(Moderation, AFailedSaveKeepsTheOldFileAndTheListInMemory) {
    const std::string dir = load("[ignored]\nold = Old\n");
    const std::string before = read_test_file(dir + "/moderation.ini");
    // Fails every replace step from create_temp to rename except backup, one at a time. Each time,
    // set returns -1, the file is unchanged, the entry stays in memory and a save error is
    // recorded. Reloading puts the list back to the file's contents before the next step.
    for (int step = platform_replace_step_create_temp; step <= platform_replace_step_rename; ++step) {
        if (step == platform_replace_step_backup) continue;
        platform_replace_file_fail_at(step);
        EXPECT_EQ(moderation_set("new", "New", 2), -1) << step;
        platform_replace_file_fail_at(platform_replace_step_none);
        EXPECT_EQ(read_test_file(dir + "/moderation.ini"), before);
        EXPECT_TRUE(moderation_is_blocked("new"));
        EXPECT_STRNE(moderation_save_error(), "");
        moderation_load(dir.c_str());  // the next run starts from the file again
    }
    char text[200];
    // The failure text names the full file path and says the list only holds until the launcher
    // closes.
    moderation_failure_text(text, sizeof text);
    EXPECT_EQ(std::string(text),
              "Could not save the moderation list (" + dir + "/moderation.ini); it applies until the launcher closes.");
}

TEST(Moderation, AFileWhereTheFolderShouldBeAndAnOverlongPathAreReported) {
    // When a file sits where the folder should be, or the path is 1100 characters long, saving
    // fails with -1, but the entry still applies in memory.
    const std::string dir = test_temp_dir("moderation_blocked");
    write_test_file(dir + "/file", "x");
    moderation_load((dir + "/file").c_str());
    EXPECT_EQ(moderation_set("id", "N", 1), -1);
    EXPECT_TRUE(moderation_is_listed("id"));

    moderation_load(std::string(1100, 'd').c_str());
    EXPECT_EQ(moderation_set("id", "N", 1), -1);
    EXPECT_TRUE(moderation_is_listed("id"));
    EXPECT_STREQ(moderation_save_error(), "the path is too long");
}
