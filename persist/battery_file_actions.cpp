// The launcher's Import and Clear on a battery file.
#include "persist/battery_file_actions.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "persist/battery_file_choice.h"
#include "persist/battery_file_read.h"
#include "persist/battery_file_write.h"
#include "platform/files/file_replace.h"
#include "platform/files/file_status.h"
#include "platform/files/paths.h"

namespace {

// It sends the full log line, with whole paths, to stderr under [saves]. Only the outcome and the
// player's sentence, which uses bare file names, go back to the caller.
battery_action_result report(battery_action_outcome outcome, const std::string& told, const std::string& log) {
    std::fprintf(stderr, "[saves] %s\n", log.c_str());
    return {outcome, told};
}

// The image's battery file as the game chooses it now, in *path; false with
// the player told when it is no longer the one shown.
bool still_shown(const battery_action_target& target, const char* action, std::string* path,
                 battery_action_result* result) {
    *path = choose_battery_file(target.saves_folder, target.image_sha256, target.battery_ram_size).path;
    // It is a plain string comparison of the path chosen now against the path shown. Any
    // difference stops Import or Clear before a file is read or touched, and the result reports
    // changed.
    if (*path == target.shown) return true;
    *result = report(battery_action_outcome::changed,
                     "Nothing done: the save file changed since it was shown (now " + platform_file_name(*path) + ").",
                     std::string(action) + " of " + target.shown + " not done: this image's battery file is " +
                         *path + " now; nothing was touched");
    return false;
}

// Why the game would not load the file brought to Import; "" when it would.
std::string refusal_of_source(const battery_action_target& target, const std::string& source,
                              std::vector<uint8_t>* bytes, std::string* log) {
    // battery_file_read fills size as well as bytes. The size is used below when a file exists but
    // would not load.
    uint64_t size = 0;
    const std::string name = platform_file_name(source);
    switch (battery_file_read(source, target.battery_ram_size, bytes, &size)) {
        case battery_file_state::loads: return "";
        case battery_file_state::absent:
            *log = "nothing is there";
            return name + " cannot be found";
        case battery_file_state::not_a_file:
            *log = "it is not a regular file";
            return name + " is not a regular file";
        case battery_file_state::not_loaded: break;
    }
    const std::string ram = std::to_string(target.battery_ram_size);
    // A not_loaded file that has exactly the RAM's size must have failed to read, so the message
    // is about reading. Any other size is reported with both numbers, for example "8192 bytes;
    // this game's save is 2048 bytes".
    if (size == target.battery_ram_size) {
        *log = "it cannot be read";
        return name + " cannot be read";
    }
    *log = "it holds " + std::to_string(size) + " bytes, but this image's battery RAM is " + ram + " bytes";
    return name + " is " + std::to_string(size) + " bytes; this game's save is " + ram + " bytes";
}

// Clearing a save that is not there counts as refused, not failed, because nothing was acted on.
battery_action_result nothing_to_clear(const std::string& path, const char* why) {
    return report(battery_action_outcome::refused, "No save to clear.",
                  "Clear: " + path + " " + why + "; nothing was done");
}

// Another copy of the program may have cleared it a moment before.
constexpr const char* gone_meanwhile =
    "was gone when it was to be moved (another copy of the program may have cleared it)";

}  // namespace

// The steps run in order. The target is checked again, the source is checked and read into bytes,
// and only then is the destination read and written. A refusal at either early step leaves path
// untouched.
battery_action_result battery_file_import(const battery_action_target& target, const std::string& source) {
    std::string path;
    battery_action_result result;
    if (!still_shown(target, "Import", &path, &result)) return result;
    std::vector<uint8_t> bytes;
    std::string why;
    const std::string refusal = refusal_of_source(target, source, &bytes, &why);
    if (!refusal.empty())
        return report(battery_action_outcome::refused, "Not imported: " + refusal + ".",
                      "Import of " + source + " refused: " + why + "; " + path + " is left as it is");

    const std::string name = platform_file_name(path);
    std::vector<uint8_t> current;
    // Only a destination that exists but would not load counts as damaged. An absent or loadable
    // file is passed as not damaged, and battery_file_write is told which case it is.
    const bool damaged = battery_file_read(path, target.battery_ram_size, &current) == battery_file_state::not_loaded;
    const battery_file_written written =
        battery_file_write(target.saves_folder, path, target.image_sha256, bytes.data(), bytes.size(), damaged);
    const std::string& kept_as = written.kept_as;
    // On failure an empty kept_as means the destination is as it was. A non-empty kept_as means
    // the damaged file stayed set aside under that name, and both messages say so.
    if (!written.written) {
        // What is left: the file as it was, unless it could not be put back.
        const std::string left = kept_as.empty() ? name + " is left as it was"
                                                 : "the damaged " + name + " is kept as " + platform_file_name(kept_as);
        return report(battery_action_outcome::failed, "Import failed: " + left + " (" + written.error + ").",
                      "Import of " + source + " into " + path + " failed (" + written.error + "); " +
                          (kept_as.empty() ? path + " is left as it was"
                                           : path + ", which the game would not load, is kept as " + kept_as));
    }

    // Each extra condition the write reports adds one sentence for the player and one clause to
    // the log. These are a damaged file kept aside, a backup not kept (warning) and an owner
    // record not written (owner_problem).
    std::string told = "Imported into " + name + ".";
    std::string log = "Imported " + source + " into " + path;
    if (!kept_as.empty()) {
        told += " The damaged file it replaced is kept as " + platform_file_name(kept_as) + ".";
        log += "; the file there, which the game would not load, is kept as " + kept_as;
    }
    if (!written.warning.empty()) {
        told += " No backup was kept: " + written.warning + ".";
        log += "; without its backup (" + written.warning + ")";
    }
    if (!written.owner_problem.empty()) {
        told += " Its owner record could not be written: " + written.owner_problem + ".";
        log += "; without its owner record (" + written.owner_problem + ")";
    }
    return report(battery_action_outcome::done, told, log);
}

// It acts on how the chosen file reads. An absent or non-regular file is refused, and a file the
// game would not load is set aside. Only a loadable save reaches the .bak rename below.
battery_action_result battery_file_clear(const battery_action_target& target) {
    std::string path;
    battery_action_result result;
    if (!still_shown(target, "Clear", &path, &result)) return result;
    const std::string name = platform_file_name(path);
    std::vector<uint8_t> bytes;
    switch (battery_file_read(path, target.battery_ram_size, &bytes)) {
        case battery_file_state::absent: return nothing_to_clear(path, "is not there");
        case battery_file_state::not_a_file:
            return report(battery_action_outcome::refused, "Not cleared: " + name + " is not a regular file.",
                          "Clear of " + path + " refused: it is not a regular file and is left as it is");
        case battery_file_state::not_loaded: {
            std::string kept_as;
            std::string error;
            if (!battery_file_set_aside(path, &kept_as, &error)) {
                // If setting the file aside fails and nothing stands at the path any more, the
                // file vanished in between. This is reported as nothing to clear rather than as a
                // failure.
                if (!platform_name_taken(path.c_str())) return nothing_to_clear(path, gone_meanwhile);
                return report(battery_action_outcome::failed,
                              "Not cleared: the damaged " + name + " could not be set aside (" + error + ").",
                              "Clear of " + path + " failed: it could not be set aside (" + error +
                                  ") and is left as it is");
            }
            return report(battery_action_outcome::done, "Cleared. The damaged " + name + " is kept as " +
                                                            platform_file_name(kept_as) + ".",
                          "Cleared " + path + ", which the game would not load: it is kept as " + kept_as);
        }
        case battery_file_state::loads: break;
    }
    // One rename keeps the save as .bak: it never writes through a link in
    // .bak's place, and whatever save.srm holds at that moment is what is kept.
    const std::string backup = path + ".bak";
    const std::string backup_name = platform_file_name(backup);
    // This is checked before any rename. Anything at .bak that is not a regular file refuses the
    // whole clear, and both names are left as they are.
    if (const char* kind = platform_not_a_file_kind(backup))
        return report(battery_action_outcome::refused,
                      "Not cleared: " + backup_name + " is " + kind + ", which is left as it is, and so is the save.",
                      "Clear of " + path + " refused: " + backup + " is " + std::string(kind) +
                          ", which is left as it is, and so is " + path);
    if (!platform_move_replace(path, backup)) {
        // errno is captured right after the failed move, before platform_name_taken runs and could
        // change it.
        const std::string reason = std::strerror(errno);
        if (!platform_name_taken(path.c_str())) return nothing_to_clear(path, gone_meanwhile);
        return report(battery_action_outcome::failed,
                      "Not cleared: " + name + " could not be moved to " + backup_name + " (" + reason + ").",
                      "Clear of " + path + " failed: it could not be moved to " + backup + " (" + reason +
                          "); it is left as it is");
    }
    return report(battery_action_outcome::done, "Cleared. The save is kept as " + backup_name + ".",
                  "Cleared " + path + "; its save is kept as " + backup);
}
