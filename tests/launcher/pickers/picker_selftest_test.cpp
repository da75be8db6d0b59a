/*
 * picker_selftest runs only when DOVEL_PICKER_SELFTEST holds a true value. It then asks for a game
 * file through the normal dispatch and prints three "[picker-selftest]" lines: native_available,
 * the result with its path, and whether the built-in browser was used. It returns true when it
 * ran. The tests set the variable through scoped_vars and capture stdout to compare the report.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "launcher/shell/pickers/picker_request.h"
#include "tests/launcher/pickers/fake_dialogs.h"

namespace {

TEST(PickerSelftest, RunsOnlyForTrueValues) {
    fake_dialogs dialogs({"zenity"});
    const struct {
        std::optional<std::string> value;
        bool runs;
    } cases[] = {{std::nullopt, false}, {"", false}, {"0", false}, {"false", false}, {"1", true}, {"yes", true}};
    for (const auto& c : cases) {
        scoped_vars vars;
        vars.set("DOVEL_PICKER_SELFTEST", c.value);
        testing::internal::CaptureStdout();
        EXPECT_EQ(picker_selftest(), c.runs) << c.value.value_or("(unset)");
        // Captured only to keep the report out of the test output; its text is checked in the next
        // test.
        testing::internal::GetCapturedStdout();
    }
}

TEST(PickerSelftest, ReportsTheRealAvailabilityAndAnswer) {
    {
        fake_dialogs dialogs({"zenity"});
        dialogs.answer_path("/games/Game.sfc");
        scoped_vars vars;
        vars.set("DOVEL_PICKER_SELFTEST", "1");
        testing::internal::CaptureStdout();
        EXPECT_TRUE(picker_selftest());
        EXPECT_EQ(testing::internal::GetCapturedStdout(),
                  "[picker-selftest] native_available=1\n[picker-selftest] result=1 path=[/games/Game.sfc]\n"
                  "[picker-selftest] builtin_fallback=no\n");
        // The selftest's request uses the title "Select game file".
        EXPECT_NE(dialogs.log().find("<--title=Select game file>"), std::string::npos);
    }
    {
        // Without a program, the selftest reports result=0 and an empty path, and falls back to
        // the built-in browser, yet still returns true because it ran.
        fake_dialogs dialogs({});
        scoped_vars vars;
        vars.set("DOVEL_PICKER_SELFTEST", "1");
        testing::internal::CaptureStdout();
        EXPECT_TRUE(picker_selftest());
        EXPECT_EQ(testing::internal::GetCapturedStdout(),
                  "[picker-selftest] native_available=0\n[picker-selftest] result=0 path=[]\n"
                  "[picker-selftest] builtin_fallback=yes\n");
    }
}

}  // namespace
