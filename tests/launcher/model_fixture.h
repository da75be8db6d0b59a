// A zeroed launcher model as initialisation would leave it for a
// Super Nintendo game without expectations; tests set fields directly.
#pragma once
#include <memory>

#include "launcher/core/launcher_model.h"
#include "launcher/core/system_profile.h"

inline std::unique_ptr<launcher_model> make_test_model() {
    auto model = std::make_unique<launcher_model>();
    model->profile = system_profile_for(nullptr);
    model->media_noun = "ROM";
    model->title = "Test Game";
    model->active_disc = -1;
    return model;
}
