// The bridge's page map: the bus's plain pages, less the reads the poll
// detector has to see, so that interpreted code reads ROM and work RAM and
// writes work RAM without the bridge's callbacks.
#include "runtime/bus/bus.h"
#include "runtime/bus/bus_pages.h"
#include "runtime/cart/cart.h"
#include "runtime/hooks/write_log_hooks.h"
#include "runtime/bridge/interp_bridge.h"
#include "runtime/bridge/interp_bridge_internal.h"
#include "runtime/system/snes_system.h"

namespace {

bus_pages pages;
bool built = false;

// Reads of a poll address count for the idle detector (poll_address): the
// low work RAM of the system banks, and on S-DD1 carts everything outside
// them.
void drop_poll_reads(interp_page_map* map) {
    const bool sdd1 = snes_sys != nullptr && snes_sys->cart != nullptr && snes_sys->cart->type == cart_type_sdd1;
    for (uint32_t page = 0; page < interp_page_count; page++) {
        const uint8_t bank = uint8_t(page >> (16 - interp_page_bits));
        const uint16_t first = uint16_t(page << interp_page_bits);
        if (bridge_system_bank(bank) ? first < 0x2000 : sdd1) map->read[page] = nullptr;
    }
    static_assert(0x2000 % (1u << interp_page_bits) == 0);
}

// Write hooks that must see every store.
bool writes_watched() { return bus_trace_hook != nullptr || cpu_bus_write_log_hook != nullptr; }

}  // namespace

void bridge_pages_check(snes_cpu_context* ctx) {
    if (!built) {
        bus_pages_build(&pages, ctx);
        built = true;
        drop_poll_reads(&pages.map);
    } else if (bus_pages_refresh(&pages, ctx)) {
        drop_poll_reads(&pages.map);
    }
}

const interp_page_map* bridge_pages_for_step(snes_cpu_context* ctx) {
    if (!built || writes_watched()) return &interp_no_pages;
    if (pages.source.fast_rom != memsel_fast_rom && bus_pages_refresh(&pages, ctx)) drop_poll_reads(&pages.map);
    return &pages.map;
}
