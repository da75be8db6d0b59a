// Config tests run in a fresh folder (config.local.ini is looked up in the
// working folder) with the descriptor values a two-player game without
// extras gives, and leave the process-wide settings as they found them.
#pragma once
#include <gtest/gtest.h>

#include <filesystem>

#include "host/config/config_read.h"
#include "host/config/config_text.h"
#include "host/config/host_config.h"
#include "tests/support/test_paths.h"

class config_folder_test : public testing::Test {
protected:
    std::filesystem::path saved = std::filesystem::current_path();
    std::filesystem::path dir;

    // Enters a fresh folder named for the suite.
    void enter_folder(const char* name) {
        dir = std::filesystem::canonical(test_temp_dir(name));
        std::filesystem::current_path(dir);
        config_set_player_count(2);
        config_offer_launcher_key(0);
    }
    void TearDown() override {
        std::filesystem::current_path(saved);
        config_set_player_count(2);
        config_use_alternative_keys(0);
        config_offer_launcher_key(0);
        config_rewind_offered_set(0);
        config_set_defaults();
        config_dirty = 0;
    }
};
