// A cartridge that frees itself when the test lets go of it.
#pragma once
#include <memory>

#include "runtime/cart/cart.h"

struct cart_deleter {
    void operator()(snes_cart* cart) const { cart_free(cart); }
};
using cart_ptr = std::unique_ptr<snes_cart, cart_deleter>;
