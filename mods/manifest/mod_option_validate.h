// The check a value must pass to be stored for an option.
#pragma once
#include <string>

#include "mods/catalog/mod_model.h"

// Boolean: "true" or "false"; choice: one of the choices' values; integer:
// a decimal i64 within min..max, step > 0, on the step grid from min.
// On refusal *error gets the label and the reason.
bool mod_option_validate(const mod_option& option, const std::string& value, std::string* error);
