// The bridge cartridge run interpreted only and with its hand-written bodies
// must stay identical, frame by frame: work RAM, registers and clocks.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "runtime/recomp/compiled_entry.h"
#include "runtime/system/hash.h"
#include "runtime/recomp/program_module.h"
#include "tests/runtime/bridge/bridge_bodies.h"
#include "tests/support/snes_runner.h"
#include "tests/support/test_paths.h"

namespace {

// One snapshot of the machine after a frame. operator== compares it as raw bytes, padding
// included, so record_of must zero the whole struct before filling it or two equal frames could
// still differ.
struct frame_record {
    uint32_t wram_crc;
    uint16_t a, x, y, s, d;
    uint8_t db, pb, p, e;
    uint64_t master_clock;
    uint64_t cpu_cycles;
    uint32_t resume_pc;
    uint8_t main_loops, nmis, chain_c_runs, unwinds, tails;  // guest counters
    uint8_t zero[3];
};

// Byte-wise comparison holds only because record_of zeroes every record first; a record built
// without that memset could differ in its padding.
bool operator==(const frame_record& l, const frame_record& r) { return memcmp(&l, &r, sizeof l) == 0; }

// Registers come from the global main_cpu_context, not from the runner. Work RAM is reduced to one
// CRC so that 600 records stay small. The five guest counters are single WRAM bytes, so they wrap
// at 256.
frame_record record_of(const snes_runner& runner) {
    const snes_cpu_context& c = main_cpu_context;
    frame_record f;
    memset(&f, 0, sizeof f);
    f.wram_crc = crc32(runner.wram(), snes_wram_size);
    f.a = c.A;
    f.x = c.X;
    f.y = c.Y;
    f.s = c.S;
    f.d = c.D;
    f.db = c.DB;
    f.pb = c.PB;
    f.p = c.P;
    f.e = c.flag_e;
    f.master_clock = c.master_clock;
    f.cpu_cycles = c.cpu_cycles;
    // Including the bridge's resume PC makes a difference in where the run would continue count as
    // a divergence too.
    f.resume_pc = interp_resume_pc();
    f.main_loops = runner.wram_byte(0x150);
    f.nmis = runner.wram_byte(0x151);
    f.chain_c_runs = runner.wram_byte(0x104);
    f.unwinds = runner.wram_byte(0x114);
    f.tails = runner.wram_byte(0x122);
    return f;
}

constexpr int compared_frames = 600;

// Loads the cartridge into a fresh runner and binds a module keyed by the image's SHA-256. It
// installs either the bodies table or an empty one, then records one frame_record per frame. The
// override and binding are cleared at the end so the second call starts from the same state as the
// first.
std::vector<frame_record> run(bool bodies, uint64_t* body_dispatches) {
    std::vector<frame_record> out;
    snes_runner runner;
    std::string image;
    const std::string path = test_rom_path("bridge", "bridge");
    EXPECT_TRUE(read_file_bytes(path, &image));
    EXPECT_TRUE(runner.load_file(path)) << runner.error();
    static program_module module{};
    module.module_id = "bridge-differential";
    sha256(image.data(), image.size(), module.source_rom_sha256);
    EXPECT_EQ(compiled_entry_bind(&module, module.source_rom_sha256), 1);
    uint32_t count = 0;
    const compiled_entry* table = bridge_bodies::entry_table(&count);
    // A zero-length table makes every lookup miss, so the whole run is interpreted.
    static const compiled_entry none[1] = {};
    compiled_entry_override_set(bodies ? table : none, bodies ? count : 0, nullptr, 0);
    runner.set_drawing(false);
    // Fault and audit counters are reset here so the checks after the loop count only this run.
    recomp_fault_counts_reset();
    abandon_audit_reset();
    const uint64_t before = compiled_dispatch_count + interpreted_dispatch_count;
    for (int i = 0; i < compared_frames; i++) {
        runner.run_frames(1);
        out.push_back(record_of(runner));
    }
    *body_dispatches = compiled_dispatch_count + interpreted_dispatch_count - before;
    EXPECT_EQ(runner.watchdog_trips(), 0);
    EXPECT_EQ(recomp_faults.no_entry_returns, 0u);
    EXPECT_EQ(recomp_faults.bail_returns, 0u);
    EXPECT_EQ(abandon_audit.total_hits, 0u);
    compiled_entry_override_clear();
    compiled_entry_unbind();
    return out;
}

}  // namespace

// The interpreted run must dispatch nothing, and the run with bodies must dispatch something.
// Otherwise the comparison would pit the interpreter against itself.
TEST(BridgeDifferential, BodiesAndInterpreterAgreeAfterEveryFrame) {
    uint64_t interpreted_dispatches = 0;
    uint64_t compiled_dispatches = 0;
    const std::vector<frame_record> interpreted = run(false, &interpreted_dispatches);
    const std::vector<frame_record> compiled = run(true, &compiled_dispatches);
    ASSERT_EQ(interpreted.size(), size_t(compared_frames));
    ASSERT_EQ(compiled.size(), size_t(compared_frames));
    EXPECT_EQ(interpreted_dispatches, 0u);
    EXPECT_GT(compiled_dispatches, 0u);  // the bodies really ran
    for (int i = 0; i < compared_frames; i++) {
        const frame_record& l = interpreted[size_t(i)];
        const frame_record& r = compiled[size_t(i)];
        // ASSERT stops at the first differing frame, since every later frame would usually differ
        // as well; the message prints both sides of the main fields.
        ASSERT_TRUE(l == r) << "frame " << i << ": wram " << std::hex << l.wram_crc << "/" << r.wram_crc
                            << " S " << l.s << "/" << r.s << " A " << l.a << "/" << r.a << " P " << int(l.p) << "/"
                            << int(r.p) << std::dec << " clock " << l.master_clock << "/" << r.master_clock
                            << " cycles " << l.cpu_cycles << "/" << r.cpu_cycles << " resume " << std::hex
                            << l.resume_pc << "/" << r.resume_pc;
    }
    // The guest made progress: one main-loop pass and one NMI per frame;
    // chain_c also runs alone every 8th pass.
    const frame_record& last = compiled.back();
    EXPECT_EQ(last.main_loops, uint8_t(last.nmis + 1)) << int(last.main_loops) << " " << int(last.nmis);
    // The counters are bytes, so the expectations wrap too: 599 NMIs is uint8_t 87, and main_loops
    // must then be 88.
    EXPECT_EQ(last.nmis, uint8_t(compared_frames - 1));
    EXPECT_EQ(last.unwinds, last.main_loops);
    EXPECT_EQ(last.tails, last.main_loops);
    // 600 + 600 / 8 = 675 runs, which is 163 as a byte.
    EXPECT_EQ(last.chain_c_runs, uint8_t(compared_frames + compared_frames / 8));
}
