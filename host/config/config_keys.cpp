#include "host/config/config_keys.h"

#include "host/config/config_text.h"

bool config_key_listed(const char* section, const char* key) {
    for (const config_key& listed : config_keys)
        if (text_ieq(section, listed.section) && text_ieq(key, listed.key)) return true;
    for (const char* binding_section : config_binding_sections)
        for (const char* row : config_binding_rows)
            if (text_ieq(section, binding_section) && text_ieq(key, row)) return true;
    return false;
}
