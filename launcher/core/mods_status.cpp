/*
 * Fills the mods status line after a failed provider call, preferring the provider's own error
 * text.
 */
#include "launcher/core/mods_status.h"

#include "launcher/core/launcher_model.h"
#include "launcher/core/launcher_text.h"
#include "mods/provider/mod_provider.h"

void mods_status_set_error(launcher_model* model) {
    if (!model) return;
    const mod_provider* mods = model->mods;
    // No provider, no callback, or empty text gives the fixed message.
    const char* error = mods && mods->provider_error ? mods->provider_error(mods->user_data) : nullptr;
    text_copy(model->mods_status, sizeof model->mods_status,
              error && *error ? error : "The mod operation failed.");
}
