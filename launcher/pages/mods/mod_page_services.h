// What the mods pages ask of the rest of the launcher: the system's URL
// opener and the pickers. Held in one table so that tests can watch them.
#pragma once
#include <string>

#include "launcher/shell/pickers/mod_resource_pickers.h"
#include "launcher/shell/pickers/picker_request.h"

struct launcher_model;
struct mod_resource_info;

struct mod_page_services {
    // False when the address could not be handed over; *error may stay empty.
    bool (*open_url)(const char* url, std::string* error);
    void (*dispatch_picker)(launcher_model* model, picker_request request);
    void (*pick_resource)(launcher_model* model, const char* package, const char* feature,
                          const mod_resource_info& resource);
    void (*pick_missing_resources)(launcher_model* model, const char* package, const char* feature, int first);
};

mod_page_services& mod_services();
// The defaults, for putting them back.
mod_page_services mod_default_services();

// Provider links open only when they are http:// or https:// (any case).
bool mod_link_openable(const char* url);
