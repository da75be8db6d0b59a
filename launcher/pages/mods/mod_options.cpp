/*
 * Draws one provider option as an ImGui control and stores a change through the provider.
 * draw_option copies the stored value into a 128-byte buffer, picks the control by option type,
 * and reports a change only for writable options. draw_mod_option and draw_mod_package_option then
 * call the feature or package set slot, followed by mods_recheck_bios. The number and text
 * controls keep state across frames, keyed by ImGui ID. Number fields live in a static map, and
 * the active text box uses one shared edit buffer, so a typed value is stored only when editing
 * ends.
 */
#include "launcher/pages/mods/mod_options.h"

#include <imgui/imgui.h>
#include <imgui/imgui_internal.h>

#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unordered_map>

#include "launcher/core/launcher_model.h"
#include "launcher/core/launcher_text.h"
#include "launcher/core/mods_status.h"
#include "launcher/pages/mods/mod_listing.h"
#include "launcher/pages/mods/mod_text.h"
#include "launcher/shell/fonts/private_use.h"

namespace {

// Every control starts at the same x offset with the same width, so labels line up in a column.
constexpr float control_x = 260.0f;
constexpr float control_width = 230.0f;

int64_t clamp_to(int64_t value, int64_t min, int64_t max) {
    if (value > max) value = max;
    // Example: value 5 with min 10 and max 3 becomes 3, then 10.
    if (value < min) value = min;  // also when min is above max
    return value;
}

// The number fields' own copies, per field, with the text they came from.
struct integer_field {
    int64_t value = 0;
    // source is the stored text the value was parsed from; when the stored text differs, the field
    // is reset.
    std::string source;
    // Marks a typed change not yet stored; it stays set until the text part is no longer active.
    bool edited = false;
};
std::unordered_map<ImGuiID, integer_field>& integer_fields() {
    // Entries are never removed, so the map holds one entry per distinct field ID drawn.
    static std::unordered_map<ImGuiID, integer_field> fields;
    return fields;
}

// The one edit buffer of the text boxes, written only by the box being edited.
char text_buffer[128];
// Zero means no text box is being edited; otherwise it holds the ID of the box whose text lives in
// text_buffer.
ImGuiID text_editing = 0;

void control_label(const char* label) {
    ImGui::AlignTextToFramePadding();
    mod_text(label);
    ImGui::SameLine(control_x);
    // This sets the width of the next item, so the control must be drawn straight after this call.
    ImGui::SetNextItemWidth(control_width);
}

// The choice box; the choices come from the feature (when given) or the package.
bool draw_choice(launcher_model* model, const char* package, const mod_feature_info* feature,
                 const mod_option_info& option, char* value, size_t size) {
    const mod_provider* provider = model->mods;
    control_label(option.label);
    // The raw value stays as the preview when no choice matches it.
    std::string preview = value;
    mod_choice_info choice;
    for (int32_t i = 0; i < option.choice_count; ++i) {
        if (!mod_fetch_choice(provider, package, feature, option.id, i, &choice)) continue;
        if (std::strcmp(choice.value, value) == 0) {
            // A choice with an empty label shows its value instead, both here and in the list.
            preview = choice.label[0] ? choice.label : choice.value;
            break;
        }
    }
    preview = strip_private_use(preview.c_str());
    bool changed = false;
    if (ImGui::BeginCombo("##choice", preview.c_str())) {
        for (int32_t i = 0; i < option.choice_count; ++i) {
            if (!mod_fetch_choice(provider, package, feature, option.id, i, &choice)) continue;
            ImGui::PushID(i);
            const bool current = std::strcmp(choice.value, value) == 0;
            if (mod_selectable(choice.label[0] ? choice.label : choice.value, nullptr, current, 0.0f)) {
                // The buffer receives the choice's value, not its label, because the value is what
                // gets stored.
                text_copy(value, size, choice.value);
                changed = true;
            }
            ImGui::PopID();
        }
        ImGui::EndCombo();
    }
    return changed;
}

// Draws the control for the option's type; true with the new value in
// `value` when the player changed it.
bool draw_control(launcher_model* model, const char* package, const mod_feature_info* feature,
                  const mod_option_info& option, char* value, size_t size) {
    switch (option.type) {
    case mod_option_info_boolean: {
        // Any stored text other than exactly "true" shows as unchecked.
        bool checked = std::strcmp(value, "true") == 0;
        // Label shown as written: the box's identity is the option index.
        const bool changed = ImGui::Checkbox("##check", &checked);
        ImGui::SameLine();
        mod_text(option.label);
        if (changed) text_copy(value, size, checked ? "true" : "false");
        return changed;
    }
    case mod_option_info_choice: return draw_choice(model, package, feature, option, value, size);
    case mod_option_info_text: return draw_mod_text_option(option, value, size);
    // Any type that is not boolean, choice or text is drawn as an integer field.
    default: return draw_mod_integer_option(option, value, size);
    }
}

// Draws one option; true with the new value when it is to be stored.
bool draw_option(launcher_model* model, const char* package, const mod_feature_info* feature,
                 const mod_option_info& option, char (&value)[128]) {
    // value starts as the stored value, so a control that doesn't change leaves it equal to
    // option.value.
    text_copy(value, sizeof value, option.value);
    if (option.read_only) ImGui::BeginDisabled();
    ImGui::BeginGroup();
    const bool changed = draw_control(model, package, feature, option, value, sizeof value);
    ImGui::EndGroup();
    if (option.read_only) ImGui::EndDisabled();
    mod_tooltip(option.description, 420.0f);
    // A read-only option is drawn disabled, and any reported change is dropped here as well.
    return changed && !option.read_only;
}

}  // namespace

int64_t mod_integer_parse(const char* text, int64_t min, int64_t max) {
    // Empty text means 0 clamped to the range, e.g. with min 5 the result is 5.
    if (!text || !text[0]) return clamp_to(0, min, max);
    // errno is cleared first because strtoll only sets it on overflow.
    errno = 0;
    char* end = nullptr;
    const long long parsed = std::strtoll(text, &end, 10);
    // No digits, trailing text or overflow all give min. For example, "12x" in the range 0..100
    // gives 0, while "42" gives 42.
    if (end == text || *end != 0 || errno == ERANGE) return clamp_to(min, min, max);
    return clamp_to(int64_t(parsed), min, max);
}

int64_t mod_integer_snap(int64_t value, int64_t min, int64_t max, int64_t step) {
    value = clamp_to(value, min, max);
    // A step of 0 or below counts as 1, which leaves every clamped value on the grid.
    const uint64_t grid = step > 1 ? uint64_t(step) : 1;
    // value >= min here, so the unsigned difference is the true distance.
    const uint64_t off = (uint64_t(value) - uint64_t(min)) % grid;
    // Example: with min 3, step 5 and value 14, off is (14-3)%5 = 1, so the result is 13.
    return int64_t(uint64_t(value) - off);
}

bool draw_mod_integer_option(const mod_option_info& option, char* value, size_t size) {
    control_label(option.label);
    // Looked up without keeping the field alive: the number field's group
    // must be the first to do so this frame, or ImGui loses track of it.
    ImGuiWindow* window = ImGui::GetCurrentWindow();
    const ImGuiID id = window->GetIDNoKeepAlive("##integer");
    // operator[] creates a default entry the first time an ID is drawn.
    integer_field& field = integer_fields()[id];
    // When the provider's stored text changes under the field, the field reloads it and drops any
    // pending edit.
    if (field.source != option.value) {
        field.value = mod_integer_parse(option.value, option.min, option.max);
        field.source = option.value;
        field.edited = false;
    }
    // The step serves as both the small and the fast step of the +/- buttons.
    const int64_t step = option.step > 1 ? option.step : 1;
    int64_t shown = field.value;
    const bool moved = ImGui::InputScalar("##integer", ImGuiDataType_S64, &shown, &step, &step, "%" PRId64);
    // The text part of the field carries the field's own identifier.
    const bool typing = ImGui::GetActiveID() == id;
    field.value = shown;
    // A change while the text part is active counts as typing; the +/- buttons change the value
    // without making that ID active.
    if (moved && typing) field.edited = true;
    // Nothing is stored while typing. A button press stores at once, and a pending typed edit is
    // stored on the first frame the text part is no longer active.
    if (typing || (!moved && !field.edited)) return false;
    field.edited = false;
    // The value is snapped onto the range and grid. source is set to the stored text, so the next
    // frame does not parse it again.
    field.value = mod_integer_snap(field.value, option.min, option.max, option.step);
    char text[32];
    std::snprintf(text, sizeof text, "%" PRId64, field.value);
    field.source = text;
    text_copy(value, size, text);
    return true;
}

bool draw_mod_text_option(const mod_option_info& option, char* value, size_t size) {
    control_label(option.label);
    const ImGuiID id = ImGui::GetCurrentWindow()->GetIDNoKeepAlive("##text");
    char shown[128];
    // Only the box whose ID is in text_editing reads from the shared buffer. The others show the
    // stored value, copied again each frame.
    const bool editing = text_editing == id;
    if (!editing) text_copy(shown, sizeof shown, strip_private_use(option.value).c_str());
    char* buffer = editing ? text_buffer : shown;
    // Both buffers are 128 bytes, so text_buffer's size fits whichever one is passed.
    ImGui::InputText("##text", buffer, sizeof text_buffer);
    if (ImGui::IsItemActivated()) {
        // On activation, the stripped text shown this frame is copied into the shared buffer and
        // the box claims it. From the next frame on, the box edits text_buffer.
        text_copy(text_buffer, sizeof text_buffer, buffer);
        text_editing = id;
    }
    bool changed = false;
    if (ImGui::IsItemDeactivatedAfterEdit()) {
        // The value is written only when editing ends after a change, not on each keystroke.
        text_copy(value, size, buffer);
        changed = true;
    }
    // Only the box that holds the claim releases it.
    if (ImGui::IsItemDeactivated() && text_editing == id) text_editing = 0;
    return changed;
}

void draw_mod_option(launcher_model* model, const mod_feature_info& feature, const mod_option_info& option) {
    char value[128];
    if (!draw_option(model, feature.package_id, &feature, option, value)) return;
    const mod_provider* provider = model->mods;
    // A missing provider or slot is reported with the same error as a refused value.
    if (!provider || !provider->provider_feature_set_option ||
        !provider->provider_feature_set_option(provider->user_data, feature.package_id, feature.feature_id,
                                               option.id, value))
        mods_status_set_error(model);
    // The recheck runs after every stored change, whether the set succeeded or failed.
    mods_recheck_bios(model);
}

void draw_mod_package_option(launcher_model* model, const mod_package_info& package, const mod_option_info& option) {
    char value[128];
    if (!draw_option(model, package.id, nullptr, option, value)) return;
    const mod_provider* provider = model->mods;
    if (!provider || !provider->provider_set_option ||
        !provider->provider_set_option(provider->user_data, package.id, option.id, value))
        mods_status_set_error(model);
    mods_recheck_bios(model);
}
