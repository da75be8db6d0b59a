// Environment variables set for the life of the record, and put back as
// they were (or removed again) when it goes.
#pragma once
#include <string>
#include <utility>
#include <vector>

#include "platform/env.h"

struct scoped_env {
    std::vector<std::pair<std::string, std::string>> saved;
    std::vector<bool> had;
    explicit scoped_env(const std::vector<std::pair<std::string, std::string>>& values) {
        for (const auto& [name, value] : values) {
            const char* old = platform_getenv(name.c_str());
            had.push_back(old != nullptr);
            saved.emplace_back(name, old ? old : "");
            platform_setenv(name.c_str(), value.c_str());
        }
    }
    ~scoped_env() {
        for (size_t i = 0; i < saved.size(); ++i)
            platform_setenv(saved[i].first.c_str(), had[i] ? saved[i].second.c_str() : nullptr);
    }
};
