// The "Features" tab of the mods page: the grouped, searchable feature list
// with its enable boxes, and the detail of the selected feature.
#pragma once
#include "mods/provider/mod_provider.h"

struct launcher_model;
struct launcher_theme;

void draw_mod_features_tab(launcher_model* model, const launcher_theme* theme);
// Enables or disables a listed feature while the disc is ready; after an
// enable, the pickers of its required resources without a file open in turn.
bool toggle_mod_feature(launcher_model* model, const mod_feature_info* record, bool enable);
// Disables every shown enabled feature; when one refuses, every feature
// disabled so far is enabled again (last first) and its error shown.
bool disable_all_mod_features(launcher_model* model);

// The explanation of tag 1 (experimental) or 2 (developer).
const char* mod_tag_explanation(int32_t tag);

void draw_mod_feature_detail(launcher_model* model, const launcher_theme* theme, const mod_feature_info& feature);
void draw_mod_diagnostics(launcher_model* model, const launcher_theme* theme, const mod_feature_info& feature);
void draw_mod_resource(launcher_model* model, const launcher_theme* theme, const mod_feature_info& feature,
                       const mod_resource_info& resource);
