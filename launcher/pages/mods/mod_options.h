// The option controls of mod features and packages: checkbox, choice box,
// text box and 64-bit number field. A change is stored through the provider
// at once; a read-only option is drawn disabled and never stored.
#pragma once
#include <cstddef>
#include <cstdint>

#include "mods/provider/mod_provider.h"

struct launcher_model;

// Stores a change with provider_feature_set_option.
void draw_mod_option(launcher_model* model, const mod_feature_info& feature, const mod_option_info& option);
// A package-level option: choices from provider_choice_get, stored with
// provider_set_option.
void draw_mod_package_option(launcher_model* model, const mod_package_info& package, const mod_option_info& option);

bool draw_mod_integer_option(const mod_option_info& option, char* value, size_t size);
bool draw_mod_text_option(const mod_option_info& option, char* value, size_t size);

// The stored text as a number: decimal with leading blanks and a sign; min
// when anything follows or it overflows; 0 when empty; then clamped.
int64_t mod_integer_parse(const char* text, int64_t min, int64_t max);
// Clamped (to min when min is above max), then down onto the grid of
// max(step, 1) counted from min, without overflow.
int64_t mod_integer_snap(int64_t value, int64_t min, int64_t max, int64_t step);
