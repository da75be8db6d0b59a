// The ROM patch row and the MSU-1 offer: patch the verified game file into
// a content-addressed cache (the launch path) or beside the player's file.
#pragma once
#include <cstddef>

struct launcher_model;

// True when the launch may go on; on false patch_status says why and the
// launch path is unchanged.
bool launcher_apply_patch(launcher_model* model);
void launcher_set_patch_file(launcher_model* model, const char* path);
void launcher_toggle_patch(launcher_model* model);
void launcher_patch_clear(launcher_model* model);
// "<dir>/<source sha1>-<patch sha1><ext>"; false when it exceeds size - 1.
bool launcher_patch_cache_path(const launcher_model* model, const char* patch_sha1, char* out, size_t size);

void launcher_write_msu1_rom(launcher_model* model);
void launcher_msu1_patch_skip(launcher_model* model);
// "<dir><name>.msu1<ext>" for the selected path; false when it exceeds size - 1.
bool launcher_msu1_output_path(const char* selected, char* out, size_t size);
