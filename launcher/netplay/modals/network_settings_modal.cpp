/*
 * Shows a modal that edits the lobby server URL in a page buffer. Cancel refills the buffer from
 * the provider's current URL and closes. Save, or Enter in the field, works only with a non-empty
 * buffer: it hands the URL to the provider, writes the settings file and reconnects.
 */
#include "launcher/netplay/modals/network_settings_modal.h"

#include "launcher/core/launcher_model.h"
#include "launcher/netplay/files/netplay_settings_file.h"
#include "launcher/netplay/pages/netplay_ui.h"
#include "launcher/netplay/provider/netplay_text.h"
#include "launcher/netplay/session/netplay_state.h"

void draw_network_settings_modal(launcher_model* model, const launcher_theme* theme) {
    const netplay_provider* np = netplay_table(model);
    if (!np) return;
    netplay_page_state& page = model->netplay_page;
    if (!np_begin_modal("Network Settings", &page.network_modal_open, 520.0f)) return;
    np_text(theme->text_muted, "Lobby server URL");
    ImGui::SetNextItemWidth(440.0f);
    const bool enter = ImGui::InputText("##lobby_server_url", page.lobby_url_edit, sizeof page.lobby_url_edit,
                                        ImGuiInputTextFlags_EnterReturnsTrue);
    // Cancel ends the popup itself and returns early, so the EndPopup at the bottom is not reached
    // a second time for the same popup.
    if (ImGui::Button("Cancel", ImVec2(120.0f, 0.0f))) {
        netplay_copy(page.lobby_url_edit, sizeof page.lobby_url_edit,
                     np->np_lobby_server_url ? np->np_lobby_server_url(np->user_data) : "");
        page.network_modal_open = 0;
        ImGui::CloseCurrentPopup();
        ImGui::EndPopup();
        return;
    }
    ImGui::SameLine();
    const bool save = np_button("Save", 120.0f, page.lobby_url_edit[0] != 0);
    // The emptiness test is repeated here because Enter in the input field does not go through the
    // disabled Save button.
    if ((save || enter) && page.lobby_url_edit[0]) {
        if (np->np_set_lobby_server_url) np->np_set_lobby_server_url(np->user_data, page.lobby_url_edit);
        netplay_settings_write(model);
        netplay_connect(model);
        page.network_modal_open = 0;
        ImGui::CloseCurrentPopup();
    }
    ImGui::EndPopup();
}
