// The program's compiled-entry rows. The plan lists every guest entry address
// the program knows with the width variants compiled there; the table is
// built from it at compile time, each planned slot taking its body from
// gen_body_slots once that body exists.
#include "src/gen/compiled_entry_table.h"

#include "src/gen/bank00_a400/bodies.h"
#include "src/gen/bank00_e93c/slot_pool.h"

namespace {

// Bodies written so far: address, variant index, function.
struct gen_body_slot {
    // Matched exactly against the plan rows' pc24 values.
    uint32_t pc24;
    // Used both as a bit index into the plan row's variants mask and as the column in
    // compiled_entry::bodies.
    uint8_t variant;
    compiled_body_fn body;
};

// Row order does not matter, because the build scans every row for each plan row. The final row,
// address $FFFFFFFF with a null body, is skipped by the planned check and matches no plan row in
// the build.
constexpr gen_body_slot gen_body_slots[] = {
    {0x00A411, 0, bank_00_A411_M0X0},
    {0x00A5D2, 0, bank_00_A5D2_M0X0},
    {0x00A5EC, 0, bank_00_A5EC_M0X0},
    {0x00A694, 0, bank_00_A694_M0X0},
    {0x00A93D, 0, bank_00_A93D_M0X0},
    {0x00A958, 0, bank_00_A958_M0X0},
    {0x00AA55, 0, bank_00_AA55_M0X0},
    {0x00AA63, 0, bank_00_AA63_M0X0},
    {0x00AB79, 0, bank_00_AB79_M0X0},
    {0x00AB81, 0, bank_00_AB81_M0X0},
    {0x00AB89, 0, bank_00_AB89_M0X0},
    {0x00BED3, 0, bank_00_BED3_M0X0},
    {0x00BEF5, 0, bank_00_BEF5_M0X0},
    {0x00C08A, 0, bank_00_C08A_M0X0},
    {0x00C0C8, 0, bank_00_C0C8_M0X0},
    {0x00C0CA, 0, bank_00_C0CA_M0X0},
    {0x00C0D7, 0, bank_00_C0D7_M0X0},
    {0x00C0FC, 0, bank_00_C0FC_M0X0},
    {0x00C1BC, 0, bank_00_C1BC_M0X0},
    {0x00C1CF, 0, bank_00_C1CF_M0X0},
    {0x00C1E2, 0, bank_00_C1E2_M0X0},
    {0x00C1F5, 0, bank_00_C1F5_M0X0},
    {0x00C208, 0, bank_00_C208_M0X0},
    {0x00C2BF, 0, bank_00_C2BF_M0X0},
    {0x00C2C9, 0, bank_00_C2C9_M0X0},
    {0x00C2E5, 0, bank_00_C2E5_M0X0},
    {0x00C2F2, 0, bank_00_C2F2_M0X0},
    {0x00C305, 0, bank_00_C305_M0X0},
    {0x00C318, 0, bank_00_C318_M0X0},
    {0x00C32B, 0, bank_00_C32B_M0X0},
    {0x00C33E, 0, bank_00_C33E_M0X0},
    {0x00C351, 0, bank_00_C351_M0X0},
    {0x00C364, 0, bank_00_C364_M0X0},
    {0x00C377, 0, bank_00_C377_M0X0},
    {0x00C38A, 0, bank_00_C38A_M0X0},
    {0x00C39D, 0, bank_00_C39D_M0X0},
    {0x00C3B0, 0, bank_00_C3B0_M0X0},
    {0x00C3C3, 0, bank_00_C3C3_M0X0},
    {0x00C3D6, 0, bank_00_C3D6_M0X0},
    {0x00C3E9, 0, bank_00_C3E9_M0X0},
    {0x00CCFB, 0, bank_00_CCFB_M0X0},
    {0x00CD81, 0, bank_00_CD81_M0X0},
    {0x00CD83, 0, bank_00_CD83_M0X0},
    {0x00CD9A, 0, bank_00_CD9A_M0X0},
    {0x00CDA7, 0, bank_00_CDA7_M0X0},
    {0x00CDC8, 0, bank_00_CDC8_M0X0},
    {0x00CDD5, 0, bank_00_CDD5_M0X0},
    {0x00CDF2, 0, bank_00_CDF2_M0X0},
    {0x00CDFF, 0, bank_00_CDFF_M0X0},
    {0x00CE0C, 0, bank_00_CE0C_M0X0},
    {0x00E93C, 0, bank_00_E93C_M0X0},
    {0x00E98A, 0, bank_00_E98A_M0X0},
    {0x00EA06, 0, bank_00_EA06_M0X0},
    {0x00EA19, 0, bank_00_EA19_M0X0},
    {0x00EA2C, 0, bank_00_EA2C_M0X0},
    {0x00EA3F, 0, bank_00_EA3F_M0X0},
    {0x00EA52, 0, bank_00_EA52_M0X0},
    {0xFFFFFFFF, 0, nullptr},  // end
};

}  // namespace

// Rows must be strictly ascending by pc24 and exactly gen_entry_rows long. Extra initializers
// would not compile, and too few leave zero-filled trailing rows whose pc24 of 0 fails the order
// check below. A gen_none row lists an address with no compiled variant.
constexpr gen_entry_plan compiled_entry_plan[gen_entry_rows] = {
    {0x008000, gen_m0x0 | gen_m1x1},
    {0x008216, gen_none},
    {0x008239, gen_m0x0 | gen_m1x1},
    {0x0082F0, gen_m1x1},
    {0x0082F3, gen_m1x1},
    {0x0082F6, gen_none},
    {0x008363, gen_all},
    {0x0083B0, gen_m0x0},
    {0x0083CE, gen_m0x0},
    {0x0084C4, gen_m1x0},
    {0x008500, gen_m1x0},
    {0x0085D1, gen_m0x1},
    {0x008673, gen_m1x0},
    {0x0086A7, gen_m1x0},
    {0x0086DB, gen_m1x0},
    {0x00870F, gen_m1x0},
    {0x008743, gen_m1x0},
    {0x008777, gen_m1x0},
    {0x0087AB, gen_m1x0},
    {0x0087DF, gen_m1x0},
    {0x008813, gen_m1x0},
    {0x008847, gen_m1x0},
    {0x00887B, gen_m1x0},
    {0x0088AF, gen_m1x0},
    {0x0088E3, gen_m1x0},
    {0x008917, gen_m1x0},
    {0x00894B, gen_m1x0},
    {0x00897F, gen_m1x0},
    {0x0089B3, gen_m1x0},
    {0x0089E7, gen_m1x0},
    {0x008A1B, gen_m1x0},
    {0x008A4F, gen_m1x0},
    {0x008A83, gen_m1x0},
    {0x008AB7, gen_m1x0},
    {0x008AEB, gen_m1x0},
    {0x008B1F, gen_m1x0},
    {0x008B53, gen_m1x0},
    {0x008B87, gen_m1x0},
    {0x008BBB, gen_m1x0},
    {0x008BEF, gen_m1x0},
    {0x008C23, gen_m1x0},
    {0x008C57, gen_m1x0},
    {0x008C8B, gen_m1x0},
    {0x008CBF, gen_m1x0},
    {0x008CF3, gen_m1x0},
    {0x008D27, gen_m1x0},
    {0x008D5B, gen_m1x0},
    {0x008D8F, gen_m1x0},
    {0x008DC3, gen_m1x0},
    {0x008DF7, gen_m1x0},
    {0x008E2B, gen_m1x0},
    {0x008E5F, gen_m1x0},
    {0x008E93, gen_m1x0},
    {0x008EC7, gen_m1x0},
    {0x008EFB, gen_m1x0},
    {0x008F2F, gen_m1x0},
    {0x008F63, gen_m1x0},
    {0x008F97, gen_m1x0},
    {0x008FCB, gen_m1x0},
    {0x008FFF, gen_m1x0},
    {0x009033, gen_m1x0},
    {0x009067, gen_m1x0},
    {0x00909B, gen_m1x0},
    {0x0090CF, gen_m1x0},
    {0x009103, gen_m1x0},
    {0x009137, gen_m1x0},
    {0x00916B, gen_m1x0},
    {0x00919F, gen_m1x0},
    {0x0091D3, gen_m1x0},
    {0x009207, gen_m1x0},
    {0x00923B, gen_m1x0},
    {0x00926F, gen_m1x0},
    {0x0092A3, gen_m1x0},
    {0x0092D7, gen_m1x0},
    {0x00930B, gen_m1x0},
    {0x00933F, gen_m1x0},
    {0x00937C, gen_m1x0},
    {0x009404, gen_m0x0},
    {0x0095BC, gen_m0x0},
    {0x009615, gen_m0x0},
    {0x00966C, gen_m0x0},
    {0x0096C5, gen_m0x0},
    {0x00976E, gen_m0x0},
    {0x0097E6, gen_m0x0},
    {0x00A411, gen_m0x0},
    {0x00A5D2, gen_m0x0},
    {0x00A5EC, gen_m0x0},
    {0x00A694, gen_m0x0},
    {0x00A93D, gen_m0x0},
    {0x00A958, gen_m0x0},
    {0x00AA55, gen_m0x0},
    {0x00AA63, gen_m0x0},
    {0x00AB79, gen_m0x0},
    {0x00AB81, gen_m0x0},
    {0x00AB89, gen_m0x0},
    {0x00B880, gen_none},
    {0x00B91D, gen_none},
    {0x00BED3, gen_m0x0},
    {0x00BEF5, gen_m0x0},
    {0x00C08A, gen_m0x0},
    {0x00C0C8, gen_m0x0},
    {0x00C0CA, gen_m0x0},
    {0x00C0D7, gen_m0x0},
    {0x00C0FC, gen_m0x0},
    {0x00C1BC, gen_m0x0},
    {0x00C1CF, gen_m0x0},
    {0x00C1E2, gen_m0x0},
    {0x00C1F5, gen_m0x0},
    {0x00C208, gen_m0x0},
    {0x00C2BF, gen_m0x0},
    {0x00C2C9, gen_m0x0},
    {0x00C2E5, gen_m0x0},
    {0x00C2F2, gen_m0x0},
    {0x00C305, gen_m0x0},
    {0x00C318, gen_m0x0},
    {0x00C32B, gen_m0x0},
    {0x00C33E, gen_m0x0},
    {0x00C351, gen_m0x0},
    {0x00C364, gen_m0x0},
    {0x00C377, gen_m0x0},
    {0x00C38A, gen_m0x0},
    {0x00C39D, gen_m0x0},
    {0x00C3B0, gen_m0x0},
    {0x00C3C3, gen_m0x0},
    {0x00C3D6, gen_m0x0},
    {0x00C3E9, gen_m0x0},
    {0x00CCFB, gen_m0x0},
    {0x00CD81, gen_m0x0},
    {0x00CD83, gen_m0x0},
    {0x00CD9A, gen_m0x0},
    {0x00CDA7, gen_m0x0},
    {0x00CDC8, gen_m0x0},
    {0x00CDD5, gen_m0x0},
    {0x00CDF2, gen_m0x0},
    {0x00CDFF, gen_m0x0},
    {0x00CE0C, gen_m0x0},
    {0x00CE1C, gen_m0x0},
    {0x00CE22, gen_m0x0},
    {0x00CE28, gen_m0x0},
    {0x00CE2E, gen_m0x0},
    {0x00CE33, gen_m0x0},
    {0x00CE38, gen_m0x0},
    {0x00CE3D, gen_m0x0},
    {0x00CE42, gen_m0x0},
    {0x00CE47, gen_m0x0},
    {0x00CE4C, gen_m0x0},
    {0x00CE51, gen_m0x0},
    {0x00CE56, gen_m0x0},
    {0x00CE5B, gen_m0x0},
    {0x00CE60, gen_m0x0},
    {0x00CE71, gen_m0x0},
    {0x00CE76, gen_m0x0},
    {0x00CE87, gen_m0x0},
    {0x00CE8C, gen_m0x0},
    {0x00CE91, gen_m0x0},
    {0x00CE96, gen_m0x0},
    {0x00CE9B, gen_m0x0},
    {0x00CEA0, gen_m0x0},
    {0x00CEA5, gen_m0x0},
    {0x00CEAA, gen_m0x0},
    {0x00CF28, gen_m0x0},
    {0x00CF6B, gen_m0x0},
    {0x00CFBA, gen_m0x0},
    {0x00CFED, gen_m0x0},
    {0x00D03C, gen_m0x0},
    {0x00D056, gen_m0x0},
    {0x00D07D, gen_m0x0},
    {0x00D08A, gen_m0x0},
    {0x00D097, gen_m0x0},
    {0x00D0AC, gen_m0x0},
    {0x00D0B9, gen_m0x0},
    {0x00D0C6, gen_m0x0},
    {0x00D120, gen_m0x0},
    {0x00D12D, gen_m0x0},
    {0x00D13A, gen_m0x0},
    {0x00D154, gen_m0x0},
    {0x00D16E, gen_m0x0},
    {0x00D188, gen_m0x0},
    {0x00D1A2, gen_m0x0},
    {0x00D1BC, gen_m0x0},
    {0x00D1D6, gen_m0x0},
    {0x00D1F0, gen_m0x0},
    {0x00D20A, gen_m0x0},
    {0x00D224, gen_m0x0},
    {0x00D23E, gen_m0x0},
    {0x00D258, gen_m0x0},
    {0x00D272, gen_m0x0},
    {0x00D28C, gen_m0x0},
    {0x00D29F, gen_m0x0},
    {0x00D2EB, gen_m0x0},
    {0x00D2ED, gen_m0x0},
    {0x00D300, gen_m0x0},
    {0x00D31D, gen_m0x0},
    {0x00D330, gen_m0x0},
    {0x00D369, gen_m0x0},
    {0x00D37C, gen_m0x0},
    {0x00D38F, gen_m0x0},
    {0x00D3A2, gen_m0x0},
    {0x00D3B5, gen_m0x0},
    {0x00D3C8, gen_m0x0},
    {0x00D3F0, gen_m0x0},
    {0x00D40B, gen_m0x0},
    {0x00D586, gen_m0x0},
    {0x00D590, gen_m0x0},
    {0x00D59A, gen_m0x0},
    {0x00D5CF, gen_m0x0},
    {0x00D5E2, gen_m0x0},
    {0x00D5F5, gen_m0x0},
    {0x00D608, gen_m0x0},
    {0x00D61B, gen_m0x0},
    {0x00D62E, gen_m0x0},
    {0x00D641, gen_m0x0},
    {0x00D654, gen_m0x0},
    {0x00D667, gen_m0x0},
    {0x00D67A, gen_m0x0},
    {0x00D68D, gen_m0x0},
    {0x00D6A0, gen_m0x0},
    {0x00D6B3, gen_m0x0},
    {0x00D6C6, gen_m0x0},
    {0x00D6D9, gen_m0x0},
    {0x00D6FB, gen_m0x0},
    {0x00D70E, gen_m0x0},
    {0x00D730, gen_m0x0},
    {0x00D7BD, gen_m0x0},
    {0x00D927, gen_m0x0},
    {0x00DAF8, gen_m1x1},
    {0x00DD21, gen_m0x0},
    {0x00DD52, gen_m0x1},
    {0x00DD61, gen_m0x0},
    {0x00DDDB, gen_m0x0},
    {0x00DE16, gen_m0x0},
    {0x00DE47, gen_m0x0},
    {0x00E93C, gen_m0x0},
    {0x00E98A, gen_m0x0},
    {0x00EA06, gen_m0x0},
    {0x00EA19, gen_m0x0},
    {0x00EA2C, gen_m0x0},
    {0x00EA3F, gen_m0x0},
    {0x00EA52, gen_m0x0},
    {0x018578, gen_none},
    {0x018611, gen_m0x0},
    {0xC10012, gen_none},
    {0xC12FED, gen_m1x0},
};

namespace {

// A C++ function cannot return a raw array, so the rows are wrapped in a struct that
// gen_table_build can return by value.
struct gen_table_rows {
    compiled_entry rows[gen_entry_rows];
};

// The runtime's binary search needs strictly ascending addresses.
constexpr bool gen_plan_sorted() {
    // Starting at 1 compares each row with the one before it; >= makes a duplicate address fail as
    // well as a descending one.
    for (uint32_t i = 1; i < gen_entry_rows; i++)
        if (compiled_entry_plan[i - 1].pc24 >= compiled_entry_plan[i].pc24) return false;
    return true;
}
// Checked during compilation, so a misordered or short plan stops the build instead of reaching
// the runtime's search.
static_assert(gen_plan_sorted(), "compiled-entry rows out of order");

// Every body fills a slot the plan lists; anything else would be dropped.
constexpr bool gen_body_slots_planned() {
    for (const gen_body_slot& slot : gen_body_slots) {
        // Skips the end row and any other null body.
        if (slot.body == nullptr) continue;
        bool found = false;
        for (const gen_entry_plan& row : compiled_entry_plan)
            if (row.pc24 == slot.pc24 && (row.variants >> slot.variant & 1) != 0) found = true;
        // A single body whose address or variant bit the plan lacks makes the whole check false.
        if (!found) return false;
    }
    return true;
}
static_assert(gen_body_slots_planned(), "a body for an address or variant the plan does not list");

constexpr gen_table_rows gen_table_build() {
    // `t{}` value-initializes every row, so each bodies entry with no matching slot stays nullptr.
    gen_table_rows t{};
    for (uint32_t i = 0; i < gen_entry_rows; i++) {
        // The address is copied even when no body matches, so rows without compiled bodies still
        // appear in the table in plan order.
        t.rows[i].pc24 = compiled_entry_plan[i].pc24;
        // Every slot is scanned for each row; if two slots name the same address and variant, the
        // one listed later overwrites the earlier.
        for (const gen_body_slot& slot : gen_body_slots) {
            // The mask test repeats the planned check, so a body only lands in a column its plan
            // row enables.
            if (slot.pc24 == compiled_entry_plan[i].pc24 && (compiled_entry_plan[i].variants >> slot.variant & 1) != 0)
                t.rows[i].bodies[slot.variant] = slot.body;
        }
    }
    return t;
}

}  // namespace

// constexpr makes gen_table_build run during compilation, so no code runs at start-up to fill the
// rows.
constexpr gen_table_rows gen_table = gen_table_build();

// A reference bound to the array inside gen_table, so no copy is made; its extent is
// gen_entry_rows by type.
const compiled_entry (&compiled_entry_table)[gen_entry_rows] = gen_table.rows;
// The same constant as the array extent, so the count and the rows cannot disagree.
const uint32_t compiled_entry_count = gen_entry_rows;

// One row whose address $FFFFFFFF lies above every 24-bit address; ram_guard_count includes that
// row.
const ram_guard_record ram_guard_table[1] = {{0xFFFFFFFF, 0, 0}};
const uint32_t ram_guard_count = 1;
