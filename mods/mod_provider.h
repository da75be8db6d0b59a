// The mod manager's launcher table and the fixed-size records exchanged
// through it. Records are zero-filled by the caller; texts are NUL-terminated
// within their fields.
#pragma once
#include <cstddef>
#include <cstdint>

// Package record with fixed-width texts and 32-bit counters, so its layout does not depend on the
// size of int; a zero-filled record leaves every text empty.
struct mod_package_info {
    char id[96];
    char version[32];
    char name[128];
    char author[96];
    char description[512];
    int32_t enabled;
    int32_t option_count;
};

// Feature record carrying its owning package id next to its own id, so a reader can tie a feature
// back to a package_get record without a separate lookup.
struct mod_feature_info {
    char id[96];
    char package_id[96];
    char version[32];
    char name[128];
    char title[128];
    char author[96];
    char description[512];
    char group[96];
    char status[256];
    int32_t enabled;
    int32_t option_count;
};

// Only the integer value is named; the type field of mod_option_info holds the raw 32-bit number,
// so other values arrive unnamed.
enum mod_option_type : int32_t {
    mod_option_integer = 2,
};

// The texts end at 992, so type sits at 992 and minimum at 1000 after 4 bytes of padding that
// align the 64-bit fields.
struct mod_option_info {
    char id[96];
    char label[128];
    char description[512];
    char value[128];
    char default_value[128];
    int32_t type;
    int64_t minimum;
    int64_t maximum;
    int64_t step;
};

// Operations whose meaning only the mod manager and the launcher share.
using mod_provider_slot = void (*)();

// 35 pointer-sized slots, user data in slot 0; every operation takes the user
// data first. Slots the host interposes on are named.
struct mod_provider {
    void* user;                                                                   // 0
    int (*package_count)(void* user);                                             // 1
    int (*package_get)(void* user, int index, mod_package_info* out);             // 2
    int (*package_option_get)(void* user, const char* package, int index,
                              mod_option_info* out);                              // 3
    // Unnamed placeholders hold positions 4 to 8, so package_enable lands at position 9.
    mod_provider_slot slots_4_8[5];
    int (*package_enable)(void* user, const char* package, int on);               // 9
    // Position 10 is held by an unnamed slot so package_option_set stays at 11.
    mod_provider_slot slot_10;
    int (*package_option_set)(void* user, const char* package, const char* key,
                              const char* value);                                 // 11
    int (*commit)(void* user);                                                    // 12
    // Position 13 is held so the feature operations start at 14.
    mod_provider_slot slot_13;
    int (*feature_count)(void* user);                                             // 14
    int (*feature_get)(void* user, int index, mod_feature_info* out);             // 15
    int (*feature_option_get)(void* user, const char* package, const char* feature,
                              int index, mod_option_info* out);                   // 16
    // Position 17 is held so feature_enable stays at 18.
    mod_provider_slot slot_17;
    int (*feature_enable)(void* user, const char* package, const char* feature,
                          int on);                                                // 18
    int (*feature_option_set)(void* user, const char* package, const char* feature,
                              const char* key, const char* value);                // 19
    // Fifteen trailing slots, positions 20 through 34, bring the table to its full 35 positions.
    mod_provider_slot slots_20_34[15];
};
constexpr int mod_provider_slot_count = 35;
// The size and offset assertions pin each named operation to its position; adding, removing or
// resizing a field above stops compilation instead of shifting the slots the other side reads.
static_assert(sizeof(mod_provider) == mod_provider_slot_count * sizeof(void*), "35 slots");
static_assert(offsetof(mod_provider, package_count) == 1 * sizeof(void*));
static_assert(offsetof(mod_provider, package_get) == 2 * sizeof(void*));
static_assert(offsetof(mod_provider, package_option_get) == 3 * sizeof(void*));
static_assert(offsetof(mod_provider, package_enable) == 9 * sizeof(void*));
static_assert(offsetof(mod_provider, package_option_set) == 11 * sizeof(void*));
static_assert(offsetof(mod_provider, commit) == 12 * sizeof(void*));
static_assert(offsetof(mod_provider, feature_count) == 14 * sizeof(void*));
static_assert(offsetof(mod_provider, feature_get) == 15 * sizeof(void*));
static_assert(offsetof(mod_provider, feature_option_get) == 16 * sizeof(void*));
static_assert(offsetof(mod_provider, feature_enable) == 18 * sizeof(void*));
static_assert(offsetof(mod_provider, feature_option_set) == 19 * sizeof(void*));
