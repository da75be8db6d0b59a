// Every launcher test runs with the launcher's program folder (where the
// SNES keybinds.ini lives) pointed at a temporary folder, so that nothing
// is written beside the test program.
#pragma once
#include <string>

const std::string& launcher_test_program_folder();
