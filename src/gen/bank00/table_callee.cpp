#include "src/gen/bank00/table_callee.h"

// The table in force (the bound program table, or a test's override): while
// bodies are off there is none, and every call goes to the interpreter.
compiled_body_fn table_callee(uint32_t pc24, uint32_t variant) {
    const compiled_entry* row = compiled_entry_find(pc24);
    return row != nullptr && variant <= 3 ? row->bodies[variant] : nullptr;
}
