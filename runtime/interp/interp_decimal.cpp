// Decimal-mode addition and subtraction, one digit at a time as the 65816
// does it, invalid digits included.
#include "runtime/interp/interp_internal.h"

// SBC passes the complemented operand: each digit then adds, and a digit that
// did not carry is corrected by -6 instead of +6 for a digit above 9.
void interp_adc_decimal(interp_cpu* c, uint16_t operand, bool wide, bool subtract) {
    const int digits = wide ? 4 : 2;
    const uint32_t top = wide ? 0x8000 : 0x80;
    const uint32_t a = wide ? c->a : (c->a & 0xFF);
    const uint32_t b = wide ? operand : (operand & 0xFF);
    uint32_t result = 0;
    int carry = c->flag_c;
    for (int d = 0; d < digits; d++) {
        int shift = 4 * d;
        int sum = int((a >> shift) & 0xF) + int((b >> shift) & 0xF) + carry;
        if (d == digits - 1) {
            // Overflow looks at the sum before the top digit is corrected.
            uint32_t raw = result | uint32_t(sum) << shift;
            c->flag_v = (~(a ^ b) & (a ^ raw) & top) != 0;
        }
        if (subtract) {
            if (sum <= 0xF) sum -= 6;
        } else if (sum > 9) {
            sum += 6;
        }
        carry = sum > 0xF;
        result |= uint32_t(sum & 0xF) << shift;
    }
    c->flag_c = uint8_t(carry);
    if (wide) {
        c->a = uint16_t(result);
        interp_set_zn16(c, c->a);
    } else {
        c->a = uint16_t((c->a & 0xFF00) | result);
        interp_set_zn8(c, uint8_t(result));
    }
}
