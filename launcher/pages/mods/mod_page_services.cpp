/*
 * Builds the table of outside services the mods pages call: a URL opener, picker dispatch and two
 * resource pickers. Drawing code reads one mutable copy of it through mod_services, and tests may
 * swap its entries and restore them from mod_default_services.
 */
#include "launcher/pages/mods/mod_page_services.h"

#include <strings.h>

#include <utility>

#include "platform/desktop/desktop_open.h"

namespace {

void pick_resource_default(launcher_model* model, const char* package, const char* feature,
                           const mod_resource_info& resource) {
    pick_mod_resource(model, package, feature, resource, {});
}

void pick_missing_default(launcher_model* model, const char* package, const char* feature, int first) {
    pick_missing_mod_resources(model, package, feature, first);
}

}  // namespace

mod_page_services mod_default_services() {
    return {platform_open_in_desktop, picker_dispatch, pick_resource_default, pick_missing_default};
}

mod_page_services& mod_services() {
    static mod_page_services services = mod_default_services();
    return services;
}

bool mod_link_openable(const char* url) {
    if (!url) return false;
    return strncasecmp(url, "http://", 7) == 0 || strncasecmp(url, "https://", 8) == 0;
}
