/*
 * Answers whether a section and key are in the program's key list, matching both with text_ieq in
 * any letter case.
 */
#include "host/config/config_keys.h"

#include "host/config/config_text.h"

bool config_key_listed(const char* section, const char* key) {
    return config_key_find(section, key, [](const char* a, const char* b) { return text_ieq(a, b) != 0; }).key !=
           nullptr;
}
