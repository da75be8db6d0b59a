; Routines for the interpreter-bridge tests: call chains, a two-level unwind,
; a tail jump, an endless counting loop and small entry stubs. The main line
; runs them once per frame and waits for the NMI, so the same image can run
; interpreted only or with hand-written bodies for some routines.
.include "snes_header.inc"
.p816
.a8
.i8

.segment "CODE"
reset:                      ; $8000
    sei
    clc
    xce
    rep #$10
    .i16
    ldx #$01FF
    txs
    sep #$30
    .i8
    lda #$80
    sta $4200               ; NMI on
main:
    jsr chain_a
    jsr unw_a
    jsr tail_a
    inc $0150
    lda $0150
    and #$07
    bne main_wait
    jsr chain_b             ; every 8th frame the middle of the chain alone
main_wait:
    wai
    bra main
nmi:
    pha
    inc $0151
    pla
    rti

.segment "CHAIN"
chain_a:                    ; $8100
    jsr chain_b
    lda #$A1
    sta $0101
    rts
.segment "CHAIN2"
chain_b:                    ; $8200
    jsr chain_c
    lda #$B1
    sta $0102
    rts
.segment "CHAIN3"
chain_c:                    ; $8300
    lda #$C1
    sta $0103
    inc $0104
    rts

.segment "UNWIND"
unw_a:                      ; $8400
    jsr unw_b
    lda #$EE
    sta $0110
    rts
.segment "UNWIND2"
unw_b:                      ; $8480
    jsr unw_c
    lda #$EE
    sta $0111
    rts
.segment "UNWIND3"
unw_c:                      ; $8500: drops both return addresses, lands in unw_a's caller
    pla
    pla
    pla
    pla
    lda #$C3
    sta $0112
    inc $0114
    rts

.segment "TAIL"
tail_a:                     ; $8600
    lda #$51
    sta $0120
    jmp tail_b
.segment "TAIL2"
tail_b:                     ; $8680
    lda #$52
    sta $0121
    inc $0122
    rts

.segment "SPIN"
spin_body:                  ; $8700: counts for ever
    inc $0130
    bra spin_body

.segment "STUBS"
stub_chain:                 ; $8800
    jsr chain_a
    rts
stub_unw:                   ; $8804
    jsr unw_a
    lda #$99
    sta $0113
    rts
    .res 3, $EA
stub_tail:                  ; $8810
    jsr tail_a
    rts
stub_spin:                  ; $8814
    jsr spin_body
    rts
    .res 8, $EA
spin_here:                  ; $8820
    bra spin_here
    .res 2, $EA
stub_wai:                   ; $8824
    wai
    lda #$01
    sta $0140
    rts

SNES_HEADER "MOSSEL BRIDGE", $20, $05
SNES_VECTORS reset, nmi, nmi
