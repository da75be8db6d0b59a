; Frame-driver cartridge that stays in emulation mode: the interrupt frames
; are three bytes (PC, P) and RTI pulls three, so the main loop's stack
; pointer never drifts. Counts NMIs and V-IRQs through the emulation vectors
; (the native ones count as wrong), records the IRQ line, the pushed B bit
; and the auto-joypad words. The main loop spins, writing S each pass.
.p816
.smart
.a8
.i8

NMI_COUNT  = $0000      ; word
IRQ_COUNT  = $0002      ; word
IRQ_LINE   = $0004      ; word
IRQ_WRONG  = $0006      ; IRQs taken on another line
PAD1       = $0008      ; word
PAD2       = $000A      ; word
MAIN_S     = $000C      ; S low byte seen by the main loop
B_SET      = $000D      ; interrupt frames whose pushed P had B set
NATIVE_VEC = $000E      ; entries through a native vector

IRQ_AT_LINE = 200

.segment "CODE"
reset:
    sei
    ldx #$FF
    txs
    lda #$00
    ldx #$0F
clear:
    sta $00,x
    dex
    bpl clear
    lda #$FF
    sta $4201
    lda #<IRQ_AT_LINE
    sta $4209
    lda #>IRQ_AT_LINE
    sta $420A
    lda #$A1
    sta $4200
    cli
main:
    tsx
    stx MAIN_S
    bra main

; Pushed P lies above the saved A: S+1 = A, S+2 = P.
check_b:
    lda 4,s             ; caller's return address (2) + A (1) above it
    and #$10
    beq b_clear
    inc B_SET
b_clear:
    rts

nmi_emu:
    pha
    jsr check_b
    inc NMI_COUNT
    bne nmi_low
    inc NMI_COUNT+1
nmi_low:
    lda $4210
wait_joypad:
    lda $4212
    and #$01
    bne wait_joypad
    lda $4218
    sta PAD1
    lda $4219
    sta PAD1+1
    lda $421A
    sta PAD2
    lda $421B
    sta PAD2+1
    pla
    rti

irq_emu:
    pha
    jsr check_b
    lda $4211
    lda $2137
    lda $213F
    lda $213D
    sta IRQ_LINE
    lda $213D
    and #$01
    sta IRQ_LINE+1
    inc IRQ_COUNT
    bne irq_low
    inc IRQ_COUNT+1
irq_low:
    lda IRQ_LINE+1
    bne irq_wrong
    lda IRQ_LINE
    cmp #IRQ_AT_LINE
    beq irq_done
irq_wrong:
    inc IRQ_WRONG
irq_done:
    pla
    rti

native_vector:
    inc NATIVE_VEC
    rti

.segment "HEADER"
    .byte "MOSSEL FRAME HIROM   "
    .byte $21, $00, $06, $00, $01, $33, $00
    .word $0000, $FFFF

.segment "VECTORS"
    .word 0, 0
    .word native_vector, native_vector, 0, native_vector, 0, native_vector
    .word 0, 0
    .word irq_emu, 0, 0, nmi_emu, reset, irq_emu
