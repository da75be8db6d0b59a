// Save files that are not regular files. A load refuses a FIFO, a device or
// a folder in a slot's, the quick slot's or a resume file's place at once (a
// plain open of a FIFO waits for a writer forever); a state or battery save
// whose target, after its links, is such a node is refused with a message
// and leaves everything as it was. Every case runs in a child with a
// deadline, so a regression fails instead of hanging the run.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <filesystem>
#include <cstring>
#include <functional>
#include <set>
#include <string>

#include "persist/sram_file.h"
#include "persist/states/state_format.h"
#include "persist/states/state_slot.h"
#include "runtime/system/snes_init.h"
#include "tests/persist/persist_folder_fixture.h"
#include "tests/persist/state_machine_fixture.h"
#include "tests/support/child_deadline.h"

namespace {

enum class node_kind { fifo, device, folder };

struct node_case {
    const char* what;
    node_kind kind;
    bool behind_link;  // the file's name is a link to the node, which lies elsewhere
};

const node_case node_cases[] = {
    {"a FIFO", node_kind::fifo, false},
    {"a link to a FIFO", node_kind::fifo, true},
    {"a link to a device node", node_kind::device, true},
    {"a folder", node_kind::folder, false},
    {"a link to a folder", node_kind::folder, true},
};

// What stands at path, links not followed.
std::string node_at(const std::string& path) {
    struct stat info {};
    if (lstat(path.c_str(), &info) != 0) return "nothing";
    if (S_ISFIFO(info.st_mode)) return "a FIFO";
    if (S_ISCHR(info.st_mode))
        return "device " + std::to_string(major(info.st_rdev)) + "," + std::to_string(minor(info.st_rdev));
    if (S_ISDIR(info.st_mode)) return "a folder";
    if (S_ISLNK(info.st_mode)) return "a link";
    return "a file of " + std::to_string(info.st_size) + " bytes";
}

std::set<std::string> names_in(const char* folder) {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

class StateFileKinds : public persist_folder_test {
protected:
    state_machine m;
    void SetUp() override {
        persist_folder_test::SetUp();
        ASSERT_TRUE(m.load({"lorom", "frame_irq", false})) << m.runner.error();
        m.runner.run_frames(3);
        saves_dir_ensure();
        std::filesystem::create_directory("elsewhere");
    }
    // Puts the case's node at path, or in elsewhere/ behind a link at path,
    // and returns where the node lies; "" when this user cannot make it (a
    // device node needs the superuser).
    static std::string place(const node_case& c, const std::string& path) {
        const std::string node =
            c.behind_link ? "elsewhere/" + std::filesystem::path(path).filename().string() : path;
        int made = -1;
        switch (c.kind) {
            case node_kind::fifo: made = mkfifo(node.c_str(), 0600); break;
            case node_kind::device:
                made = geteuid() == 0 ? mknod(node.c_str(), S_IFCHR | 0600, makedev(1, 3)) : -1;
                break;
            case node_kind::folder: made = mkdir(node.c_str(), 0700); break;
        }
        if (made != 0) return "";
        if (c.behind_link) std::filesystem::create_symlink(std::filesystem::absolute(node), path);
        return node;
    }
    static void take_away(const std::string& path, const std::string& node) {
        std::filesystem::remove(path);
        std::filesystem::remove(node);
    }
};

TEST_F(StateFileKinds, SlotQuickAndResumeLoadsRefuseANodeAtOnce) {
    char slot[128];
    char quick[128];
    state_slot_path(2, slot, sizeof slot);
    state_slot_path(state_quick_slot, quick, sizeof quick);
    for (const node_case& c : node_cases) {
        SCOPED_TRACE(c.what);
        const std::string paths[] = {slot, quick, "resume.sav"};
        std::string nodes[3];
        for (int i = 0; i < 3; i++) nodes[i] = place(c, paths[i]);
        if (nodes[0].empty()) continue;  // no device node without the superuser
        const std::string kind = node_at(nodes[0]);
        const std::string answer = answer_of_child_within_deadline([&] {
            const uint64_t hash = m.runner.machine_hash();
            const uint64_t loads = state_load_count();
            testing::internal::CaptureStdout();
            const int slot_loaded = state_slot_io(2, 2);
            const int quick_loaded = state_slot_io(2, state_quick_slot);
            const std::string lines = testing::internal::GetCapturedStdout();
            const bool resumed = state_load_file("resume.sav");
            std::string said = "slot " + std::to_string(slot_loaded) + ", quick " + std::to_string(quick_loaded) +
                               (resumed ? ", resume loaded" : ", resume refused");
            said += has(lines, "*** Loading slot 2 FAILED") && has(lines, "*** Loading slot 12 FAILED")
                        ? ", with their lines"
                        : ", lines: " + lines;
            const bool unchanged = m.runner.machine_hash() == hash && state_load_count() == loads;
            return said + (unchanged ? ", machine unchanged" : ", machine changed");
        });
        EXPECT_EQ(answer, "slot 0, quick 0, resume refused, with their lines, machine unchanged");
        for (int i = 0; i < 3; i++) {
            EXPECT_EQ(node_at(nodes[i]), kind) << nodes[i];
            if (c.behind_link) {
                EXPECT_EQ(node_at(paths[i]), "a link") << paths[i];
            }
            take_away(paths[i], nodes[i]);
        }
    }
}

TEST_F(StateFileKinds, BatteryLoadPassesANodeInTheSavesPlaceAtOnce) {
    for (const node_case& c : node_cases) {
        SCOPED_TRACE(c.what);
        const std::string node = place(c, "saves/save.srm");
        if (node.empty()) continue;  // no device node without the superuser
        const std::string kind = node_at(node);
        const std::string answer = answer_of_child_within_deadline([] {
            testing::internal::CaptureStderr();
            sram_load();
            const std::string said = testing::internal::GetCapturedStderr();
            // Named for what it is, not taken for another cartridge's save.
            return std::string("loaded") +
                   (said.find("saves/save.srm is not a regular file") != std::string::npos ? ", said so" : ", said: " + said);
        });
        EXPECT_EQ(answer, "loaded, said so");
        EXPECT_EQ(node_at(node), kind);
        take_away("saves/save.srm", node);
    }
}

struct save_case {
    const char* what;
    const char* path;
    const char* message;  // the line that names the refused file
    // Saves and returns the result with what it said on both streams.
    std::function<std::string()> save;
};

TEST_F(StateFileKinds, SavesThroughANodeAreRefusedAndChangeNothing) {
    sram_load();  // no battery file yet: the next save replaces nothing aside
    std::memset(snes_sram, 0x5A, snes_sram_size);
    const auto said = [](int result, const std::string& out, const std::string& err) {
        return std::to_string(result) + "|" + out + "|" + err;
    };
    const save_case saves[] = {
        {"slot save", "saves/runner_save2.sav", "Save write error: saves/runner_save2.sav",
         [&] {
             testing::internal::CaptureStdout();
             testing::internal::CaptureStderr();
             const int result = state_slot_io(1, 2);
             const std::string out = testing::internal::GetCapturedStdout();
             return said(result, out, testing::internal::GetCapturedStderr());
         }},
        {"battery save", "saves/save.srm", "Unable to write saves/save.srm",
         [&] {
             testing::internal::CaptureStderr();
             const int result = sram_save();
             return said(result, "", testing::internal::GetCapturedStderr());
         }},
    };
    for (const save_case& s : saves) {
        for (const node_case& c : node_cases) {
            SCOPED_TRACE(std::string(s.what) + " onto " + c.what);
            const std::string node = place(c, s.path);
            if (node.empty()) continue;  // no device node without the superuser
            const std::string kind = node_at(node);
            const std::set<std::string> saves_before = names_in("saves");
            const std::set<std::string> elsewhere_before = names_in("elsewhere");
            const std::string answer = answer_of_child_within_deadline(s.save);
            EXPECT_EQ(answer.substr(0, 2), "0|") << answer;
            EXPECT_TRUE(has(answer, "not a regular file")) << answer;
            EXPECT_TRUE(has(answer, s.message)) << answer;
            EXPECT_EQ(node_at(node), kind);
            if (c.behind_link) {
                EXPECT_EQ(node_at(s.path), "a link");
            }
            EXPECT_EQ(names_in("saves"), saves_before) << "nothing is written beside it";
            EXPECT_EQ(names_in("elsewhere"), elsewhere_before) << "nothing is written beside it";
            take_away(s.path, node);
        }
    }
}

}  // namespace
