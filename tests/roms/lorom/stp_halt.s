; STP halts the main CPU until a reset. The reset code turns the display on
; with a blue backdrop, enables NMI and a V-IRQ on line 100 with interrupts
; unmasked, writes the marker and stops. Whatever runs after that (the code
; after STP, the NMI or the IRQ handler) changes the marker, counts itself
; and turns the backdrop white.
.include "snes_header.inc"
.include "native_start.inc"
.include "backdrop.inc"
.p816
.smart

MARKER     = $0000      ; byte: $A5 from the reset code, anything else later
AFTER_STP  = $0001      ; byte: runs of any code after STP
BLUE       = $7C00
WHITE      = $7FFF

.segment "CODE"
reset:
    NATIVE_START
    sep #$20
    stz $212C           ; no layers: the backdrop shows
    BACKDROP BLUE
    lda #$0F
    sta $2100           ; display on, full brightness
    lda #100
    sta $4209
    stz $420A
    lda #$A0            ; NMI and V-IRQ
    sta $4200
    cli
    lda #$A5
    sta MARKER
    stp
    jsr change          ; never reached while STP halts
forever:
    wai
    bra forever

nmi:
irq:
    jsr change
    rti

change:
    sep #$20
    lda $4211
    lda #$5A
    sta MARKER
    inc AFTER_STP
    BACKDROP WHITE
    rts

SNES_HEADER "MOSSEL STP HALT", $20, $05
SNES_VECTORS reset, nmi, irq
