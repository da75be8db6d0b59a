// asm_listing::line's last argument where the immediate is 16 bits wide.
#pragma once

constexpr bool w = true;
