; Frame-driver cartridge, native mode, 8 KiB battery RAM: counts NMIs and
; V-IRQs, records the line each IRQ was taken on (latched through $2137), and
; copies the auto-joypad words. The main loop waits in WAI.
.p816
.smart

NMI_COUNT  = $0000      ; word
IRQ_COUNT  = $0002      ; word
IRQ_LINE   = $0004      ; word: V counter latched by the last IRQ
IRQ_WRONG  = $0006      ; word: IRQs taken on another line
PAD1       = $0008      ; word: JOY1 at the last NMI
PAD2       = $000A      ; word: JOY2 at the last NMI
MAIN_PASS  = $000C      ; word: WAI wake-ups of the main loop
SRAM_MARK  = $700000    ; first battery RAM byte

IRQ_AT_LINE = 100

.segment "CODE"
reset:
    sei
    clc
    xce
    rep #$38
    ldx #$1FFF
    txs
    lda #$0000
    tcd
    ldx #$000E
clear:
    stz $00,x
    dex
    dex
    bpl clear
    sep #$20
    lda #$A5
    sta SRAM_MARK
    lda #$FF
    sta $4201           ; counter latch enabled
    lda #<IRQ_AT_LINE
    sta $4209
    lda #>IRQ_AT_LINE
    sta $420A
    lda #$A1            ; NMI, V-IRQ, auto-joypad read
    sta $4200
    cli
main:
    wai
    rep #$20
    inc MAIN_PASS
    sep #$20
    bra main

nmi:
    rep #$30
    pha
    inc NMI_COUNT
    sep #$20
    lda $4210
wait_joypad:
    lda $4212
    and #$01
    bne wait_joypad
    rep #$20
    lda $4218
    sta PAD1
    lda $421A
    sta PAD2
    pla
    rti

irq:
    rep #$30
    pha
    sep #$20
    lda $4211
    lda $2137
    lda $213F
    lda $213D
    sta IRQ_LINE
    lda $213D
    and #$01
    sta IRQ_LINE+1
    rep #$20
    inc IRQ_COUNT
    lda IRQ_LINE
    cmp #IRQ_AT_LINE
    beq irq_done
    inc IRQ_WRONG
irq_done:
    pla
    rti

.segment "HEADER"
    .byte "MOSSEL FRAME LOROM   "   ; 21 bytes
    .byte $20                       ; LoROM
    .byte $02                       ; ROM, RAM, battery
    .byte $05                       ; 32 KiB
    .byte $03                       ; 8 KiB RAM
    .byte $01, $33, $00
    .word $0000, $FFFF

.segment "VECTORS"
    .word 0, 0
    .word irq, irq, 0, nmi, 0, irq
    .word 0, 0
    .word irq, 0, 0, nmi, reset, irq
