// Battery save outcomes told to the player.
#include "host/app/battery_notices.h"

#include <string>

#include "diagnostics/crash/crash_report.h"
#include "persist/overlay/hud.h"
#include "persist/sram_file.h"
#include "platform/crash/host_fatal.h"

namespace {

// Logs the file path and the problem for a moved, failed or incomplete save; sram_written and
// sram_nothing_written log nothing, and any other outcome counts as incomplete.
void log_problem(sram_outcome outcome) {
    if (outcome == sram_written_to_own_file)
        breadcrumb_log("battery save moved: %s: %s", sram_file_path().c_str(), sram_problem().c_str());
    else if (outcome == sram_write_failed)
        breadcrumb_log("battery save FAILED: %s: %s", sram_file_path().c_str(), sram_problem().c_str());
    else if (outcome != sram_nothing_written && outcome != sram_written)
        breadcrumb_log("battery save incomplete: %s: %s", sram_file_path().c_str(), sram_problem().c_str());
}

// The toast for a save that failed or went through incomplete; null when
// there is nothing to tell.
const char* toast_text(sram_outcome outcome) {
    // Any outcome not listed, a clean save included, gets no toast.
    switch (outcome) {
        case sram_write_failed: return "SAVE FAILED: BATTERY";
        case sram_written_without_backup: return "BATTERY SAVED, NO BACKUP KEPT";
        case sram_written_without_owner: return "BATTERY SAVED, NO OWNER RECORD";
        case sram_written_to_own_file: return "BATTERY SAVED TO ITS OWN FILE";
        default: return nullptr;
    }
}

// Long enough to be read at the start of a run.
constexpr int load_toast_ms = 6000;

}  // namespace

// Only a save.srm refused for an unreadable owner record gets a notice here; the load step's other
// outcomes pass quietly.
void battery_load() {
    sram_load();
    if (sram_load_notice_of() != sram_load_owner_unusable) return;
    breadcrumb_log("battery save.srm refused: its owner record cannot be read; this image uses %s",
                   sram_file_path().c_str());
    hud_toast("REMOVE SAVE.SRM.OWNER TO USE IT", load_toast_ms);
}

// Each outcome is logged before its toast, which passes 0 as its time argument, unlike the load
// toast.
void battery_poll(double now_seconds) {
    const sram_outcome outcome = sram_poll(now_seconds);
    log_problem(outcome);
    if (const char* text = toast_text(outcome)) hud_toast(text, 0);
}

// Problems other than a failed write are only logged; a failed write also gets the error box
// naming the file and the reason.
void battery_save_at_exit() {
    const sram_outcome outcome = sram_save_changes();
    log_problem(outcome);
    if (outcome != sram_write_failed) return;
    const std::string message = "The game's battery save could not be written to " + sram_file_path() + " (" +
                                sram_problem() + "). The progress the game saved during this run is lost; " +
                                sram_file_path() + " keeps what it held before.";
    host_error_show(message.c_str());
}
