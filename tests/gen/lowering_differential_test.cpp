// Every lowered form against the interpreter: each instruction form (pushes
// with their pull) at each width pair, over random states with the direct
// page aligned and not, from slow ROM in bank $00 and fast ROM in bank $80.
#include <gtest/gtest.h>

#include "tests/gen/gen_case_runner.h"

namespace {

bool pull_or_stack_form(const char* mn) {
    static const char* const names[] = {"PHA", "PHX", "PHY", "PHB", "PHK", "PHP", "PHD", "PEA", "PEI", "PER",
                                        "PLA", "PLX", "PLY", "PLB", "PLP", "PLD"};
    for (const char* n : names)
        if (kit_is(mn, n)) return true;
    return false;
}

// Forms that end a listing, move the stack under the return address, or
// have their own tables (block move, control flow).
bool left_to_other_tables(const asm_form& f) {
    static const char* const names[] = {"JMP", "JML", "JSR", "JSL", "RTS", "RTL", "STP", "WAI",
                                        "NOP", "MVN", "TCS", "TXS"};
    for (const char* n : names)
        if (kit_is(f.mnemonic, n)) return true;
    // (dp),Y reads are not among the lowered forms; its store is.
    return f.mode == am::dp_ind_y && !kit_is_store(f.mnemonic);
}

uint32_t random_operand(std::mt19937& rng, const asm_form& f, uint16_t address) {
    switch (f.mode) {
    case am::imm: return kit_is(f.mnemonic, "REP") || kit_is(f.mnemonic, "SEP") ? (rng() & 0xFF) : (rng() & 0xFFFF);
    case am::abs:
    case am::abs_x:
    case am::abs_y: return rng() & 0xFFFF;
    case am::lng:
    case am::lng_x: return uint32_t(0x7E + (rng() & 1)) << 16 | (rng() & 0xFFFF);
    case am::rel: return uint16_t(address + 2);  // either way on to the next instruction
    case am::rel16: return rng() & 0xFFFF;
    case am::imp: return 0;
    default: return rng() & 0xFF;
    }
}

const asm_form* form(const char* mn, am mode = am::imp) { return &asm_find(mn, mode); }

// Stack forms run as a push and the pull that balances it.
std::vector<std::vector<kit_step>> stack_listings(std::mt19937& rng) {
    const uint32_t value = uint32_t(rng() & 0xFFFF);
    return {
        {{form("PHA"), 0}, {form("PLA"), 0}},
        {{form("PHX"), 0}, {form("PLX"), 0}},
        {{form("PHY"), 0}, {form("PLY"), 0}},
        {{form("PHB"), 0}, {form("PLB"), 0}},
        {{form("PHK"), 0}, {form("PLB"), 0}},
        {{form("PHP"), 0}, {form("PLP"), 0}},
        {{form("PHD"), 0}, {form("PLD"), 0}},
        {{form("PEA", am::abs), value}, {form("PLD"), 0}},
        {{form("PEA", am::abs), value}, {form("PLP"), 0}, {form("PLP"), 0}},
        {{form("PEI", am::dp), uint32_t(rng() & 0xFF)}, {form("PLD"), 0}},
        {{form("PER", am::rel16), value}, {form("PLD"), 0}},
    };
}

struct lowering_cases {
    std::vector<kit_case> cases;
    sa1_test_image image;
};

const lowering_cases& all_cases() {
    static const lowering_cases built = [] {
        lowering_cases out;
        std::mt19937 rng(20);
        uint16_t address = 0x9000;
        auto add = [&](const std::vector<kit_step>& steps, int m, int x) {
            kit_case c;
            c.steps = steps;
            c.m = m;
            c.x = x;
            c.address = address;
            address = uint16_t(address + 8);
            out.cases.push_back(c);
        };
        for (int mx = 0; mx < 4; mx++) {
            const int m = mx >> 1;
            const int x = mx & 1;
            for (const asm_form& f : asm_forms()) {
                if (left_to_other_tables(f) || pull_or_stack_form(f.mnemonic)) continue;
                for (int variant = 0; variant < 2; variant++)
                    add({{&f, random_operand(rng, f, address)}}, m, x);
            }
            for (const std::vector<kit_step>& listing : stack_listings(rng)) add(listing, m, x);
        }
        // The emulation-mode probe: PEA $BEEF / PLD / RTS.
        asm_listing probe(0x008F00);
        probe.line("PEA", am::abs, 0xBEEF);
        probe.line("PLD");
        probe.line("RTS");
        out.image.place(probe.origin, probe.bytes);
        for (kit_case& c : out.cases) {
            // Branch targets follow the slot.
            for (kit_step& s : c.steps)
                if (s.form->mode == am::rel) s.operand = uint16_t(c.address + 2);
            const std::vector<uint8_t> bytes = kit_case_bytes(c);
            out.image.place(c.address, bytes);
            out.image.place(0x800000 | c.address, bytes);
        }
        return out;
    }();
    return built;
}

class lowering_differential : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(kit_load(all_cases().image));
        kit_fill_wram(7);
    }
    void TearDown() override { compiled_entry_unbind(); }
};

TEST_F(lowering_differential, every_form_matches_the_interpreter_over_random_states) {
    std::mt19937 rng(2026);
    int runs = 0;
    std::vector<std::string> failures;
    for (const kit_case& c : all_cases().cases) {
        for (int combo = 0; combo < 8; combo++) {
            kit_state_choice choice;
            choice.d_low_nonzero = combo & 1;
            choice.fast = (combo >> 1) & 1;
            kit_set_random_state(rng, c, choice);
            const kit_case_outcome o = kit_run_case(c, choice.fast);
            runs++;
            if (!o.difference.empty() && failures.size() < 40)
                failures.push_back(kit_case_name(c) + (choice.fast ? " fast" : " slow") +
                                   (choice.d_low_nonzero ? " DL!=0: " : " DL=0: ") + o.difference);
        }
    }
    EXPECT_GT(runs, 8000);
    for (const std::string& f : failures) ADD_FAILURE() << f;
    EXPECT_EQ(recomp_faults.no_entry_returns + recomp_faults.abandoned_frames + recomp_faults.bail_returns, 0u);
}

TEST_F(lowering_differential, a_yield_at_any_deadline_test_leaves_the_same_end_state) {
    std::mt19937 rng(12);
    std::vector<std::string> failures;
    for (const kit_case& c : all_cases().cases) {
        kit_state_choice choice;
        choice.fast = rng() & 1;
        choice.d_low_nonzero = rng() & 1;
        kit_set_random_state(rng, c, choice);
        const std::string d = kit_yield_sweep(c, choice.fast);
        if (!d.empty() && failures.size() < 20) failures.push_back(kit_case_name(c) + ": " + d);
    }
    for (const std::string& f : failures) ADD_FAILURE() << f;
}

// The runner has teeth: one cycle too many, or one store left out, shows.
TEST_F(lowering_differential, a_helper_broken_on_purpose_fails_the_run) {
    std::mt19937 rng(3);
    const kit_case* store = nullptr;
    for (const kit_case& c : all_cases().cases)
        if (c.steps.size() == 1 && kit_is(c.steps[0].form->mnemonic, "STA") && c.steps[0].form->mode == am::dp) {
            store = &c;
            break;
        }
    ASSERT_NE(store, nullptr);
    kit_set_random_state(rng, *store, {});
    EXPECT_EQ(kit_run_case(*store, false).difference, "");
    kit_set_random_state(rng, *store, {});
    EXPECT_NE(kit_run_case(*store, false, kit_fault::extra_cycle).difference.find("cpu_cycles"), std::string::npos);
    kit_set_random_state(rng, *store, {});
    // A = the byte already there would hide a dropped store.
    wram[uint16_t(main_cpu_context.D + store->steps[0].operand)] = uint8_t(~main_cpu_context.A);
    const std::string dropped = kit_run_case(*store, false, kit_fault::dropped_write).difference;
    EXPECT_NE(dropped.find("wram"), std::string::npos) << dropped;
    EXPECT_NE(dropped.find("write trace"), std::string::npos) << dropped;
}

}  // namespace

namespace {

// Emulation mode: PEA, PEI, PER, PHD, PLD and PLB move the full 16-bit S
// during the instruction and only then put S back into page 1, so at
// S = $0100 they reach $00FF; body and interpreter must agree on that.
TEST_F(lowering_differential, EmulationStackFormsMatchTheInterpreter) {
    std::mt19937 rng(18);
    std::vector<std::string> failures;
    for (const kit_case& c : all_cases().cases) {
        if (c.m != 1 || c.x != 1 || c.steps.size() < 2) continue;
        // S before the return push; $0102 puts the listing's S at $0100.
        for (int s : {0x0102, 0x0103, 0x0180, 0x01FF, -1}) {
            kit_state_choice choice;
            choice.emulation = true;
            choice.s_fixed = s;
            kit_set_random_state(rng, c, choice);
            const kit_case_outcome o = kit_run_case(c, false);
            if (!o.difference.empty()) failures.push_back(kit_case_name(c) + " E=1: " + o.difference);
        }
    }
    for (const std::string& f : failures) ADD_FAILURE() << f;
}

}  // namespace
