/*
 * Builds the completions the launcher's pages hand to picker requests. Each wraps one model
 * operation so that a chosen path is applied to the launcher model, while a cancel (a null path)
 * changes nothing. Fixed-argument completions pass the path straight to their operation. The
 * indexed ones capture a disc, card or slot number and forward it along with the path.
 */
#include "launcher/shell/pickers/picker_completions.h"

#include "launcher/core/bios/launcher_bios.h"
#include "launcher/core/disc/disc_set.h"
#include "launcher/core/identity/game_identity.h"
#include "launcher/core/jobs/launcher_jobs.h"
#include "launcher/core/launcher_model.h"
#include "launcher/core/launcher_text.h"
#include "launcher/core/media/removable_media.h"
#include "launcher/core/mods_status.h"
#include "launcher/core/options/option_rows.h"
#include "launcher/core/patch/launcher_patch.h"
#include "launcher/core/saves/save_file_actions.h"
#include "launcher/shell/window/launcher_window.h"
#include "mods/provider/mod_provider.h"

namespace {

// A completion calling op(model, path) for a chosen path.
template <typename Op>
picker_completion on_path(launcher_model* model, Op op) {
    // The path is handed to op as given; it may point into a shared buffer, so op must copy
    // whatever it keeps.
    return [model, op](const char* path) {
        if (path) op(model, path);
    };
}

}  // namespace

picker_completion complete_bios_file(launcher_model* model) { return on_path(model, launcher_bios_select); }
picker_completion complete_game_file(launcher_model* model) { return on_path(model, launcher_select_file); }
picker_completion complete_disc_prepare(launcher_model* model) { return on_path(model, launcher_prepare_disc); }
picker_completion complete_hd_pack_folder(launcher_model* model) { return on_path(model, launcher_set_hd_pack_dir); }
picker_completion complete_msu1_folder(launcher_model* model) { return on_path(model, launcher_set_msu1_dir); }
picker_completion complete_shader_preset(launcher_model* model) { return on_path(model, launcher_set_shader); }
picker_completion complete_save_import(launcher_model* model) { return on_path(model, launcher_save_import); }
picker_completion complete_patch_file(launcher_model* model) { return on_path(model, launcher_set_patch_file); }

// The index is captured by value, so each completion stays bound to the disc, card or slot it was
// built for: complete_memcard_file(model, 1) applies to card 1 whenever it runs.
picker_completion complete_disc_sbi(launcher_model* model, int disc) {
    return on_path(model, [disc](launcher_model* m, const char* p) { launcher_disc_attach_sbi(m, disc, p); });
}
picker_completion complete_memcard_file(launcher_model* model, int card) {
    return on_path(model, [card](launcher_model* m, const char* p) { launcher_memcard_set_path(m, card, p); });
}
picker_completion complete_memcard_new(launcher_model* model, int card) {
    return on_path(model, [card](launcher_model* m, const char* p) { launcher_memcard_create(m, card, p); });
}
picker_completion complete_pak_save(launcher_model* model, int slot) {
    return on_path(model, [slot](launcher_model* m, const char* p) { launcher_pak_set_save(m, slot, p); });
}
picker_completion complete_pak_rom(launcher_model* model, int slot) {
    return on_path(model, [slot](launcher_model* m, const char* p) { launcher_pak_set_rom(m, slot, p); });
}

// Only the path is stored; the zip is not opened or checked here.
picker_completion complete_toolchain_zip(launcher_model* model) {
    return on_path(model, [](launcher_model* m, const char* p) {
        text_copy(m->toolchain_zip_path, sizeof m->toolchain_zip_path, p);
        m->job_error[0] = '\0';
    });
}

picker_completion complete_mod_package(launcher_model* model, bool translate) {
    return on_path(model, [translate](launcher_model* m, const char* p) {
        const mod_provider* mods = m->mods;
        // A missing provider or install hook counts as a failed install and takes the error
        // branch.
        if (mods && mods->provider_install && mods->provider_install(mods->user_data, p)) {
            const char* done = "Package installed. Changes apply when you press PLAY.";
            text_copy(m->mods_status, sizeof m->mods_status, translate ? dvl_tr(done) : done);
            return;
        }
        mods_status_set_error(m);
        // The error text just written by mods_status_set_error is passed through dvl_tr and
        // written back over the status.
        if (translate) text_copy(m->mods_status, sizeof m->mods_status, dvl_tr(m->mods_status));
    });
}
