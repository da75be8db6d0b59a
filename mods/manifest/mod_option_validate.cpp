/*
 * Decides by option type whether a text value may be stored for an option. Any type other than
 * boolean or choice is checked as an integer. Choice values must match exactly, with no trimming
 * or case folding.
 */
#include "mods/manifest/mod_option_validate.h"

#include <cstdint>

#include "mods/manifest/toml_lines.h"

namespace {

bool refuse(std::string* error, const std::string& text) {
    if (error != nullptr) *error = text;
    return false;
}

}  // namespace

bool mod_option_validate(const mod_option& option, const std::string& value, std::string* error) {
    if (option.type == mod_option_type_boolean) {
        if (value == "true" || value == "false") return true;
        return refuse(error, option.label + " must be true or false");
    }
    if (option.type == mod_option_type_choice) {
        for (const mod_option_choice& choice : option.choices)
            if (choice.value == value) return true;
        return refuse(error, option.label + " has an unknown choice");
    }
    int64_t number = 0;
    const bool in_range = toml_parse_i64(value, &number) && option.min <= number && number <= option.max &&
                          option.step > 0;
    // value - min lies in 0 .. 2^64-1 once value >= min, so the unsigned
    // difference is exact even at the i64 extremes.
    if (in_range && (uint64_t(number) - uint64_t(option.min)) % uint64_t(option.step) == 0) return true;
    return refuse(error, option.label + " is outside its allowed range");
}
