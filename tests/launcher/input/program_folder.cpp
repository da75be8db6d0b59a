/*
 * Registers a global test environment that points the SNES keybinds folder at a temporary folder
 * before any test runs and clears it afterwards. The folder is a function-local static, so it is
 * made once and every caller gets the same path.
 */
#include "tests/launcher/input/program_folder.h"

#include <gtest/gtest.h>

#include "launcher/input/snes/snes_keyboard.h"
#include "tests/support/test_paths.h"

namespace {

class program_folder_environment : public testing::Environment {
public:
    void SetUp() override { snes_keybinds_use_folder(launcher_test_program_folder().c_str()); }
    void TearDown() override { snes_keybinds_use_folder(nullptr); }
};

[[maybe_unused]] testing::Environment* const environment =
    testing::AddGlobalTestEnvironment(new program_folder_environment);

}  // namespace

const std::string& launcher_test_program_folder() {
    static const std::string folder = test_temp_dir("launcher_program");
    return folder;
}
