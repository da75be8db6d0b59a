/*
 * Wraps the provider's optional slots into fetch helpers and the listing rules shared by the mods
 * views. Each fetch zeroes the caller's record and calls the slot only when it is present. On a
 * nonzero answer it writes a terminator into the last byte of every char field, so later strcmp
 * and std::string reads stay inside the arrays. Counts read as zero when missing or negative. On
 * top of these, the listing rules decide what shows when the provider hides engine features, match
 * search text with ASCII case folding, and give a total order for sorting features.
 */
#include "launcher/pages/mods/mod_listing.h"

#include <cstring>
#include <string>

namespace {

template <size_t N>
void terminate(char (&field)[N]) {
    // The terminator is written even when the text is shorter. It only guarantees an end inside
    // the array, and it cuts a completely full field short by one byte.
    field[N - 1] = 0;
}

// All eight link slots are terminated whatever the record's link count says, since the count is
// read separately through mod_link_count.
void terminate_links(mod_author_link (&links)[8]) {
    for (mod_author_link& link : links) {
        terminate(link.name);
        terminate(link.url);
    }
}

void terminate_record(mod_package_info& p) {
    terminate(p.id);
    terminate(p.version);
    terminate(p.name);
    terminate(p.author);
    terminate_links(p.author_links);
    terminate(p.description);
    terminate(p.license);
    terminate(p.source_label);
    terminate(p.source_url);
    terminate(p.status);
}

void terminate_record(mod_feature_info& f) {
    terminate(f.feature_id);
    terminate(f.package_id);
    terminate(f.version);
    terminate(f.package_name);
    terminate(f.name);
    terminate(f.author);
    terminate_links(f.author_links);
    terminate(f.description);
    terminate(f.source_label);
    terminate(f.source_url);
    terminate(f.group);
    terminate(f.status);
}

void terminate_record(mod_option_info& o) {
    terminate(o.id);
    terminate(o.label);
    terminate(o.description);
    terminate(o.group);
    terminate(o.value);
    terminate(o.default_value);
}

void terminate_record(mod_resource_info& r) {
    terminate(r.id);
    terminate(r.label);
    terminate(r.description);
    terminate(r.path);
    terminate(r.status);
    terminate(r.file_patterns);
    terminate(r.file_description);
    terminate(r.format);
}

void terminate_record(mod_diagnostic_info& d) {
    terminate(d.key);
    terminate(d.message);
    terminate(d.related_a);
    terminate(d.related_b);
}

void terminate_record(mod_version_info& v) { terminate(v.version); }

void terminate_record(mod_choice_info& c) {
    terminate(c.value);
    terminate(c.label);
}

// Zeroes, calls and terminates; false on a missing slot or a 0 answer.
template <typename Record, typename Call>
bool fetch(Record* out, bool present, Call call) {
    if (!out) return false;
    // Zeroing comes before the presence check, so an absent or failed fetch leaves an empty record
    // instead of data from the previous index.
    std::memset(out, 0, sizeof *out);
    // Termination runs only after success; on failure the zeroed record already reads as empty
    // strings.
    if (!present || !call()) return false;
    terminate_record(*out);
    return true;
}

void lower_ascii(std::string& text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
}

// The haystack is taken by value because the function lowercases its own copy.
bool haystack_holds(std::string haystack, const char* search) {
    std::string needle = search;
    lower_ascii(haystack);
    lower_ascii(needle);
    return haystack.find(needle) != std::string::npos;
}

}  // namespace

bool mod_provider_has_features(const mod_provider* p) {
    // All five slots are required. A provider missing any one of them is treated as package-only,
    // and the packages tab then shows package switches and options.
    return p && p->provider_feature_count && p->provider_feature_get && p->provider_feature_option_get &&
           p->provider_feature_enable && p->provider_feature_set_option;
}

// Clamps to the size of the author_links array, e.g. -3 gives 0 and 12 gives 8.
int mod_link_count(int32_t count) { return count < 0 ? 0 : count > 8 ? 8 : int(count); }

int32_t mod_feature_count(const mod_provider* p) {
    if (!p || !p->provider_feature_count) return 0;
    const int32_t n = p->provider_feature_count(p->user_data);
    // A negative answer is read as no features, so loops over the count simply don't run.
    return n > 0 ? n : 0;
}

int32_t mod_package_count(const mod_provider* p) {
    if (!p || !p->provider_package_count) return 0;
    const int32_t n = p->provider_package_count(p->user_data);
    return n > 0 ? n : 0;
}

bool mod_fetch_package(const mod_provider* p, int32_t index, mod_package_info* out) {
    // fetch tests the presence flag before it runs the lambda, so p is never dereferenced when it
    // is null.
    return fetch(out, p && p->provider_package_get, [&] { return p->provider_package_get(p->user_data, index, out); });
}

bool mod_fetch_feature(const mod_provider* p, int32_t index, mod_feature_info* out) {
    return fetch(out, p && p->provider_feature_get, [&] { return p->provider_feature_get(p->user_data, index, out); });
}

bool mod_fetch_package_option(const mod_provider* p, const char* package, int32_t index, mod_option_info* out) {
    return fetch(out, p && p->provider_option_get,
                 [&] { return p->provider_option_get(p->user_data, package, index, out); });
}

bool mod_fetch_feature_option(const mod_provider* p, const mod_feature_info& f, int32_t index, mod_option_info* out) {
    return fetch(out, p && p->provider_feature_option_get, [&] {
        return p->provider_feature_option_get(p->user_data, f.package_id, f.feature_id, index, out);
    });
}

bool mod_fetch_resource(const mod_provider* p, const mod_feature_info& f, int32_t index, mod_resource_info* out) {
    return fetch(out, p && p->provider_feature_resource_get, [&] {
        return p->provider_feature_resource_get(p->user_data, f.package_id, f.feature_id, index, out);
    });
}

bool mod_fetch_diagnostic(const mod_provider* p, const mod_feature_info& f, int32_t index, mod_diagnostic_info* out) {
    return fetch(out, p && p->provider_diagnostic_get, [&] {
        return p->provider_diagnostic_get(p->user_data, f.package_id, f.feature_id, index, out);
    });
}

bool mod_fetch_load_failure(const mod_provider* p, int32_t index, mod_diagnostic_info* out) {
    return fetch(out, p && p->provider_load_failure_get,
                 [&] { return p->provider_load_failure_get(p->user_data, index, out); });
}

bool mod_fetch_version(const mod_provider* p, const char* package, int32_t index, mod_version_info* out) {
    return fetch(out, p && p->provider_version_get,
                 [&] { return p->provider_version_get(p->user_data, package, index, out); });
}

bool mod_fetch_choice(const mod_provider* p, const char* package, const mod_feature_info* feature,
                      const char* option, int32_t index, mod_choice_info* out) {
    // A non-null feature selects the feature choice slot; the package argument is passed on in
    // both cases.
    if (feature)
        return fetch(out, p && p->provider_feature_choice_get, [&] {
            return p->provider_feature_choice_get(p->user_data, package, feature->feature_id, option, index, out);
        });
    return fetch(out, p && p->provider_choice_get,
                 [&] { return p->provider_choice_get(p->user_data, package, option, index, out); });
}

bool mod_feature_hidden(const mod_provider* p, const mod_feature_info* record) {
    // Only an engine feature can be hidden, and only while the provider asks for engine features
    // to be hidden.
    return record && record->engine_feature && p && p->hide_engine_features;
}

// Every non-engine feature is listed. An engine feature is listed only when hiding is off and it
// is enabled; it is never listed while hiding is on.
int mod_feature_listed(const mod_provider* p, const mod_feature_info* record) {
    if (!record) return 0;
    if (!record->engine_feature) return 1;
    if (!p || !p->hide_engine_features) return record->enabled ? 1 : 0;
    return 0;
}

int mod_listed_feature_count(const mod_provider* p) {
    if (!p || !p->provider_feature_count || !p->provider_feature_get) return 0;
    const int32_t n = mod_feature_count(p);
    int listed = 0;
    mod_feature_info record;
    // Each index is fetched in full, so this costs one provider call per feature; failed fetches
    // are not counted.
    for (int32_t i = 0; i < n; ++i)
        if (mod_fetch_feature(p, i, &record) && mod_feature_listed(p, &record)) ++listed;
    return listed;
}

int mod_feature_offered(const mod_provider* p, const char* id) {
    // With no hiding or no id, everything is offered. Otherwise the id is compared with each
    // feature's feature_id. It is withheld only when at least one feature matches and every
    // matching feature is an engine feature.
    if (!p || !p->provider_feature_count || !p->provider_feature_get || !id || !p->hide_engine_features) return 1;
    const int32_t n = mod_feature_count(p);
    bool seen = false;
    mod_feature_info record;
    for (int32_t i = 0; i < n; ++i) {
        if (!mod_fetch_feature(p, i, &record) || std::strcmp(record.feature_id, id) != 0) continue;
        if (!record.engine_feature) return 1;
        seen = true;
    }
    // Example: an id matching two engine features and nothing else gives 0. A single non-engine
    // match returns 1 at once, and no match at all gives 1.
    return seen ? 0 : 1;
}

bool mod_package_matches(const char* search, const mod_package_info& p) {
    if (!search || !*search) return true;
    // Fields are joined with spaces, so the id, author and description are searched as well as the
    // shown name.
    return haystack_holds(std::string(p.name) + " " + p.id + " " + p.author + " " + p.description, search);
}

bool mod_feature_matches(const char* search, const mod_feature_info& f) {
    if (!search || !*search) return true;
    std::string text = std::string(f.name) + " " + f.feature_id + " " + f.group + " " + f.author + " " +
                       f.description + " " + f.package_name + " " + f.package_id + " " + f.status;
    // The tag words are added to the text, so searching "experimental" or "developer" finds tagged
    // features; case folding makes the capitals irrelevant.
    if (f.tag == 1) text += " EXPERIMENTAL";
    if (f.tag == 2) text += " DEVELOPER";
    return haystack_holds(std::move(text), search);
}

bool mod_feature_order(const mod_feature_info& a, const mod_feature_info& b) {
    // strcmp compares bytes, so the order is case sensitive and ignores locale. The four keys in
    // turn give a strict weak order usable for sorting.
    if (int c = std::strcmp(a.group, b.group)) return c < 0;
    if (int c = std::strcmp(a.name, b.name)) return c < 0;
    if (int c = std::strcmp(a.package_id, b.package_id)) return c < 0;
    return std::strcmp(a.feature_id, b.feature_id) < 0;
}
