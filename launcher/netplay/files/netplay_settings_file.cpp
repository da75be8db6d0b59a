/*
 * Reads and writes the network settings file as key=value lines, and keeps the page's list of
 * addresses that can be advertised. netplay_settings_read fills the page fields from the file and
 * then hands the lobby URL to the provider; netplay_settings_write rebuilds the whole file from
 * those fields. netplay_refresh_interfaces gathers the provider's LAN addresses and makes
 * preferred_ip and advertised_ip name one of them. netplay_open_network_settings seeds the lobby
 * URL editor from the provider before it opens the modal.
 */
#include "launcher/netplay/files/netplay_settings_file.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "host/config/config_text.h"
#include "launcher/core/launcher_model.h"
#include "launcher/netplay/provider/netplay_text.h"
#include "launcher/netplay/session/netplay_state.h"
#include "platform/files/paths.h"
#include "platform/files/regular_file.h"
#include "platform/files/write_told.h"

void netplay_settings_read(launcher_model* model) {
    netplay_page_state& page = model->netplay_page;
    // When the file is missing, the page fields keep the values they already hold.
    if (FILE* file = platform_open_regular_file(netplay_settings_path, platform_text_file_limit)) {
        char line[320];
        for (bool first_line = true;; first_line = false) {
            line[sizeof line - 1] = 1;  // fgets ends a full buffer here (a NUL inside a line hides its end)
            if (!std::fgets(line, sizeof line, file)) break;
            // The rest of an overlong line is part of it, not a setting of its own.
            if (line[sizeof line - 1] == 0 && line[sizeof line - 2] != '\n')
                for (int c = std::fgetc(file); c != EOF && c != '\n'; c = std::fgetc(file)) {
                }
            // The line is cut at the first CR or LF, so nothing after a stray CR is read.
            line[std::strcspn(line, "\r\n")] = 0;
            // An editor may have put byte-order marks before the first key.
            char* key = line + (first_line ? utf8_bom_length(line) : 0);
            char* equals = std::strchr(key, '=');
            // Keys are not trimmed, so "lobby_url =" matches none of the keys below.
            if (!equals) continue;
            *equals = 0;
            // Values as the writer writes them (no control bytes), so that a
            // saved file reads back the same.
            const std::string clean = ini_clean(equals + 1, ini_part::value);
            const char* value = clean.c_str();
            // An empty value is skipped, so a blank entry never clears a field that is already
            // set.
            if (!value[0]) continue;
            if (std::strcmp(key, "lobby_url") == 0) {
                netplay_copy(page.lobby_url_edit, sizeof page.lobby_url_edit, value);
            } else if (std::strcmp(key, "preferred_ip") == 0) {
                netplay_copy(page.preferred_ip, sizeof page.preferred_ip, value);
                // advertised_ip is set too, so that netplay_refresh_interfaces looks for the
                // address that was read.
                netplay_copy(page.advertised_ip, sizeof page.advertised_ip, value);
            } else if (std::strcmp(key, "preferred_port") == 0) {
                netplay_copy(page.preferred_port, sizeof page.preferred_port, value);
            }
        }
        std::fclose(file);
    }
    const netplay_provider* np = netplay_table(model);
    // This runs even when the file was missing, handing on whatever URL the page held.
    if (np && page.lobby_url_edit[0] && np->np_set_lobby_server_url)
        np->np_set_lobby_server_url(np->user_data, page.lobby_url_edit);
}

bool netplay_settings_write(launcher_model* model) {
    const netplay_page_state& page = model->netplay_page;
    // The parent folder is made before its child. The results are not checked here; a failure
    // shows up in the file replacement.
    platform_make_folder("saves");
    platform_make_folder("saves/netplay");
    // advertised_ip wins over preferred_ip, so the address picked in netplay_refresh_interfaces is
    // the one saved.
    const char* ip = page.advertised_ip[0] ? page.advertised_ip : page.preferred_ip;
    const std::string text = "lobby_url=" + ini_clean(page.lobby_url_edit, ini_part::value) + "\npreferred_ip=" +
                             ini_clean(ip, ini_part::value) + "\npreferred_port=" +
                             ini_clean(page.preferred_port, ini_part::value) + "\n";
    return platform_replace_file_or_tell(netplay_settings_path, text.data(), text.size()) == 1;
}

void netplay_refresh_interfaces(launcher_model* model) {
    const netplay_provider* np = netplay_table(model);
    if (!np) return;
    netplay_page_state& page = model->netplay_page;
    page.interface_count = 0;
    if (np->np_lan_interface_get) {
        // At most 8 indexes are asked for, and the loop stops at the first one the provider does
        // not fill. Addresses that are empty after cleaning, or already listed, are dropped.
        for (int i = 0; i < 8; ++i) {
            netplay_lan_address entry{};
            if (!np->np_lan_interface_get(np->user_data, i, &entry)) break;
            netplay_seal(&entry);
            netplay_lan_address clean{};
            netplay_clean_remote(clean.address, sizeof clean.address, entry.address);
            netplay_clean_remote(clean.label, sizeof clean.label, entry.label);
            if (!clean.address[0]) continue;
            bool listed = false;
            for (int k = 0; k < page.interface_count; ++k)
                listed = listed || std::strcmp(page.interfaces[k].address, clean.address) == 0;
            if (!listed) page.interfaces[page.interface_count++] = clean;
        }
    }
    // When the provider lists no interface, its single local address becomes the only entry,
    // labelled "Local network".
    if (page.interface_count == 0 && np->np_local_address) {
        char address[64] = {};
        if (np->np_local_address(np->user_data, address, sizeof address)) {
            // The terminator is forced in case the provider filled all 64 bytes.
            address[sizeof address - 1] = 0;
            netplay_lan_address& entry = page.interfaces[0];
            netplay_clean_remote(entry.address, sizeof entry.address, address);
            netplay_copy(entry.label, sizeof entry.label, "Local network");
            if (entry.address[0]) page.interface_count = 1;
        }
    }
    if (page.interface_count == 0) {
        // advertised_ip is left as it was, so a later refresh can still find the earlier choice.
        netplay_copy(page.preferred_ip, sizeof page.preferred_ip, "Unavailable");
        return;
    }
    const char* wanted = page.advertised_ip[0] ? page.advertised_ip : page.preferred_ip;
    int chosen = 0;
    // The last match wins, and with no match the first interface is chosen: with interfaces A and
    // B, wanting B picks index 1, while wanting C picks A.
    for (int k = 0; k < page.interface_count; ++k)
        if (std::strcmp(page.interfaces[k].address, wanted) == 0) chosen = k;
    char address[64];
    netplay_copy(address, sizeof address, page.interfaces[chosen].address);
    netplay_copy(page.preferred_ip, sizeof page.preferred_ip, address);
    netplay_copy(page.advertised_ip, sizeof page.advertised_ip, address);
}

void netplay_open_network_settings(launcher_model* model) {
    const netplay_provider* np = netplay_table(model);
    netplay_page_state& page = model->netplay_page;
    netplay_copy(page.lobby_url_edit, sizeof page.lobby_url_edit,
                 np && np->np_lobby_server_url ? np->np_lobby_server_url(np->user_data) : "");
    page.network_modal_open = 1;
}
