/*
 * Draws the install button and sends the archive the player picks to the provider's install slot.
 * draw_mod_install_button builds a picker request whose completion calls mod_install_archive. That
 * function then sets either a success status or the error status, depending on the provider's
 * answer.
 */
#include "launcher/pages/mods/mod_install_button.h"

#include <imgui/imgui.h>

#include <string>

#include "launcher/core/launcher_model.h"
#include "launcher/core/mods_status.h"
#include "launcher/pages/mods/mod_page_services.h"
#include "launcher/pages/mods/mod_text.h"
#include "launcher/shell/fonts/private_use.h"
#include "launcher/shell/window/launcher_window.h"

void mod_install_archive(launcher_model* model, const char* path) {
    if (!path) return;
    const mod_provider* provider = model->mods;
    // Success needs the provider, its install slot and a nonzero answer. A missing provider or
    // slot ends in the same error status as a refused install.
    if (provider && provider->provider_install && provider->provider_install(provider->user_data, path))
        mods_status_set(model, "Package installed. Changes apply when you press PLAY.");
    else
        mods_status_set_error(model);
}

void draw_mod_install_button(launcher_model* model) {
    const mod_provider* provider = model->mods;
    // A null or empty extension falls back to the built-in one, so the label and the file pattern
    // are never empty.
    const char* extension = provider->archive_extension && provider->archive_extension[0]
                                ? provider->archive_extension
                                : ".varadu";
    const char* description = provider->archive_description && provider->archive_description[0]
                                  ? provider->archive_description
                                  : "Pelmar mod package (.varadu)";
    // The ### suffix keeps the button's ImGui identity fixed while the translated text or
    // extension changes. Private-use characters are stripped only from the shown label, not from
    // the pattern.
    const std::string label = std::string(dvl_tr("Install")) + " " + strip_private_use(extension) + "###install";
    // Without an install slot the button stays, greyed; the page says why.
    const bool can_install = provider->provider_install != nullptr;
    if (!can_install) ImGui::BeginDisabled();
    const bool pressed = ImGui::Button(label.c_str());
    if (!can_install) ImGui::EndDisabled();
    if (!pressed) return;
    picker_request request;
    request.mode = 0;
    request.title = dvl_tr("Install Mod Package");
    // The pattern is the extension prefixed with a star, e.g. ".varadu" gives "*.varadu".
    request.patterns = {std::string("*") + extension};
    request.description = description;
    // The lambda captures the model pointer, so the model must still be alive when the picker
    // completes.
    request.completion = [model](const char* path) { mod_install_archive(model, path); };
    mod_services().dispatch_picker(model, std::move(request));
}
