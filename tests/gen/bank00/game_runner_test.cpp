// The game's own frame hooks on a synthetic SA-1 image whose main program
// at $C1:0012 waits for interrupts: the frame driver enters the reset body,
// the SA-1 starts, and every frame the NMI reaches the picture upload body
// and the V-timer IRQ the IRQ entry body; a save state taken mid-run
// replays identically. The runtime enters a body only after a guest
// subroutine call, never at a vector, so each vector leads to a small stub
// that calls the routine.
#include <gtest/gtest.h>

#include <vector>

#include "persist/states/state_format.h"
#include "coprocessors/sa1/sa1.h"
#include "runtime/cart/cart.h"
#include "tests/gen/bank00/bank00_listings.h"
#include "tests/gen/bank00_ce80/sound_listing.h"
#include "tests/support/snes_runner.h"

namespace {

constexpr uint32_t nmi_handler = 0x009000;
constexpr uint32_t irq_handler = 0x009100;
constexpr uint32_t reset_stub = 0x009200;
constexpr uint8_t irq_line = 100;
constexpr uint16_t nmi_count_at = 0x1000;  // $7E:1000, outside every range the reset clears
constexpr uint16_t irq_count_at = 0x1002;
constexpr uint8_t rti = 0x40;
constexpr uint8_t cli = 0x58;

sa1_test_image game_image() {
    sa1_test_image image;
    place_reset(image);
    place_picture_upload(image);
    // The real sound loader in place of the reset listing's stub: its body
    // runs at power-on against the sound CPU model.
    sound_kit::place_sound_loader(image);
    sound_kit::place_tiny_sound_data(image);

    asm_listing irq(0x008363);
    irq.line("PHB");
    irq.line("PHD");
    irq.line("PHK");
    irq.line("PLB");
    irq.line("SEP", am::imm, 0x20);
    irq.line("BIT", am::abs, 0x4211);
    irq.line("REP", am::imm, 0x30);
    irq.line("PEA", am::abs, 0x0000);
    irq.line("PLD");
    irq.bytes.insert(irq.bytes.end(), {0xDC, 0x16, 0x60});  // JML [$6016]
    image.place(irq.origin, irq.bytes);
    // $00:8375, where $6016 sends the IRQ after the reset: count, pull what
    // the entry saved, return to the stub.
    asm_listing h(0x008375);
    h.line("INC", am::abs, irq_count_at);
    h.line("PLD");
    h.line("PLB");
    h.line("RTS");
    image.place(h.origin, h.bytes);
    asm_listing i(irq_handler);
    i.line("JSR", am::abs, 0x8363);
    i.bytes.push_back(rti);
    image.place(i.origin, i.bytes);
    // Power-on: native mode, then a call into the reset routine, which
    // sets its own stack and never returns.
    asm_listing r(reset_stub);
    r.line("CLC");
    r.line("XCE");
    r.line("JSR", am::abs, 0x8000);
    image.place(r.origin, r.bytes);

    asm_listing n(nmi_handler);
    n.line("REP", am::imm, 0x30);
    n.line("PHA");
    n.line("PHX");
    n.line("PHY");
    n.line("PHB");
    n.line("PHD");
    n.line("PHK");
    n.line("PLB");
    n.line("INC", am::abs, nmi_count_at);
    n.line("JSR", am::abs, 0x83CE);
    n.line("REP", am::imm, 0x30);
    n.line("PLD");
    n.line("PLB");
    n.line("PLY");
    n.line("PLX");
    n.line("PLA");
    n.bytes.push_back(rti);
    image.place(n.origin, n.bytes);

    // The main program: V-timer IRQ at line 100 and the NMI on, then wait.
    asm_listing m(0xC10012);
    m.line("SEP", am::imm, 0x20);
    m.line("LDA", am::imm, irq_line);
    m.line("STA", am::lng, 0x004209);
    m.line("LDA", am::imm, 0x00);
    m.line("STA", am::lng, 0x00420A);
    m.line("LDA", am::imm, 0xA0);
    m.line("STA", am::lng, 0x004200);
    m.bytes.push_back(cli);
    const uint32_t loop = m.here();
    m.line("WAI");
    m.line("BRA", am::rel, loop);
    image.place(m.origin, m.bytes);

    image.place(0x00FFEA, {uint8_t(nmi_handler), uint8_t(nmi_handler >> 8)});
    image.place(0x00FFEE, {uint8_t(irq_handler), uint8_t(irq_handler >> 8)});
    image.place(0x00FFFC, {uint8_t(reset_stub), uint8_t(reset_stub >> 8)});
    return image;
}

struct frame_mark {
    uint64_t hash;
    uint64_t dispatches;
};

class game_runner : public ::testing::Test {
protected:
    snes_runner runner;
    sa1_test_image image = game_image();

    void SetUp() override {
        ASSERT_TRUE(runner.load_image(image.bytes)) << runner.error();
        snes_set_game_info(&mossel3_game_info);
        mossel3_game_info.init();
        apu_warmup_done = 0;
        ASSERT_EQ(kit_bind_program_table(image), 1);
        runner.set_drawing(false);
        recomp_fault_counts_reset();
    }
    void TearDown() override { snes_set_game_info(nullptr); }

    // Frames until the reset has handed over to the main program and the
    // first NMI came (the work-RAM clear spans several frames).
    void boot() {
        for (int i = 0; i < 60 && count(nmi_count_at) == 0; i++) runner.run_frames(1);
        ASSERT_EQ(count(nmi_count_at), 1) << "no NMI within 60 frames";
        EXPECT_EQ(frame_vector >> 16, 0xC1u) << "the main program waits in bank $C1";
    }
    uint16_t count(uint16_t at) const { return runner.wram_word(at); }
    uint64_t faults() const {
        return recomp_faults.no_entry_returns + recomp_faults.abandoned_frames + recomp_faults.bail_returns;
    }
    // Runs one frame and checks that both interrupts reached their bodies.
    void frame(std::vector<frame_mark>* marks) {
        const uint16_t nmis = count(nmi_count_at);
        const uint16_t irqs = count(irq_count_at);
        const uint64_t dispatches = compiled_dispatch_count;
        runner.run_frames(1);
        EXPECT_EQ(count(nmi_count_at), uint16_t(nmis + 1)) << "frame " << runner.frames_run();
        EXPECT_EQ(count(irq_count_at), uint16_t(irqs + 1)) << "frame " << runner.frames_run();
        // The IRQ entry and the picture upload at least.
        EXPECT_GE(compiled_dispatch_count - dispatches, 2u) << "frame " << runner.frames_run();
        if (marks != nullptr) marks->push_back({runner.machine_hash(), compiled_dispatch_count - dispatches});
    }
};

TEST_F(game_runner, reset_sa1_and_both_interrupts_run_as_bodies_for_600_frames) {
    // Interrupts are off until the main program runs: the first frame's
    // only way into a body is the stub's call of the reset routine.
    const uint64_t before = compiled_dispatch_count;
    runner.run_frames(1);
    EXPECT_EQ(compiled_dispatch_count - before, 1u) << "the reset entered as a body";
    EXPECT_EQ(apu_warmup_done, 1u) << "the game's frame hook ran the sound warm-up";
    boot();
    EXPECT_EQ(snes_read8(&main_cpu_context, 0x40, 0x6002), 0x01) << "the reset ran to its end";
    EXPECT_EQ(snes_read8(&main_cpu_context, 0x7E, 0x0220), 0xA0) << "the table copy in work RAM";
    // The sound loader ran to its end: slots freed, transfer mode over.
    EXPECT_EQ(snes_read8(&main_cpu_context, 0x00, 0x7346), 0xFF) << "the sound loader's variables";
    EXPECT_EQ(snes_read16(&main_cpu_context, 0x00, 0x733C), 0x0000) << "transfer mode over";
    // The SA-1 left reset and keeps running its loop.
    const sa1* coprocessor = runner.system()->cart->sa1;
    ASSERT_NE(coprocessor, nullptr);
    const uint64_t sa1_steps = coprocessor->insn_count;
    EXPECT_GT(sa1_steps, 0u);
    const uint16_t irqs = count(irq_count_at);

    for (int i = 0; i < 600; i++) frame(nullptr);
    EXPECT_EQ(count(nmi_count_at), 601);
    EXPECT_EQ(count(irq_count_at), uint16_t(irqs + 600));
    EXPECT_GT(coprocessor->insn_count, sa1_steps);
    EXPECT_EQ(faults(), 0u);
    EXPECT_EQ(runner.watchdog_trips(), 0);
}

TEST_F(game_runner, a_state_saved_at_frame_300_replays_identically) {
    boot();
    for (int i = 0; i < 300; i++) frame(nullptr);
    std::vector<uint8_t> state(state_save_buffer(nullptr, 0));
    ASSERT_FALSE(state.empty());
    ASSERT_EQ(state_save_buffer(state.data(), state.size()), state.size());

    std::vector<frame_mark> first;
    for (int i = 0; i < 300; i++) frame(&first);
    ASSERT_TRUE(state_load_buffer(state.data(), state.size()));
    std::vector<frame_mark> replay;
    for (int i = 0; i < 300; i++) frame(&replay);

    ASSERT_EQ(first.size(), replay.size());
    for (size_t i = 0; i < first.size(); i++) {
        ASSERT_EQ(first[i].hash, replay[i].hash) << "frame " << i << " after the save";
        ASSERT_EQ(first[i].dispatches, replay[i].dispatches) << "frame " << i << " after the save";
    }
    EXPECT_EQ(faults(), 0u);
}

}  // namespace
