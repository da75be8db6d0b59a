/*
 * Writes one snapshot of the machine as a set of files named folder/name plus a suffix: the
 * picture, memories, registers and event logs. Each file goes through put, which marks the set
 * incomplete only when a file flagged essential cannot be written; the JSON and log files are not
 * essential. The event-log helpers copy from snapshots into fixed-size arrays and format them as
 * tab-separated text, and state_dump returns 0 for a complete set, -1 otherwise.
 */
#include "diagnostics/dumps/state_dump.h"

#include <cstdlib>
#include <string>
#include <vector>

#include "apu/apu_events.h"
#include "coprocessors/superfx/superfx.h"
#include "diagnostics/dumps/bmp_file.h"
#include "diagnostics/coverage/coverage_internal.h"
#include "platform/files/file_replace.h"
#include "ppu/ppu.h"
#include "ppu/debug/write_log.h"
#include "runtime/cart/cart.h"
#include "runtime/cpu/cpu_context.h"
#include "runtime/cpu/cpu_io.h"
#include "runtime/dma/dma.h"
#include "runtime/system/snes_system.h"

namespace {

constexpr int max_ppu_writes = 65536;
constexpr int max_superfx_runs = 4096;
constexpr uint32_t max_apu_events = 65536;

struct dump_target {
    const char* folder;
    const char* name;
    // Starts true and only turns false, so one failed essential file marks the whole set partial.
    bool complete = true;
};

// Writes one file of the set; an essential file that fails makes the set partial.
void put(dump_target* t, const char* suffix, const std::string& bytes, bool essential) {
    std::string path = t->folder;
    // An empty folder writes into the working folder with no leading slash; e.g. folder out, name
    // dump and suffix .wram.bin give out/dump.wram.bin.
    if (!path.empty()) path += "/";
    path += t->name;
    path += suffix;
    // Paths over 1,023 bytes are refused without trying and reported as if the open failed.
    if (path.size() > 1023 || !platform_replace_file(path, bytes.data(), bytes.size(), false)) {
        std::fprintf(stderr, "state_dump: cannot open '%s'\n", path.c_str());
        if (essential) t->complete = false;
    }
}

// Each 16-bit word becomes two bytes, low first, whatever the host's byte order.
std::string words_low_first(const uint16_t* words, size_t count) {
    std::string out(count * 2, '\0');
    for (size_t i = 0; i < count; i++) {
        out[2 * i] = char(words[i] & 0xFF);
        out[2 * i + 1] = char(words[i] >> 8);
    }
    return out;
}

std::string regs_json(const ppu* unit, uint32_t frame) {
    std::string out;
    // No PPU gives an empty string, and put then writes an empty regs file.
    if (unit == nullptr) return out;
    const ppu_regs& r = unit->regs;
    text_out(&out, "{\n  \"frame\": %u,\n", frame);
    text_out(&out, "  \"inidisp\": %u, \"obsel\": %u, \"bgmode\": %u, \"mosaic\": %u,\n", r.inidisp, r.obsel, r.bgmode,
             r.mosaic);
    text_out(&out, "  \"bgsc\": [%u, %u, %u, %u], \"bg_tile_adr\": %u,\n", r.bgsc[0], r.bgsc[1], r.bgsc[2], r.bgsc[3],
             r.bgnba);
    text_out(&out, "  \"hscroll\": [%u, %u, %u, %u], \"vscroll\": [%u, %u, %u, %u],\n", r.hofs[0], r.hofs[1],
             r.hofs[2], r.hofs[3], r.vofs[0], r.vofs[1], r.vofs[2], r.vofs[3]);
    // m7x, m7y and the mode-7 scroll values are printed as signed 16-bit numbers, so 0xFFFF shows
    // as -1.
    text_out(&out, "  \"m7sel\": %u, \"setini\": %u, \"m7matrix\": [%d, %d, %d, %d, %d, %d, %d, %d],\n", r.m7sel,
             r.setini, r.m7a, r.m7b, r.m7c, r.m7d, int16_t(r.m7x), int16_t(r.m7y), int16_t(r.m7hofs),
             int16_t(r.m7vofs));
    text_out(&out, "  \"fixed_color\": %u, \"windowsel\": %u, \"wbgobjlog\": %u,\n", r.fixed_colour, r.window_select,
             r.window_logic);
    text_out(&out, "  \"window\": [%u, %u, %u, %u],\n", r.wh[0], r.wh[1], r.wh[2], r.wh[3]);
    text_out(&out, "  \"tm\": %u, \"ts\": %u, \"tmw\": %u, \"tsw\": %u,\n", r.tm, r.ts, r.tmw, r.tsw);
    text_out(&out, "  \"cgwsel\": %u, \"cgadsub\": %u,\n", r.cgwsel, r.cgadsub);
    text_out(&out, "  \"hdmaen_last\": %u,\n  \"dma\": [\n", hdmaen_last);
    const dma_controller* dma = snes_sys != nullptr ? snes_sys->dma : nullptr;
    // Channels are listed only when a system and its DMA controller exist; otherwise the array
    // stays empty and the JSON stays well formed.
    for (int ch = 0; dma != nullptr && ch < 8; ch++) {
        const dma_channel& c = dma->channels[ch];
        // Every channel but the last, 7, is followed by a comma.
        text_out(&out,
                 "    {\"ch\": %d, \"mode\": %u, \"indirect\": %d, \"fromB\": %d, \"bAdr\": %u, \"aBank\": %u, "
                 "\"aAdr\": %u, \"indBank\": %u, \"size\": %u, \"hdmaActive\": %d}%s\n",
                 ch, c.mode, c.indirect, c.from_b, c.bbad, c.a1b, c.a1t, c.dasb, c.das, c.hdma_enabled,
                 ch < 7 ? "," : "");
    }
    out.append("  ]\n}\n");
    return out;
}

const char* write_source_name(uint8_t source) {
    static const char* const names[4] = {"cpu", "dma", "hdma", "replay"};
    // Sources 0 to 3 have names; any other value prints ?.
    return source < 4 ? names[source] : "?";
}

std::string ppu_writes_tsv(uint32_t frame) {
    std::vector<ppu_write_log_entry> entries(max_ppu_writes);
    int evicted = 0;
    const int count = ppu_write_log_dump(frame, entries.data(), max_ppu_writes, &evicted);
    std::string out;
    // When the ring dropped entries of this frame the header says so, so a short list is not read
    // as a quiet frame.
    text_out(&out, "# frame\tline\taddr\tvalue\tsource%s\n", evicted ? "\t(ring evicted part of this frame)" : "");
    for (int i = 0; i < count; i++) {
        const ppu_write_log_entry& e = entries[size_t(i)];
        text_out(&out, "%u\t%d\t%04X\t%02X\t%s\n", e.frame, e.line, e.address, e.value, write_source_name(e.source));
    }
    return out;
}

std::string dma_tsv(uint32_t frame) {
    int evicted = 0;
    // dma_event_snapshot below reports no events and nothing evicted, so this file holds only its
    // header line.
    dma_event_snapshot(frame, nullptr, 0, &evicted);
    std::string out;
    text_out(&out, "# frame\tline\tphase\tchannel\tdir\tsource\tbreg\tdest\tsize%s\n",
             evicted ? "\t(ring evicted part of this frame)" : "");
    return out;
}

std::string superfx_tsv() {
    std::vector<superfx_run_record> runs(max_superfx_runs);
    const int count = superfx_state_dump(runs.data(), max_superfx_runs);
    std::string out = "# start_master\tstop_master\tclocks\tpc24\n";
    for (int i = 0; i < count; i++) {
        const superfx_run_record& r = runs[size_t(i)];
        // A stop of 0 marks a run with no recorded end and prints -1 clocks.
        const long long clocks = r.stop == 0 ? -1 : (long long)(r.stop - r.start);
        text_out(&out, "%llu\t%llu\t%lld\t%06X\n", (unsigned long long)r.start, (unsigned long long)r.stop, clocks,
                 r.start_address & 0xFFFFFF);
    }
    return out;
}

const char* apu_event_name(uint8_t kind) {
    switch (kind) {
    case apu_event_kind_cpu_wr: return "cpu_wr";
    case apu_event_kind_spc_rd: return "spc_rd";
    case apu_event_kind_spc_wr: return "spc_wr";
    case apu_event_kind_cpu_rd: return "cpu_rd";
    case apu_event_kind_cpu_ap: return "cpu_ap";
    default: return "?";
    }
}

// False when the event buffer cannot be had.
bool apu_tsv(std::string* out) {
    // The 65,536-event buffer comes from the heap and is freed at the end; without it the audio
    // file is skipped and the set is partial.
    auto* events = static_cast<apu_port_event*>(std::malloc(max_apu_events * sizeof(apu_port_event)));
    if (events == nullptr) {
        std::fprintf(stderr, "state_dump: cannot allocate audio-port snapshot\n");
        return false;
    }
    const uint32_t count = apu_event_snapshot(0, max_apu_events, events, nullptr, nullptr);
    out->append("# frame\tscanline\thclock\tevent\tport\tvalue\tsample\n");
    for (uint32_t i = 0; i < count; i++) {
        const apu_port_event& e = events[i];
        // scanline and hclock are cut to 16 bits before printing as unsigned.
        text_out(out, "%u\t%u\t%u\t%s\t%u\t%02X\t%llu\n", e.frame, unsigned(uint16_t(e.scanline)),
                 unsigned(uint16_t(e.hclock)), apu_event_name(e.kind), e.port, e.value,
                 (unsigned long long)e.sample_index);
    }
    std::free(events);
    return true;
}

}  // namespace

int dma_event_snapshot(uint32_t, void*, int, int* evicted) {
    if (evicted != nullptr) *evicted = 0;
    return 0;
}

int state_dump(const char* folder, const char* name, const uint32_t* pixels, int pitch_bytes, int first_column,
               int height, uint32_t frame) {
    // A null folder writes into the working folder and a null name becomes dump.
    dump_target t{folder != nullptr ? folder : "", name != nullptr ? name : "dump"};
    const ppu* unit = snes_sys != nullptr ? snes_sys->ppu : nullptr;
    const snes_cart* cart = snes_sys != nullptr ? snes_sys->cart : nullptr;

    int picture_height = 0;
    if (pixels != nullptr && height > 0) {
        // 256 pixels from the first column must lie inside each row.
        if (first_column < 0 || pitch_bytes < 4 || first_column + 256 > pitch_bytes / 4) {
            t.complete = false;
        } else {
            picture_height = height;
            std::string raw;
            raw.reserve(size_t(height) * 1024);
            for (int y = 0; y < height; y++) {
                const char* row = reinterpret_cast<const char*>(pixels) + size_t(y) * size_t(pitch_bytes);
                // Each row contributes 1,024 bytes, 256 pixels of four bytes, starting
                // first_column pixels in.
                raw.append(row + size_t(first_column) * 4, 1024);
            }
            put(&t, ".fb.bgrx", raw, true);
            put(&t, ".fb.bmp", bmp_bgr_bottom_up_256(pixels, pitch_bytes, first_column, height), true);
        }
    }
    // Work RAM is written whatever else is missing; the PPU memories and SRAM only when their
    // owners exist.
    put(&t, ".wram.bin", std::string(reinterpret_cast<const char*>(wram), snes_wram_size), true);
    if (unit != nullptr) {
        put(&t, ".vram.bin", words_low_first(unit->vram, ppu_vram_words), true);
        put(&t, ".cgram.bin", words_low_first(unit->cgram, ppu_cgram_words), true);
        std::string oam = words_low_first(unit->oam, ppu_oam_low_words);
        // OAM is the low table as words, low byte first, followed by the high table bytes as
        // stored.
        oam.append(reinterpret_cast<const char*>(unit->oam_high), ppu_oam_high_bytes);
        put(&t, ".oam.bin", oam, true);
    }
    if (cart != nullptr && cart->sram != nullptr && cart->sram_size > 0)
        put(&t, ".sram.bin", std::string(reinterpret_cast<const char*>(cart->sram), cart->sram_size), true);
    put(&t, ".regs.json", regs_json(unit, frame), false);
    put(&t, ".ppuw.tsv", ppu_writes_tsv(frame), false);
    put(&t, ".dma.tsv", dma_tsv(frame), false);
    if (cart != nullptr && cart->superfx != nullptr) put(&t, ".gsu.tsv", superfx_tsv(), false);
    std::string apu;
    // The audio log is the one essential file that can fail before any write, when its buffer
    // cannot be had.
    if (apu_tsv(&apu)) put(&t, ".apu.tsv", apu, true);
    else t.complete = false;
    std::string info;
    // fb_height is the written picture's height, 0 when none was written, and the fields of a
    // missing system print as 0.
    text_out(&info,
             "{\"frame\": %u, \"fb_width\": 256, \"fb_height\": %d, \"pixel_format\": \"BGRX8888\", \"source\": "
             "\"ostrel\", \"layer_mask\": %u, \"sram_size\": %u, \"master_clock\": %llu, \"vpos\": %u, \"hpos\": %u}\n",
             frame, picture_height, ppu_layer_mask, cart != nullptr ? cart->sram_size : 0u,
             (unsigned long long)main_cpu_context.master_clock, snes_sys != nullptr ? snes_sys->vpos : 0u,
             snes_sys != nullptr ? snes_sys->hpos : 0u);
    put(&t, ".info.json", info, false);
    // 0 when every essential file was written and the picture, if given, fit; -1 otherwise.
    return t.complete ? 0 : -1;
}
