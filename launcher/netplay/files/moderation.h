// The moderation list: players the local player ignores (chat hidden) or
// blocks (hidden everywhere, and the matchmaker is asked not to pair them),
// keyed by account id and kept in "moderation.ini" in the program's folder.
#pragma once
#include <cstddef>
#include <cstdint>

struct moderation_entry {
    char account_id[40];
    char display_name[64];  // a label only, never matched
    int32_t kind;           // 1 ignored, 2 blocked
};

constexpr int moderation_capacity = 512;

// Resets the table and loads "<dir>/moderation.ini" (dir "" or null: ".").
void moderation_load(const char* dir);
// 0 written; -1 never loaded, the path did not fit or the file could not be
// replaced (the list then lasts for this run only).
int moderation_save();
// Kind 1 or 2 adds or updates, 0 removes; then saves. Ids that would not
// read back as themselves (";", "=", control bytes, a leading "[", "#" or
// ";", leading or trailing blanks, over 39 bytes) are refused. Returns
// moderation_save's answer, or 0 when nothing changed.
int moderation_set(const char* account_id, const char* name, int kind);
const moderation_entry* moderation_find(const char* account_id);
int moderation_kind(const char* account_id);
bool moderation_is_listed(const char* account_id);
bool moderation_is_blocked(const char* account_id);
int moderation_count();
int moderation_entry_at(int index, char* id, size_t id_size, char* name, size_t name_size, int32_t* kind);
// The blocked ids joined by ";" as far as they fit whole; the full length
// needed is returned.
size_t moderation_blocked_list(char* buffer, size_t size);
// Leading blanks and tabs, trailing blanks, tabs, CR and LF removed in place.
char* moderation_trim(char* text);
// After a failed save, the reason ("" after a good one).
const char* moderation_save_error();
// The status line after a failed save: "Could not save the moderation list
// (<path>); it applies until the launcher closes."
void moderation_failure_text(char* out, size_t size);
