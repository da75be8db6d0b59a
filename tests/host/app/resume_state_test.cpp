// Which path names the program's own resume file: only that file is deleted
// after a --resume-state load, however the path is written.
#include "host/app/resume_state.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/support/temp_working_folder.h"
#include "tests/support/test_paths.h"

namespace {

TEST(ResumeState, OnlyTheProgramsOwnResumeFileIsItsOwn) {
    temp_working_folder work("resume_state_own");
    std::filesystem::create_directories("saves");
    write_test_file("saves/resume.sav", "state");
    write_test_file("saves/save1.sav", "state");
    write_test_file("my.sav", "state");
    std::filesystem::create_symlink(work.file("saves/resume.sav"), "link_to_resume.sav");
    std::filesystem::create_symlink(work.file("saves/save1.sav"), "link_to_slot.sav");
    EXPECT_EQ(resume_state_own_path(), work.file("saves/resume.sav"));

    struct own_case {
        const char* what;
        std::string path;
        bool own;
    };
    const own_case cases[] = {
        {"relative", "saves/resume.sav", true},
        {"absolute", work.file("saves/resume.sav"), true},
        {"with dot parts", "./saves/../saves//resume.sav", true},
        {"a link to it", "link_to_resume.sav", true},
        {"a copy of a slot file", "my.sav", false},
        {"a slot file", "saves/save1.sav", false},
        {"a link to a slot file", "link_to_slot.sav", false},
        {"a missing file", "gone.sav", false},
        {"the same name elsewhere", work.file("resume.sav"), false},
        {"empty", "", false},
    };
    for (const own_case& c : cases) EXPECT_EQ(resume_state_is_own(c.path.c_str()), c.own) << c.what;
    EXPECT_FALSE(resume_state_is_own(nullptr));

    // A link in the resume file's place makes the file it links to count as
    // the resume file; what a load removes is the link at
    // resume_state_own_path(), never the file behind it.
    std::filesystem::remove("saves/resume.sav");
    std::filesystem::create_symlink(work.file("my.sav"), "saves/resume.sav");
    EXPECT_TRUE(resume_state_is_own("my.sav"));
}

}  // namespace
