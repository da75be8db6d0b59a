/*
 * Writes a default config.ini when none is present. The text is the game descriptor's override
 * when non-empty, else the built-in text, rewritten for alternative keys when the descriptor asks
 * for them. The file is tried first in the current directory, then beside the program, whose
 * folder then becomes the current directory. When both attempts fail, each path's error is
 * reported.
 */
#include "host/config/config_default_text.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "platform/files/file_replace.h"
#include "platform/files/file_status.h"
#include "platform/files/write_told.h"
#include "src/gen/game_descriptor.h"

namespace {

const char builtin_text[] =
    "[General]\n"
    "# Automatically save state on quit and reload on start\n"
    "Autosave = 0\n"
    "\n"
    "# Disable the SDL_Delay that happens each frame (slightly better\n"
    "# perf if your display is set to exactly 60hz)\n"
    "DisableFrameDelay = 0\n"
    "\n"
    "[Graphics]\n"
    "# Window size (Auto or WidthxHeight)\n"
    "WindowSize = Auto\n"
    "\n"
    "# Fullscreen mode (0=windowed, 1=desktop fullscreen, 2=fullscreen w/mode change)\n"
    "Fullscreen = 0\n"
    "\n"
    "# Window scale (1=100%, 2=200%, 3=300%, etc.)\n"
    "WindowScale = 3\n"
    "\n"
    "# Use the optimized SNES PPU implementation\n"
    "NewRenderer = 1\n"
    "\n"
    "# Don't keep the aspect ratio\n"
    "IgnoreAspectRatio = 0\n"
    "\n"
    "# Remove the sprite limits per scan line\n"
    "NoSpriteLimits = 1\n"
    "\n"
    "[Sound]\n"
    "EnableAudio = 1\n"
    "# 0..100; VolumeUp / VolumeDown move it in 5% steps and show a bar.\n"
    "Volume = 100\n"
    "AudioFreq = 32000\n"
    "AudioChannels = 2\n"
    "AudioSamples = 512\n"
    "\n"
    "[KeyMap]\n"
    "# This section is for system-level shortcuts (save/load state,\n"
    "# fullscreen, pause, etc.). The 12 SNES controller buttons live\n"
    "# in keybinds.ini next to the executable.\n"
    "Fullscreen = Alt+Return\n"
    "Reset = Ctrl+r\n"
    "Pause = Shift+p\n"
    "PauseDimmed = p\n"
    "Turbo = Tab\n"
    "WindowBigger = Ctrl+Up\n"
    "WindowSmaller = Ctrl+Down\n"
    "VolumeUp = Keypad +\n"
    "VolumeDown = Keypad -\n"
    "DisplayPerf = f\n"
    "ToggleRenderer = r\n"
    "SaveStateMenu = F11\n"
    "Rewind = F12\n"
    "Load =      F1,     F2,     F3,     F4,     F5,     F6,     F7,     F8,     F9,     F10\n"
    "Save = Shift+F1,Shift+F2,Shift+F3,Shift+F4,Shift+F5,Shift+F6,Shift+F7,Shift+F8,Shift+F9,Shift+F10\n"
    "\n"
    "[GamepadMap]\n"
    "# Enable each player's gamepad slot. SDL_GameController-compatible\n"
    "# controllers (Xbox, PlayStation, Switch Pro, etc.) auto-detect\n"
    "# when plugged in. Set to false to force keyboard-only.\n"
    "EnableGamepad1 = true\n"
    "EnableGamepad2 = true\n"
    "\n"
    "# Default Xbox-layout mapping. Order matches kKeys_Controls:\n"
    "#   Up, Down, Left, Right, Select, Start, A, B, X, Y, L, R\n"
    "# Edit + restart to rebind. Shoulder = L1/Lb (top), trigger = L2.\n"
    "Controls =   DpadUp, DpadDown, DpadLeft, DpadRight, Back, Start, B, A, Y, X, Lb, Rb\n"
    "ControlsP2 = DpadUp, DpadDown, DpadLeft, DpadRight, Back, Start, B, A, Y, X, Lb, Rb\n"
;
static_assert(sizeof builtin_text - 1 == 1983, "the default config.ini text is byte-exact");

// Under alternative keys the state browser and rewind sit on F7/F8 and the
// load slots 6 and 7 move to F11/F12.
std::string alternative_keys_text() {
    std::string text = builtin_text;
    // Replaces everything from the SaveStateMenu line through the end of the Load line, including
    // the Rewind line between them, with three new lines. The Save line after them stays as it is.
    size_t from = text.find("SaveStateMenu = F11\n");
    size_t load = text.find("\nLoad =", from);
    size_t to = text.find('\n', load + 1) + 1;
    text.replace(from, to - from,
                 "SaveStateMenu = F7\nRewind = F8\nLoad = F1,F2,F3,F4,F5,F6,F11,F12,F9,F10\n");
    return text;
}

}  // namespace

std::string default_config_text(const game_descriptor* d) {
    // A null descriptor gives the built-in text, and a non-empty override wins over
    // alternative_keys.
    if (d && d->default_config_text_override && d->default_config_text_override[0])
        return d->default_config_text_override;
    if (d && d->alternative_keys) return alternative_keys_text();
    return builtin_text;
}

int generate_default_config(const char* program, const game_descriptor* descriptor) {
    // When platform_file_present reports config.ini, nothing is written and 1 is returned.
    if (platform_file_present("config.ini")) return 1;
    const std::string text = default_config_text(descriptor);
    std::string here_error;
    // This error is kept so it can be reported next to the second attempt's.
    if (platform_replace_file("config.ini", text.data(), text.size(), false, &here_error)) {
        std::printf("[config.ini] Generated config.ini in the anchored directory\n");
        return 1;
    }
    // The program's folder is the part before the last / or \, whichever comes later: "bin/game"
    // gives "bin". A bare name has no folder.
    const char* slash = program ? std::strrchr(program, '/') : nullptr;
    const char* backslash = program ? std::strrchr(program, '\\') : nullptr;
    const char* cut = slash > backslash ? slash : backslash;
    const std::string dir = cut ? std::string(program, (size_t)(cut - program)) : "";
    // No other folder of the program to try: this failure is the last word.
    std::error_code ec;
    // Also gives up when the folder path is too long, or when it names the current directory,
    // where a retry would repeat the first attempt. A program path starting with a single slash
    // gives an empty folder, checked as the root.
    if (!cut || dir.size() + 12 > 1023 || std::filesystem::equivalent(dir.empty() ? "/" : dir, ".", ec)) {
        platform_tell_not_written("config.ini", here_error);
        return 0;
    }
    std::string path = dir + "/config.ini";
    std::string error;
    if (!platform_replace_file(path, text.data(), text.size(), false, &error)) {
        platform_tell_not_written("config.ini", here_error);
        platform_tell_not_written(path, error);
        return 0;
    }
    std::printf("[config.ini] Generated %s\n", path.c_str());
    // Later relative paths then resolve beside the written file. A failed directory change only
    // warns, and 1 is still returned.
    std::filesystem::current_path(dir, ec);
    if (ec) std::fprintf(stderr, "Warning: could not chdir to %s\n", dir.c_str());
    return 1;
}
