// The plan: whether the present selections can be played, and why not,
// feature by feature. Only enabled features are examined.
#pragma once
#include <string>
#include <vector>

#include "mods/catalog/mod_manager.h"

mod_plan mod_manager_build_plan(mod_manager& manager);
void mod_manager_replan(mod_manager& manager);

// The executable's trusted plugins. This program provides none, so every
// claim is reported missing.
struct mod_trusted_plugin_entry {
    std::string id;
    void (*activate)();
};
std::vector<mod_trusted_plugin_entry>& mod_trusted_plugins();
// The entry's activation function, or null when the id is not trusted.
void (*mod_trusted_plugin(const std::string& plugin_id))();
