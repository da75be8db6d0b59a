; Smallest HiROM test image: writes a marker to work RAM and stops.
.include "snes_header.inc"
.p816
.smart

.segment "CODE"
reset:
    sei
    clc
    xce
    rep #$30
    lda #$5678
    sta $7E0010
done:
    stp
nmi_irq:
    rti

SNES_HEADER "MOSSEL SMOKE HIROM", $21, $06
SNES_VECTORS reset, nmi_irq, nmi_irq
