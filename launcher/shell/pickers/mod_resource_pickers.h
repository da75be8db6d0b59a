// Choosing the files a mod feature needs, one resource or every missing one.
#pragma once
#include <functional>
#include <string>

#include "mods/provider/mod_provider.h"

struct launcher_model;

// Called with the chosen path and whether the provider verified it; with
// null and false on cancel.
using mod_resource_completion = std::function<void(const char* path, bool ok)>;

void pick_mod_resource(launcher_model* model, const std::string& package, const std::string& feature,
                       const mod_resource_info& resource, mod_resource_completion completion);
// Opens a picker for each required resource without a path, from `first`
// on, one after the other.
void pick_missing_mod_resources(launcher_model* model, const std::string& package, const std::string& feature,
                                int first);
