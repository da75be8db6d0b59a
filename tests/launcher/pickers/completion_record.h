// What a picker's completion received: nothing yet, null, or a path.
#pragma once
#include <optional>
#include <string>

#include "launcher/shell/pickers/picker_request.h"

struct completion_record {
    int calls = 0;
    std::optional<std::string> path;
    picker_completion fn() {
        return [this](const char* p) {
            ++calls;
            path = p ? std::optional<std::string>(p) : std::nullopt;
        };
    }
};
