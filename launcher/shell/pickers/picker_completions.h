// The completions pages hand to picker requests: each applies the chosen path
// to the launcher model through its operation; a cancel (null) does nothing.
#pragma once
#include "launcher/shell/pickers/picker_request.h"

struct launcher_model;

picker_completion complete_bios_file(launcher_model* model);
picker_completion complete_game_file(launcher_model* model);
picker_completion complete_disc_sbi(launcher_model* model, int disc);
picker_completion complete_disc_prepare(launcher_model* model);
picker_completion complete_hd_pack_folder(launcher_model* model);
picker_completion complete_msu1_folder(launcher_model* model);
picker_completion complete_memcard_file(launcher_model* model, int card);
picker_completion complete_memcard_new(launcher_model* model, int card);
picker_completion complete_pak_save(launcher_model* model, int slot);
picker_completion complete_pak_rom(launcher_model* model, int slot);
picker_completion complete_shader_preset(launcher_model* model);
picker_completion complete_save_import(launcher_model* model);
picker_completion complete_patch_file(launcher_model* model);
// Keeps the path as the toolchain zip and clears the last job error.
picker_completion complete_toolchain_zip(launcher_model* model);
// Installs the archive through the mod provider and reports in the mods
// status; `translate` passes the status text through dvl_tr.
picker_completion complete_mod_package(launcher_model* model, bool translate);
