// SA-1 arithmetic unit: multiply, divide and the 40-bit cumulative sum.
#include "coprocessors/sa1/sa1.h"

// The mode is chosen by mcnt_cumulative first, then mcnt_divide. For division, the remainder is
// made non-negative: ma=-7 and mb=2 give remainder 1 and quotient -4, so mr=0x1FFFC. A zero
// divisor gives mr=0.
void sa1_arith_run(sa1* c) {
    sa1_regs& r = c->regs;
    const int32_t ma = r.ma;
    if (r.mcnt_cumulative) {
        int64_t product = int64_t(ma) * int16_t(r.mb);
        uint64_t sum = r.mr + uint64_t(product);
        // A negative product is added as a wrapped 64-bit value, so overflow is set when the sum
        // leaves 40 bits in either direction.
        r.overflow = (sum >> 40) != 0;
        r.mr = sum & 0xFFFFFFFFFFull;
        r.mb = 0;
    } else if (r.mcnt_divide) {
        const int32_t mb = r.mb;
        if (mb == 0) {
            r.mr = 0;
        } else {
            int32_t remainder = ma % mb;
            if (remainder < 0) remainder += mb;
            int32_t quotient = (ma - remainder) / mb;
            r.mr = uint64_t(uint32_t(remainder) << 16 | (uint32_t(quotient) & 0xFFFF));
        }
        r.ma = 0;
        r.mb = 0;
    } else {
        r.mr = uint32_t(ma * int32_t(int16_t(r.mb)));
        r.mb = 0;
    }
}
