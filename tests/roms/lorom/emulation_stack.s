; Emulation-mode stack, run from reset without leaving emulation mode. The
; 65816's own stack instructions use all 16 bits of S while they run and put
; S back into page 1 afterwards; the 6502's wrap within page 1. Results go to
; work RAM from $0010 (layout below); $0030 = $A5 marks the end.
.include "snes_header.inc"
.p816
.smart

JSL_S       = $0010     ; S (low byte) seen by the subroutine after JSL at S = $0100
JSL_0100    = $0011     ; bytes at $0100, $00FF, $00FE after that JSL
JSL_00FF    = $0012
JSL_00FE    = $0013
PLB_VALUE   = $0014     ; data bank after PLB at S = $01FF
PLB_S       = $0015     ; S (low byte) after that PLB
PEA_00FF    = $0016     ; byte at $00FF after PEA $1234 at S = $0100
PEA_S       = $0017     ; S (low byte) after that PEA
PHA_0100    = $0018     ; byte at $0100 after PHA at S = $0100 (6502: page wrap)
PHA_S       = $0019     ; S (low byte) after that PHA
DONE        = $0030

.segment "CODE"
reset:
    sei
    lda #$00
    ldx #$3F
clear:
    sta $00,x
    sta $0100,x
    sta $01C0,x
    sta $0200,x
    dex
    bpl clear
    sta $00FF
    sta $00FE
    sta $00FD

    ; JSL at S = $0100: writes $0100 (bank), $00FF, $00FE (return address)
    ldx #$00
    txs
    jsl subroutine
    ; the subroutine does not return through RTL: its return address lies
    ; below page 1, where RTL would not look
back:
    ; PLB at S = $01FF reads $0200
    lda #$5A
    sta $0200
    lda #$A5
    sta $0100
    ldx #$FF
    txs
    plb
    phb
    pla
    sta PLB_VALUE
    tsx
    stx PLB_S
    ldx #$FF
    txs
    phk
    plb                 ; data bank 0 again

    ; PEA at S = $0100 writes $0100 and $00FF
    ldx #$00
    txs
    pea $1234
    lda $00FF
    sta PEA_00FF
    tsx
    stx PEA_S

    ; PHA at S = $0100 wraps within page 1
    ldx #$00
    txs
    lda #$77
    sta $01FF
    lda #$66
    pha
    tsx
    stx PHA_S
    lda $0100
    sta PHA_0100

    ldx #$FF
    txs
    lda #$A5
    sta DONE
done:
    bra done

subroutine:
    tsx
    stx JSL_S
    lda $0100
    sta JSL_0100
    lda $00FF
    sta JSL_00FF
    lda $00FE
    sta JSL_00FE
    jml back

nmi_irq:
    rti

SNES_HEADER "MOSSEL EMU STACK", $20, $05
SNES_VECTORS reset, nmi_irq, nmi_irq
