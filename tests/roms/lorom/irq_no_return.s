; An IRQ handler that never returns: on the V-IRQ of line 100 it turns the
; backdrop red, turns every interrupt off ($4200 = 0), sets the marker and
; waits for good. The main line waits for the marker and would then turn the
; backdrop green; on the console it never runs again and the handler's
; interrupt frame stays on the stack.
.include "snes_header.inc"
.include "native_start.inc"
.include "backdrop.inc"
.p816
.smart

MARKER     = $0000      ; byte: $A5 once the handler ran
GREEN_RUNS = $0001      ; byte: runs of the main line after the marker
BLUE       = $7C00
GREEN      = $03E0
RED        = $001F

.segment "CODE"
reset:
    NATIVE_START
    sep #$20
    stz MARKER
    stz GREEN_RUNS
    stz $212C           ; no layers: the backdrop shows
    BACKDROP BLUE
    lda #$0F
    sta $2100           ; display on, full brightness
    lda #100
    sta $4209
    stz $420A
    lda #$20            ; V-IRQ only
    sta $4200
    cli
wait:
    lda MARKER
    beq wait
    inc GREEN_RUNS
    BACKDROP GREEN
done:
    bra done

irq:
    sep #$20
    lda $4211
    BACKDROP RED
    stz $4200
    lda #$A5
    sta MARKER
halt:
    bra halt

nmi:
    rti

SNES_HEADER "MOSSEL IRQ NO RETURN", $20, $05
SNES_VECTORS reset, nmi, irq
