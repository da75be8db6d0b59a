// What every mods view agrees on: which features and packages are listed,
// how searches match and how features are ordered, and the fetches that make
// a provider's record safe to read (its texts come from third-party
// packages, so every char field is terminated at its last byte).
#pragma once
#include <cstdint>

#include "mods/provider/mod_provider.h"

// The engine feature the provider asks to hide.
bool mod_feature_hidden(const mod_provider* provider, const mod_feature_info* record);
int mod_feature_listed(const mod_provider* provider, const mod_feature_info* record);
int mod_listed_feature_count(const mod_provider* provider);
int mod_feature_offered(const mod_provider* provider, const char* id);

bool mod_package_matches(const char* search, const mod_package_info& package);
bool mod_feature_matches(const char* search, const mod_feature_info& feature);
// By group, name, package id, feature id, as bytes.
bool mod_feature_order(const mod_feature_info& a, const mod_feature_info& b);

// The five slots that make a provider one of features.
bool mod_provider_has_features(const mod_provider* provider);
// A link count read as 0..8.
int mod_link_count(int32_t count);

// Zeroed, fetched and terminated; false when the slot is missing or fails.
bool mod_fetch_package(const mod_provider* provider, int32_t index, mod_package_info* out);
bool mod_fetch_feature(const mod_provider* provider, int32_t index, mod_feature_info* out);
bool mod_fetch_package_option(const mod_provider* provider, const char* package, int32_t index,
                              mod_option_info* out);
bool mod_fetch_feature_option(const mod_provider* provider, const mod_feature_info& feature, int32_t index,
                              mod_option_info* out);
bool mod_fetch_resource(const mod_provider* provider, const mod_feature_info& feature, int32_t index,
                        mod_resource_info* out);
bool mod_fetch_diagnostic(const mod_provider* provider, const mod_feature_info& feature, int32_t index,
                          mod_diagnostic_info* out);
bool mod_fetch_load_failure(const mod_provider* provider, int32_t index, mod_diagnostic_info* out);
bool mod_fetch_version(const mod_provider* provider, const char* package, int32_t index, mod_version_info* out);
// Choices of a package option (feature null) or of a feature option.
bool mod_fetch_choice(const mod_provider* provider, const char* package, const mod_feature_info* feature,
                      const char* option, int32_t index, mod_choice_info* out);

// A count slot's answer, 0 when missing or negative.
int32_t mod_feature_count(const mod_provider* provider);
int32_t mod_package_count(const mod_provider* provider);
