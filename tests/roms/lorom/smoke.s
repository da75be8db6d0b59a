; Smallest LoROM test image: writes a marker to work RAM and stops.
.include "snes_header.inc"
.p816
.smart

.segment "CODE"
reset:
    sei
    clc
    xce                 ; native mode
    rep #$30
    lda #$1234
    sta $7E0010         ; the marker a test can look for
done:
    stp
nmi_irq:
    rti

SNES_HEADER "MOSSEL SMOKE LOROM", $20, $05
SNES_VECTORS reset, nmi_irq, nmi_irq
