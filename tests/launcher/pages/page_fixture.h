// Synthetic console profiles for the page tests: a copy of a built-in one
// whose fields a test changes, a page drawn in the driver's window, and a
// launch preparation that always succeeds.
#pragma once
#include <cstring>
#include <functional>

#include "launcher/core/launcher_model.h"
#include "launcher/core/system_profile.h"
#include "tests/support/imgui_page_driver.h"

inline system_profile profile_copy(const char* id) {
    for (const system_profile* p : system_profiles_all)
        if (std::strcmp(p->id, id) == 0) return *p;
    return *system_profiles_all[0];
}

// Draws `draw` inside a child of the given size (the page's body).
inline std::function<void()> in_body(float width, float height, std::function<void()> draw) {
    return [=] {
        ImGui::BeginChild("body", ImVec2(width, height), false);
        draw();
        ImGui::EndChild();
    };
}

// A model's prepare_fn that reports success and writes nothing.
inline int prepare_ok(const char*, char*, int, char*, int) { return 1; }
