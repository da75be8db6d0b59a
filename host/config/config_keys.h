// The keys of this program's config.ini, by section: every key its reader
// gives a meaning (config_read.h), every key its settings writer and its
// default text put there, and every key its launcher exports or sets (its
// shortcuts and pad lines). A config.ini that holds one of them under its
// section is this program's (config_owner.h). The settings writer and the
// launcher's export name their keys through config_key_of, so a key they
// write that is missing here stops the build; the tests hold the reader and
// the launcher's other writers to the list.
//
// Left out on purpose: keys the reader reads past without a meaning (any
// other key of [Video], [Rewind] or [Controller]) and the pad profiles of
// [Controller.<guid>], whose section name is not fixed; a file with a
// profile names its pad in [Controller] GuidP1 or GuidP2.
//
// A leaf: the launcher reaches it as it reaches the other shared INI helpers
// of this folder (config_text.h, ini_set.h).
#pragma once
#include <string_view>

struct config_key {
    const char* section = nullptr;
    const char* key = nullptr;
};

// The host commands' rows: each binds keys under [KeyMap] and pad buttons
// under [GamepadMap].
inline constexpr const char* config_binding_sections[] = {"KeyMap", "GamepadMap"};
inline constexpr const char* config_binding_rows[] = {
    "Null",          "Controls",       "ControlsP2",       "ControlsP3",       "ControlsP4",
    "ControlsP5",    "ControlsP6",     "ControlsP7",       "ControlsP8",       "Load",
    "Save",          "Fullscreen",     "Reset",            "Pause",            "PauseDimmed",
    "Turbo",         "WindowBigger",   "WindowSmaller",    "VolumeUp",         "VolumeDown",
    "DisplayPerf",   "ToggleRenderer", "ToggleWidescreen", "SaveStateMenu",    "Rewind",
    "Screenshot",    "OpenLauncher",   "ToggleVSync",      "ToggleFrameBlend", "ToggleRunAhead",
};

// The other keys.
inline constexpr config_key config_keys[] = {
    {"General", "Autosave"}, {"General", "DisableFrameDelay"}, {"General", "DisplayPerfInTitle"},
    {"General", "EnableReferenceOracle"}, {"General", "RunAhead"}, {"General", "SkipLauncher"},

    {"Graphics", "Mode7Enabled"}, {"Graphics", "Mode7Scale"}, {"Graphics", "WindowScale"},
    {"Graphics", "Fullscreen"}, {"Graphics", "DisplayAspect"}, {"Graphics", "OutputMethod"},
    {"Graphics", "LinearFiltering"}, {"Graphics", "Shader"}, {"Graphics", "Widescreen"},
    {"Graphics", "FrameBlend"}, {"Graphics", "VSync"}, {"Graphics", "Renderer"},
    {"Graphics", "WindowSize"}, {"Graphics", "NewRenderer"}, {"Graphics", "IgnoreAspectRatio"},
    {"Graphics", "NoSpriteLimits"},

    // The old names the reader still takes.
    {"Video", "FrameBlend"}, {"Video", "Vsync"}, {"Video", "Renderer"}, {"Video", "LinearFilter"},
    {"Video", "RunAhead"},
    {"Emulation", "FrameBlend"}, {"Emulation", "Vsync"}, {"Emulation", "Renderer"},
    {"Emulation", "LinearFilter"}, {"Emulation", "RunAhead"},

    {"Sound", "EnableAudio"}, {"Sound", "AudioFreq"}, {"Sound", "Volume"}, {"Sound", "AudioChannels"},
    {"Sound", "AudioSamples"},
    // Exported by the launcher when a game offers MSU-1; the settings writer
    // drops them.
    {"Sound", "Msu1Enabled"}, {"Sound", "Msu1Dir"},

    {"Rewind", "Enabled"}, {"Rewind", "Depth"}, {"Rewind", "Interval"},

    {"Netplay", "PlayerName"},

    {"Diagnostics", "ExposeCoverageMod"}, {"Diagnostics", "CoverageCapture"},

    {"Controller", "SourceP1"}, {"Controller", "SourceP2"}, {"Controller", "SourceP3"},
    {"Controller", "SourceP4"}, {"Controller", "SourceP5"}, {"Controller", "SourceP6"},
    {"Controller", "SourceP7"}, {"Controller", "SourceP8"},
    {"Controller", "RewindGesture"}, {"Controller", "LauncherGesture"},
    {"Controller", "GuidP1"}, {"Controller", "GuidP2"},

    // The launcher's shortcuts without a host command.
    {"KeyMap", "TurboToggle"}, {"KeyMap", "SolarBrighter"}, {"KeyMap", "SolarDimmer"}, {"KeyMap", "SolarLive"},

    // The pads and their dead zones.
    {"GamepadMap", "EnableGamepad1"}, {"GamepadMap", "EnableGamepad2"}, {"GamepadMap", "EnableGamepad3"},
    {"GamepadMap", "EnableGamepad4"}, {"GamepadMap", "EnableGamepad5"}, {"GamepadMap", "EnableGamepad6"},
    {"GamepadMap", "EnableGamepad7"}, {"GamepadMap", "EnableGamepad8"},
    {"GamepadMap", "GamepadDeadzone"}, {"GamepadMap", "Deadzone"}, {"GamepadMap", "DeadzoneP2"},
};

// The listed key whose section and key same(given, listed) takes for
// these; {} when none.
template <class Same>
constexpr config_key config_key_find(const char* section, const char* key, Same same) {
    for (const config_key& listed : config_keys)
        if (same(section, listed.section) && same(key, listed.key)) return listed;
    for (const char* binding_section : config_binding_sections)
        for (const char* row : config_binding_rows)
            if (same(section, binding_section) && same(key, row)) return {binding_section, row};
    return {};
}

// Whether the list holds the key under the section, both in any letter case
// as the reader matches them.
bool config_key_listed(const char* section, const char* key);

// The listed key of exactly this spelling, for a table that writes it; a
// key that is not listed is no constant and the table does not build.
consteval config_key config_key_of(const char* section, const char* key) {
    const config_key listed = config_key_find(
        section, key, [](const char* a, const char* b) { return std::string_view(a) == std::string_view(b); });
    if (listed.key == nullptr) throw "config_key_of: the key is not in config_keys";
    return listed;
}
