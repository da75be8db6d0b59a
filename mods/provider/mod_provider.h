// The launcher's one way into a mod catalog: a flat table of plain function
// pointers and seven fixed-size records its functions fill. Table and records
// cross from the mod manager through the host into the launcher, so their
// layout is pinned below. Texts are UTF-8, NUL-terminated within their fields;
// the caller zeroes a record before each call.
#pragma once
#include <cstddef>
#include <cstdint>

// 320 bytes: 64 for the name and 256 for the url, with no padding because both are char arrays.
struct mod_author_link {
    char name[64];  // looked up inside the author text
    char url[256];
};

// Record for one package, 4148 bytes. The four texts before author_links add to 96 + 32 + 128 + 96
// = 352, and eight 320-byte links end at 352 + 2560 = 2912, where author_link_count sits.
struct mod_package_info {
    char id[96];
    char version[32];  // the active version
    char name[128];
    char author[96];
    mod_author_link author_links[8];
    int32_t author_link_count;  // 0..8; readers treat more as 8
    char description[512];
    char license[64];
    char source_label[128];
    char source_url[256];
    char status[256];
    // enabled, option_count, removable and needs_attention follow status at 4132 to 4144 as 32-bit
    // values; the package slots fill the flags with 0 or 1.
    int32_t enabled;
    int32_t option_count;
    int32_t removable;
    int32_t needs_attention;
};

// One installed version, 32 + 4 + 4 = 40 bytes; active marks the version that matches the
// package's active manifest.
struct mod_version_info {
    char version[32];
    int32_t active;
    int32_t removable;
};

// Record for one feature, 4420 bytes, carrying its package's id, version and name alongside its
// own. The six texts before author_links add to 576 bytes, so the links end at 576 + 2560 = 3136.
struct mod_feature_info {
    char feature_id[96];
    char package_id[96];
    char version[32];
    char package_name[128];
    char name[128];
    char author[96];
    mod_author_link author_links[8];
    int32_t author_link_count;
    char description[512];
    char source_label[128];
    char source_url[256];
    char group[96];
    char status[256];
    // Eight 32-bit fields run from enabled at 4388 to forces_vsync_off at 4416; the assertion on
    // the last one catches any flag added or reordered among them.
    int32_t enabled;
    int32_t option_count;
    int32_t needs_attention;
    int32_t camera_controls;
    int32_t engine_feature;
    int32_t tag;  // 0 none, 1 experimental, 2 developer
    int32_t quick_pin;
    int32_t forces_vsync_off;
};

// Values carried in the type field of mod_option_info.
enum : int32_t {
    mod_option_info_boolean = 0,
    mod_option_info_choice = 1,
    mod_option_info_integer = 2,
    mod_option_info_text = 3,
};

// The texts add to 1088, so type sits at 1088 and ends at 1092; 4 bytes of padding put min on an
// 8-byte boundary at 1096, and choice_count and read_only fill 1120 to 1127 so the size is 1128, a
// multiple of 8.
struct mod_option_info {
    char id[96];
    char label[128];
    char description[512];
    char group[96];
    char value[128];
    char default_value[128];
    int32_t type;
    int64_t min;
    int64_t max;
    int64_t step;
    // Number of mod_choice_info records the choice slots can return for this option; the feature
    // slots set it to the size of the option's choice list.
    int32_t choice_count;
    int32_t read_only;
};

struct mod_choice_info {
    char value[128];
    char label[128];
};

// 900 bytes: severity at 0, then 192 + 512 + 96 + 96 bytes of text starting at offset 4, so
// related_b begins at 804.
struct mod_diagnostic_info {
    int32_t severity;  // 2: a problem
    char key[192];
    char message[512];
    char related_a[96];
    char related_b[96];
};

// 2344 bytes. The texts before path add to 736, and path's 1024 bytes are the widest text of any
// record. ok holds the result of checking path, and status holds that check's text.
struct mod_resource_info {
    char id[96];
    char label[128];
    char description[512];
    char path[1024];
    char status[256];
    char file_patterns[128];
    char file_description[128];
    // required and ok sit at 2272 and 2276, and format follows at 2280.
    int32_t required;
    int32_t ok;
    char format[64];  // "directory" or "folder": a folder is picked
};

// Called by a preparation with (progress user, fraction, text); a fraction
// outside 0..1 is progress of unknown extent. 0 asks the preparation to stop.
using mod_prepare_progress_fn = int32_t (*)(void* progress_user, float fraction, const char* text);

// 35 pointer-sized positions; every function takes user_data first. Any slot
// may be null. 1/0 results are 1 on success.
struct mod_provider {
    void* user_data;                                                                              // 0
    int32_t (*provider_package_count)(void* user);                                                // 1
    int32_t (*provider_package_get)(void* user, int32_t index, mod_package_info* out);            // 2
    int32_t (*provider_option_get)(void* user, const char* package, int32_t index,
                                   mod_option_info* out);                                         // 3
    int32_t (*provider_choice_get)(void* user, const char* package, const char* option, int32_t index,
                                   mod_choice_info* out);                                         // 4
    int32_t (*provider_version_count)(void* user, const char* package);                           // 5
    int32_t (*provider_version_get)(void* user, const char* package, int32_t index,
                                    mod_version_info* out);                                       // 6
    // Takes the path of an archive; archive_extension and archive_description at positions 22 and
    // 23 are data describing those archives, not functions.
    int32_t (*provider_install)(void* user, const char* archive_path);                             // 7
    int32_t (*provider_remove)(void* user, const char* package, const char* version);             // 8
    int32_t (*provider_enable)(void* user, const char* package, int32_t enable);                  // 9
    int32_t (*provider_select)(void* user, const char* package, const char* version);             // 10
    int32_t (*provider_set_option)(void* user, const char* package, const char* option,
                                   const char* value);                                            // 11
    int32_t (*provider_commit)(void* user, const char* rom_path);                                  // 12
    // In the catalog's implementation this returns the buffer of the manager's last_error, so the
    // text stays valid only until a later call changes that error.
    const char* (*provider_error)(void* user);                                                    // 13
    int32_t (*provider_feature_count)(void* user);                                                // 14
    int32_t (*provider_feature_get)(void* user, int32_t index, mod_feature_info* out);            // 15
    int32_t (*provider_feature_option_get)(void* user, const char* package, const char* feature,
                                           int32_t index, mod_option_info* out);                  // 16
    int32_t (*provider_feature_choice_get)(void* user, const char* package, const char* feature,
                                           const char* option, int32_t index,
                                           mod_choice_info* out);                                 // 17
    int32_t (*provider_feature_enable)(void* user, const char* package, const char* feature,
                                       int32_t enable);                                           // 18
    int32_t (*provider_feature_set_option)(void* user, const char* package, const char* feature,
                                           const char* option, const char* value);                // 19
    int32_t (*provider_diagnostic_count)(void* user, const char* package, const char* feature);   // 20
    int32_t (*provider_diagnostic_get)(void* user, const char* package, const char* feature,
                                       int32_t index, mod_diagnostic_info* out);                  // 21
    // Positions 22 and 23 hold text pointers instead of functions, so a reader takes them directly
    // without calling anything.
    const char* archive_extension;                                                                // 22
    const char* archive_description;                                                              // 23
    int32_t (*provider_netplay_commit)(void* user, const char* rom_path);                          // 24
    int32_t (*provider_feature_resource_count)(void* user, const char* package,
                                               const char* feature);                              // 25
    int32_t (*provider_feature_resource_get)(void* user, const char* package, const char* feature,
                                             int32_t index, mod_resource_info* out);              // 26
    int32_t (*provider_feature_resource_set_path)(void* user, const char* package,
                                                  const char* feature, const char* resource,
                                                  const char* path);                              // 27
    int32_t (*provider_load_failure_count)(void* user);                                           // 28
    int32_t (*provider_load_failure_get)(void* user, int32_t index, mod_diagnostic_info* out);    // 29
    // Two 32-bit flags share position 30. With 4-byte pointers the pair would take two positions
    // and shift every later slot by one, which is why the pointer size is asserted below.
    uint32_t hide_engine_features;                                                                // 30
    uint32_t prepare_async;                                                                       // 30
    int32_t (*provider_prepare_apply)(void* user, const char* rom_path);                           // 31
    uint64_t (*provider_prepare_query)(void* user);                                               // 32
    int32_t (*provider_feature_set_quick)(void* user, const char* package, const char* feature,
                                          int32_t pinned);                                        // 33
    int32_t (*provider_prepare_run)(void* user, const char* rom_path, mod_prepare_progress_fn progress,
                                    void* progress_user);                                         // 34
};

// Counts positions, not fields: position 30 holds two fields, so 36 members fill 35 positions.
constexpr int mod_provider_position_count = 35;
static_assert(sizeof(void*) == 8, "the two flags share one pointer-sized position");
// Byte offset of position n; for example, position 22 starts at 22 × 8 = 176.
constexpr size_t mod_provider_position(int n) { return size_t(n) * sizeof(void*); }
static_assert(sizeof(mod_provider) == mod_provider_position(mod_provider_position_count));
static_assert(offsetof(mod_provider, provider_package_count) == mod_provider_position(1));
static_assert(offsetof(mod_provider, provider_option_get) == mod_provider_position(3));
static_assert(offsetof(mod_provider, provider_install) == mod_provider_position(7));
static_assert(offsetof(mod_provider, provider_enable) == mod_provider_position(9));
static_assert(offsetof(mod_provider, provider_set_option) == mod_provider_position(11));
static_assert(offsetof(mod_provider, provider_commit) == mod_provider_position(12));
static_assert(offsetof(mod_provider, provider_error) == mod_provider_position(13));
static_assert(offsetof(mod_provider, provider_feature_count) == mod_provider_position(14));
static_assert(offsetof(mod_provider, provider_feature_enable) == mod_provider_position(18));
static_assert(offsetof(mod_provider, provider_feature_set_option) == mod_provider_position(19));
static_assert(offsetof(mod_provider, provider_diagnostic_get) == mod_provider_position(21));
static_assert(offsetof(mod_provider, archive_extension) == mod_provider_position(22));
static_assert(offsetof(mod_provider, archive_description) == mod_provider_position(23));
static_assert(offsetof(mod_provider, provider_netplay_commit) == mod_provider_position(24));
static_assert(offsetof(mod_provider, provider_feature_resource_set_path) == mod_provider_position(27));
static_assert(offsetof(mod_provider, provider_load_failure_get) == mod_provider_position(29));
static_assert(offsetof(mod_provider, hide_engine_features) == mod_provider_position(30));
// prepare_async sits 4 bytes into position 30, directly after hide_engine_features.
static_assert(offsetof(mod_provider, prepare_async) == mod_provider_position(30) + 4);
static_assert(offsetof(mod_provider, provider_prepare_apply) == mod_provider_position(31));
static_assert(offsetof(mod_provider, provider_prepare_query) == mod_provider_position(32));
static_assert(offsetof(mod_provider, provider_feature_set_quick) == mod_provider_position(33));
static_assert(offsetof(mod_provider, provider_prepare_run) == mod_provider_position(34));

// The record assertions fix the byte offsets that cross between the mod manager and the launcher;
// a field added or resized before an asserted offset fails compilation here instead of misreading
// data on the other side.
static_assert(sizeof(mod_author_link) == 320);
static_assert(offsetof(mod_package_info, author_links) == 352);
static_assert(offsetof(mod_package_info, author_link_count) == 2912);
static_assert(offsetof(mod_package_info, description) == 2916);
static_assert(offsetof(mod_package_info, status) == 3876);
static_assert(offsetof(mod_package_info, needs_attention) == 4144);
static_assert(sizeof(mod_package_info) == 4148);
static_assert(sizeof(mod_version_info) == 40);
static_assert(offsetof(mod_feature_info, author_link_count) == 3136);
static_assert(offsetof(mod_feature_info, description) == 3140);
static_assert(offsetof(mod_feature_info, group) == 4036);
static_assert(offsetof(mod_feature_info, enabled) == 4388);
static_assert(offsetof(mod_feature_info, forces_vsync_off) == 4416);
static_assert(sizeof(mod_feature_info) == 4420);
static_assert(offsetof(mod_option_info, type) == 1088);
static_assert(offsetof(mod_option_info, min) == 1096);
static_assert(offsetof(mod_option_info, choice_count) == 1120);
static_assert(sizeof(mod_option_info) == 1128);
static_assert(sizeof(mod_choice_info) == 256);
static_assert(offsetof(mod_diagnostic_info, key) == 4);
static_assert(offsetof(mod_diagnostic_info, related_b) == 804);
static_assert(sizeof(mod_diagnostic_info) == 900);
static_assert(offsetof(mod_resource_info, path) == 736);
static_assert(offsetof(mod_resource_info, required) == 2272);
static_assert(offsetof(mod_resource_info, format) == 2280);
static_assert(sizeof(mod_resource_info) == 2344);
