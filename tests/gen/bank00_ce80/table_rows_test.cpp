// The compiled-entry table in full: every slot the plan lists holds its
// body, so no planned slot falls to the interpreter.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "src/gen/compiled_entry_table.h"

namespace {

TEST(compiled_entry_rows, every_planned_slot_holds_its_body) {
    std::string missing;
    uint32_t filled = 0;
    for (uint32_t i = 0; i < gen_entry_rows; i++) {
        const gen_entry_plan& plan = compiled_entry_plan[i];
        const compiled_entry& row = compiled_entry_table[i];
        ASSERT_EQ(row.pc24, plan.pc24);
        for (int v = 0; v < 4; v++) {
            const bool planned = (plan.variants >> v & 1) != 0;
            if (!planned) {
                EXPECT_EQ(row.bodies[v], nullptr) << std::hex << plan.pc24 << " variant " << v;
                continue;
            }
            if (row.bodies[v] != nullptr) {
                filled++;
            } else {
                char line[32];
                std::snprintf(line, sizeof line, "%06X/%d ", plan.pc24, v);
                missing += line;
            }
        }
    }
    EXPECT_EQ(missing, "");
    EXPECT_GE(filled, 193u);
}

}  // namespace
