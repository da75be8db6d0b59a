// Call-outs from the interpreter to hand-written bodies and back: JSR chains
// that cross between the two, tail jumps, and a return that unwinds two
// native levels at once.
#include "tests/runtime/bridge/bridge_fixture.h"

// The effects of one stub, the same whether it ran interpreted or compiled.
struct stub_case {
    const char* name;
    uint32_t stub;
    std::vector<std::pair<uint32_t, uint8_t>> wram_after;
};

class bridge_stub_test : public bridge_test, public ::testing::WithParamInterface<stub_case> {};

TEST_P(bridge_stub_test, SameEffectsInterpretedAndWithBodies) {
    const stub_case& c = GetParam();
    for (bool bodies : {false, true}) {
        SCOPED_TRACE(bodies ? "with bodies" : "interpreted");
        clear_bridge();
        memset(wram, 0, 0x200);
        ctx->S = 0x01FF;
        set_bodies(bodies);
        const uint64_t compiled_before = compiled_dispatch_count;
        const uint64_t interpreted_before = interpreted_dispatch_count;
        EXPECT_EQ(run_stub(c.stub), interp_result_done);
        EXPECT_EQ(ctx->S, 0x01FF);
        for (const auto& [index, value] : c.wram_after) EXPECT_EQ(w(index), value) << std::hex << index;
        // Every frame pushed was popped, and nothing was skipped silently.
        EXPECT_EQ(recomp_stack.depth, 0);
        EXPECT_EQ(recomp_stack.overflow_depth, 0);
        EXPECT_EQ(interp_activation_depth, 0);
        EXPECT_EQ(yield_pending, 0u);
        EXPECT_EQ(abandon_audit.total_hits, 0u);
        EXPECT_EQ(recomp_faults.no_entry_returns, 0u);
        EXPECT_EQ(recomp_faults.bail_returns, 0u);
        // With bodies installed the routines ran compiled; without, none did.
        if (bodies) {
            EXPECT_GT(compiled_dispatch_count, compiled_before);
        } else {
            EXPECT_EQ(compiled_dispatch_count, compiled_before);
            EXPECT_EQ(interpreted_dispatch_count, interpreted_before);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Stubs, bridge_stub_test,
    ::testing::Values(
        // interpreter -> body A -> interpreter B (no body) -> body C, and back.
        stub_case{"chain", bridge_rom::stub_chain, {{0x101, 0xA1}, {0x102, 0xB1}, {0x103, 0xC1}, {0x104, 1}}},
        // unw_c drops two return addresses: unw_a and unw_b never finish.
        stub_case{"unwind", bridge_rom::stub_unw,
                  {{0x110, 0}, {0x111, 0}, {0x112, 0xC3}, {0x113, 0x99}, {0x114, 1}}},
        stub_case{"tail", bridge_rom::stub_tail, {{0x120, 0x51}, {0x121, 0x52}, {0x122, 1}}}),
    [](const ::testing::TestParamInfo<stub_case>& info) { return std::string(info.param.name); });

TEST_F(bridge_test, CallOutRunsTheBodyAndContinuesAfterTheCall) {
    EXPECT_EQ(run_stub(bridge_rom::stub_chain), interp_result_done);
    // Body A and body C were called out; B ran in the interpreter through
    // the JSR fallback of body A.
    EXPECT_EQ(tier_hits, 1u);
    bool a_seen = false, c_seen = false;
    for (uint64_t k = 0; k < edge_ring_count; k++) {
        const interp_edge_record_entry& e = edge_ring[k];
        if (e.kind != edge_aot_call) continue;
        a_seen |= e.from == 0x008800 && e.to == bridge_rom::chain_a;
        c_seen |= e.from == 0x008200 && e.to == bridge_rom::chain_c;
    }
    EXPECT_TRUE(a_seen);
    EXPECT_TRUE(c_seen);
}

TEST_F(bridge_test, TwoLevelUnwindThroughAnInterpretedMiddle) {
    // unw_b runs interpreted when its body is missing: the unwind count then
    // crosses the interpreter's activation and still lands in the stub.
    static const compiled_entry table[] = {
        {0x008400, {}, {nullptr, nullptr, nullptr, bridge_bodies::bank_00_8400_M1X1}, 0, {}},
        {0x008500, {}, {nullptr, nullptr, nullptr, bridge_bodies::bank_00_8500_M1X1}, 0, {}},
    };
    compiled_entry_override_set(table, 2, nullptr, 0);
    EXPECT_EQ(run_stub(bridge_rom::stub_unw), interp_result_done);
    EXPECT_EQ(ctx->S, 0x01FF);
    EXPECT_EQ(w(0x110), 0);
    EXPECT_EQ(w(0x111), 0);
    EXPECT_EQ(w(0x112), 0xC3);
    EXPECT_EQ(w(0x113), 0x99);
    EXPECT_EQ(recomp_stack.depth, 0);
    EXPECT_EQ(abandon_audit.total_hits, 0u);
    EXPECT_EQ(recomp_faults.bail_returns, 0u);
}

TEST_F(bridge_test, NestedRunEndsWhenReturnLiftsSAboveEntry) {
    // chain_c alone: its RTS lifts S above the entry S and ends the run.
    set_bodies(false);
    uint32_t return_address = 0;
    push_outer_return();
    const uint16_t entry = ctx->S;
    EXPECT_EQ(interp_bridge_enter(ctx, bridge_rom::chain_c, entry, nullptr, &return_address, interp_mode_nested, 0),
              interp_result_done);
    EXPECT_EQ(return_address, 0x008000u);  // pulled $7FFF + 1
    EXPECT_EQ(ctx->S, uint16_t(entry + 2));
    EXPECT_EQ(w(0x103), 0xC1);
}

TEST_F(bridge_test, ActivationGlobalsAreRestoredAroundEveryRun) {
    interp_active = 0;
    EXPECT_EQ(run_stub(bridge_rom::stub_chain), interp_result_done);
    EXPECT_EQ(interp_active, 0);
    EXPECT_EQ(interp_activation_depth, 0);
    EXPECT_EQ(interp_sched_depth, 0);
    EXPECT_EQ(interp_inside, 0);
    EXPECT_EQ(bounce_owner_depth, 0);
    EXPECT_STREQ(recomp_last_func, "(none)");
}
