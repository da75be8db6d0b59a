// The two pad layouts kept in the binding store: the PlayStation layout
// (24 actions) and the tessik-format N64 layout (18 actions), with the thin
// wrappers that fix the layout.
#pragma once
#include <cstddef>

#include "launcher/input/store/pad_store.h"

extern const pad_spec psx_pad_spec;
extern const pad_spec tessik_pad_spec;

void psx_map_load(const char* path);
int psx_map_deadzone(const char* path, const char* guid);
void psx_map_forget(const char* path, const char* guid);
int psx_map_device_at(const char* path, int n, char* guid, size_t guid_size, char* name, size_t name_size);
int psx_map_count(const char* path);
void psx_map_binding_text(const char* path, const char* guid, int action, char* out, size_t size);
void psx_map_device_name(const char* path, const char* guid, char* out, size_t size);
int psx_map_has_flag(const char* path, const char* guid);
void psx_map_set_device(const char* path, const char* guid, const char* name, int deadzone);
void psx_map_rename(const char* path, const char* guid, const char* name);
void psx_map_reset(const char* path, const char* guid);
void psx_map_set_entry(const char* path, const char* guid, const char* name, int custom, int deadzone);
void psx_map_set_binding(const char* path, const char* guid, int action, int kind, int index, int sign);

void tessik_map_load(const char* path);
void tessik_map_forget(const char* path, const char* guid);
void tessik_map_binding_text(const char* path, const char* guid, int action, char* out, size_t size);
int tessik_map_has_flag(const char* path, const char* guid);
void tessik_map_set_device(const char* path, const char* guid, const char* name, int deadzone);
void tessik_map_rename(const char* path, const char* guid, const char* name);
void tessik_map_reset(const char* path, const char* guid);
void tessik_map_set_entry(const char* path, const char* guid, const char* name, int custom, int deadzone);
void tessik_map_set_binding(const char* path, const char* guid, int action, int kind, int index, int sign);
// "input.ini" beside the given file; 0 (and an empty text) when it does
// not fit.
int tessik_map_path(const char* file, char* out, size_t size);

// The folder part of file (through its last '/' or '\') followed by name;
// name alone without a separator. A result that does not fit is refused:
// 0, an empty output and one log line (a cut path names another file).
int path_beside(const char* file, const char* name, char* out, size_t size);
