/*
 * Decides whether PLAY and the setup wizard's confirm may proceed, judging the selected file by
 * disc status, or by its identity against any expected dumps. The BIOS, patch row and busy job
 * then gate it further. launcher_judge_file runs the same judgement on a throwaway model for a
 * start without a window. launcher_prelaunch_check commits mods and re-checks the BIOS just before
 * the game runs.
 */
#include "launcher/core/play/launch_readiness.h"

#include <cstring>
#include <memory>

#include "launcher/core/bios/launcher_bios.h"
#include "launcher/core/disc/disc_set.h"
#include "launcher/core/files/last_selection.h"
#include "launcher/core/identity/game_identity.h"
#include "launcher/core/launcher_init.h"
#include "launcher/core/launcher_model.h"
#include "launcher/core/launcher_text.h"
#include "launcher/core/mods_status.h"
#include "mods/provider/mod_provider.h"

namespace {

bool is_disc_system(const launcher_model* m) { return m->profile && m->profile->disc_system == 1; }
// A disc_status of 0 or 3 counts as refused for a disc system.
bool disc_refused(const launcher_model* m) { return is_disc_system(m) && (m->disc_status == 0 || m->disc_status == 3); }

// Any expected CRC, SHA-256, SHA-1 or accepted dump means the file must verify.
bool has_expectation(const launcher_model* m) {
    return m->has_expected_crc32 || m->expected_sha256_count > 0 || m->expected_sha1_count > 0 ||
           launcher_has_accepted_dumps(m);
}

}  // namespace

bool launcher_file_refused(const launcher_model* m) {
    // Disc systems are never refused here; their refusal comes from disc_status.
    if (!m || !m->file_selected || is_disc_system(m)) return false;
    return m->identity == identity_archive || m->identity == identity_unreadable;
}

bool launcher_file_playable(const launcher_model* m) {
    // A size text of "--" is treated as having no file to play.
    if (!m || !m->file_selected || strcmp(m->file_size_text, "--") == 0) return false;
    if (is_disc_system(m)) return !disc_refused(m);
    if (has_expectation(m)) return m->identity == identity_verified;
    // Not a game image at all: without digests nothing else would stop it.
    return !launcher_file_refused(m);
}

bool launcher_can_play(const launcher_model* m) {
    if (!launcher_file_playable(m)) return false;
    // An enabled patch without a patch file blocks PLAY.
    if (m->patch_feature && m->settings.patch_enabled && !m->settings.patch_path[0]) return false;
    const bool bios_ok = !m->bios_feature || m->bios_usable;
    return bios_ok && !m->job_busy;
}

void launcher_judge_file(const launcher_config* config, const char* path, launcher_file_verdict* verdict) {
    *verdict = {};
    launcher_config described = config ? *config : launcher_config{};
    described.selection_fixed = 1;  // this file, not the one remembered
    auto model = std::make_unique<launcher_model>();
    // A path the launcher cannot hold gets its refusal without its message
    // on standard error: the start that asks may run the file itself.
    const bool fits = launcher_path_fits(model.get(), path);
    // A path that does not fit is passed as null. The too-long message then fills the caption and
    // reason read below.
    launcher_model_init(model.get(), nullptr, &described, fits ? path : nullptr);
    if (!fits) launcher_show_path_too_long(model.get());
    verdict->playable = launcher_file_playable(model.get());
    verdict->archive = model->identity == identity_archive;
    verdict->unreadable = model->identity == identity_unreadable;
    launcher_status_text(model.get(), verdict->caption, sizeof verdict->caption);
    text_copy(verdict->reason, sizeof verdict->reason, model->identity_message);
}

bool launcher_can_confirm(const launcher_model* m) {
    if (!m || m->job_busy || !m->file_selected || !m->file_path[0]) return false;
    if (m->bios_feature && !m->bios_usable) return false;
    // With two or more discs, every disc must be located before confirming.
    if (launcher_disc_count(m) >= 2 && launcher_disc_located(m) != launcher_disc_count(m)) return false;
    if (m->generation_required && !m->sources_ready) return false;
    // Netplay on a disc system additionally needs the disc's table of contents to be accepted.
    if (is_disc_system(m) && (disc_refused(m) || (m->netplay_on && m->disc_toc_ok == 0))) return false;
    return true;
}

void launcher_confirm_selection(launcher_model* m) {
    if (!launcher_can_confirm(m)) return;
    launcher_cfg_write(m);
    m->setup_open = 0;
    m->job_status[0] = 0;
    m->job_error[0] = 0;
}

bool launcher_prelaunch_check(launcher_model* m) {
    if (!m) return true;
    const mod_provider* mods = m->mods;
    // Mods commit first. Their failure stops the launch before the BIOS is re-checked.
    if (mods && mods->provider_commit && !mods->provider_commit(mods->user_data, launcher_result_rom_path(m))) {
        mods_status_set_error(m);
        return false;
    }
    if (m->bios_feature && m->bios_verify_game_fn) {
        launcher_bios_check(m);
        if (!m->bios_usable) {
            // The BIOS message goes to mods_status, the field the caller shows on failure.
            text_copy(m->mods_status, sizeof m->mods_status, m->bios_message);
            return false;
        }
    }
    return true;
}
