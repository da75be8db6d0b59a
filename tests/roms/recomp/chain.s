; Routines for the recompiled-code runtime tests: call chains, returns that
; unwind one and two levels, a long call with a tail jump, recursion deeper
; than the call-stack record, and a routine that only the interpreter runs.
; Every routine runs with 8-bit A and index registers in native mode.
.include "snes_header.inc"
.p816
.smart

.segment "CODE"
reset:
    sei
    clc
    xce
    rep #$10
    ldx #$01FF
    txs
    sep #$30
    jsr main
    jsr longcall
    ldx #$05
    jsr rec
    jsr plain
done:
    bra done
nmi_irq:
    rti

; $00:8100: continues after each call once the callee unwound back to it.
.segment "MAIN"
main:
    jsr sub_a           ; $8100
    lda #$01            ; $8103
    sta $20             ; $8105
    jsr sub_b           ; $8107
    lda #$02            ; $810A
    sta $24             ; $810C
    rts                 ; $810E

; $00:8200: its callee drops sub_a's own return address.
.segment "SUB_A"
sub_a:
    inc $21             ; $8200
    jsr drop1           ; $8202
    lda #$99            ; $8205 never runs
    sta $2F
    rts

.segment "SUB_B"
sub_b:
    jsr sub_c           ; $8300
    lda #$98            ; $8303 never runs
    sta $2E
    rts

.segment "SUB_C"
sub_c:
    jsr drop2           ; $8380
    lda #$97            ; $8383 never runs
    sta $2D
    rts

; $00:8400: discards its return address and returns to its caller's caller.
.segment "DROP1"
drop1:
    pla                 ; $8400
    pla                 ; $8401
    lda #$55            ; $8402
    sta $22             ; $8404
    rts                 ; $8406

; $00:8480: discards two return addresses.
.segment "DROP2"
drop2:
    pla                 ; $8480
    pla
    pla
    pla
    lda #$66            ; $8484
    sta $23             ; $8486
    rts                 ; $8488

; $00:8500: a long call into bank $01.
.segment "LONGCALL"
longcall:
    jsl far_sub         ; $8500
    lda #$03            ; $8504
    sta $25             ; $8506
    rts                 ; $8508

.segment "NEARLONG"
near_long:
    lda #$44            ; $8600
    sta $27             ; $8602
    rtl                 ; $8604

; $00:8700: X levels deep, counting them in $28.
.segment "REC"
rec:
    inc $28             ; $8700
    dex                 ; $8702
    beq rec_done        ; $8703
    jsr rec             ; $8705
rec_done:
    rts                 ; $8708

; $00:8800: listed without bodies; only the interpreter runs it.
.segment "PLAIN"
plain:
    lda #$12            ; $8800
    sta $2A             ; $8802
    rts                 ; $8804

; $01:8000: jumps on to its tail.
.segment "FAR"
far_sub:
    jmp far_tail        ; $01:8000

.segment "FARTAIL"
far_tail:
    inc $26             ; $01:8010
    jsl near_long       ; $01:8012
    rtl                 ; $01:8016

SNES_HEADER "MOSSEL RECOMP CHAIN", $20, $06
SNES_VECTORS reset, nmi_irq, nmi_irq
