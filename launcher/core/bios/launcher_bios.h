// The BIOS the game runs on: verifying the chosen file through the host,
// a new choice with its "Switch BIOS?" confirmation and the revert when the
// preparation fails, and starting the preparation job.
#pragma once

struct launcher_model;

void launcher_bios_check(launcher_model* model);
// An empty path goes back to the built-in replacement.
void launcher_bios_select(launcher_model* model, const char* path);
void launcher_bios_set_path(launcher_model* model, const char* path);
void launcher_bios_revert(launcher_model* model);
void launcher_bios_switch_confirm(launcher_model* model);
void launcher_bios_switch_cancel(launcher_model* model);
void launcher_bios_prepare_prompt(launcher_model* model);
void launcher_bios_prepare_cancel(launcher_model* model);
void launcher_bios_prepare_start(launcher_model* model);
void launcher_bios_use_openbios(launcher_model* model);
void launcher_start_bios_job(launcher_model* model);
void launcher_bios_rebuild(launcher_model* model);

bool launcher_bios_selectable(const launcher_model* model);
bool launcher_bios_missing(const launcher_model* model);
bool launcher_bios_prepare_needed(const launcher_model* model);
bool launcher_bios_prepare_offered(const launcher_model* model);
bool launcher_bios_needs_rebuild(const launcher_model* model);

const char* launcher_bios_prepare_label(const launcher_model* model);
const char* launcher_bios_prepare_hint(const launcher_model* model);
const char* launcher_bios_prepare_title(const launcher_model* model);
// Why "Generate & rebuild" is not available for the BIOS, or null.
const char* launcher_generate_blocker(const launcher_model* model);
