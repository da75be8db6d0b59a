// Disc sets: one chosen path per disc, siblings found by rewriting the disc
// number in a file name, SBI pairing, the active disc kept in step with the
// selection, and the host's verdict on the selected disc. Cartridge systems
// have no disc rows, so every function reports no discs there.
#pragma once
#include <cstddef>

struct launcher_model;

int launcher_disc_count(const launcher_model* model);
const char* launcher_disc_label(launcher_model* model, int i);
int launcher_disc_number(const launcher_model* model, int i);
const char* launcher_disc_path(const launcher_model* model, int i);
bool launcher_disc_exists(const launcher_model* model, int i);
int launcher_active_disc(const launcher_model* model);
const char* launcher_disc_file_name(const launcher_model* model, int i);
int launcher_disc_located(const launcher_model* model);
void launcher_disc_switch(launcher_model* model, int i);
void launcher_disc_attach_sbi(launcher_model* model, int i, const char* path);
int launcher_disc_find_siblings(launcher_model* model);
void launcher_disc_match_selection(launcher_model* model);
void launcher_disc_info_refresh(launcher_model* model);
bool launcher_disc_ready(const launcher_model* model);

bool is_sbi_path(const char* path);
size_t path_stem_lower(const char* path, char* out, size_t size);
// Replaces "<token>[ ]<from>" (token case ignored, not followed by a digit)
// by the same token and blank and the number to; the count of replacements,
// 0 when none or when the output does not fit.
int disc_name_substitute(const char* source, const char* token, bool with_blank, int from, int to, char* out,
                         size_t size);
