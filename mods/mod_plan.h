// The plan: whether the present selections can be played, and why not,
// feature by feature. Only enabled features are examined.
#pragma once
#include <string>

#include "mods/mod_manager.h"

mod_plan mod_manager_build_plan(mod_manager& manager);
void mod_manager_replan(mod_manager& manager);

// The executable's trusted plugins: id -> activation function. This program
// provides none, so every claim is reported missing.
void (*mod_trusted_plugin(const std::string& plugin_id))();
