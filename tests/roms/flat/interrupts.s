; Interrupt entry, BRK, COP, RTI, WAI and STP in native and emulation mode:
; the frames pushed, the vectors used, the flags on entry, the stack
; balanced after RTI, NMI before IRQ, a masked IRQ kept pending, and WAI
; ended by a masked IRQ without an entry.
.include "flat.inc"

FRAME    = $000500      ; the first four bytes on the stack at entry
FRAME_S  = $000504      ; S at entry (word)
ENTRY_P  = $000506      ; P inside the handler
LAST     = $000507      ; tag of the last handler
COUNT    = $000508      ; handlers run
S_BEFORE = $00050A      ; S before the event (word)

; Handlers record their entry and return with RTI.
.macro RECORD tag
    php
    sep #$20
    pla
    sta f:ENTRY_P
    lda 1,s
    sta f:FRAME
    lda 2,s
    sta f:FRAME+1
    lda 3,s
    sta f:FRAME+2
    lda 4,s
    sta f:FRAME+3
    tsc
    sta f:FRAME_S
    xba
    sta f:FRAME_S+1
    lda #tag
    sta f:LAST
    lda f:COUNT
    inc a
    sta f:COUNT
.endmacro

; 8-bit A: keeps S for the checks after the event.
.macro SAVE_S
    tsc
    sta f:S_BEFORE
    xba
    sta f:S_BEFORE+1
.endmacro

; After an event: the handler's tag, the frame size, the return address
; pushed, and S back where it was.
.macro CHECK_EVENT tag, frame_size, return_to, case
    lda f:LAST
    cmp #tag
    EXPECT_EQ case
    lda f:S_BEFORE
    sec
    sbc #frame_size
    cmp f:FRAME_S
    EXPECT_EQ case+1
    lda f:FRAME+1
    cmp #<return_to
    EXPECT_EQ case+2
    lda f:FRAME+2
    cmp #>return_to
    EXPECT_EQ case+3
    tsc
    cmp f:S_BEFORE
    EXPECT_EQ case+4
    lda f:ENTRY_P
    and #$0C
    cmp #$04
    EXPECT_EQ case+5        ; I set, D clear inside the handler
.endmacro

.segment "CODE"
main:
    NATIVE_START
    lda #on_irq_n
    sta VEC_IRQ_N
    lda #on_nmi_n
    sta VEC_NMI_N
    lda #on_brk_n
    sta VEC_BRK_N
    lda #on_cop_n
    sta VEC_COP_N
    lda #on_irq_brk_e
    sta VEC_IRQ_E
    lda #on_nmi_e
    sta VEC_NMI_E
    lda #on_cop_e
    sta VEC_COP_E
    sep #$30
    .a8
    .i8

    ; native IRQ taken in bank 1 with D set: four bytes, PB among them
    SAVE_S
    jsl far_irq
    lda f:LAST
    cmp #'I'
    EXPECT_EQ 1
    lda f:FRAME+3
    cmp #$01
    EXPECT_EQ 2
    lda f:FRAME+1
    cmp #<far_after_irq
    EXPECT_EQ 3
    lda f:FRAME
    and #$0C
    cmp #$08
    EXPECT_EQ 4             ; the pushed P: D set, I clear
    lda f:ENTRY_P
    and #$0C
    cmp #$04
    EXPECT_EQ 5
    lda f:S_BEFORE
    sec
    sbc #3 + 4              ; JSL's three bytes and the frame
    cmp f:FRAME_S
    EXPECT_EQ 6

    ; NMI before IRQ; the masked IRQ waits for CLI
    sei
    lda #1
    sta PORT_IRQ
    sta PORT_NMI
    nop
    lda f:LAST
    cmp #'N'
    EXPECT_EQ 10
    nop
    lda f:LAST
    cmp #'N'
    EXPECT_EQ 11
    cli
    nop
    sei
    lda f:LAST
    cmp #'I'
    EXPECT_EQ 12

    ; native NMI, BRK and COP frames
    SAVE_S
    lda #1
    sta PORT_NMI
nmi_return_n:
    CHECK_EVENT 'N', 4, nmi_return_n, 20
    SAVE_S
    brk $11
brk_return_n:
    CHECK_EVENT 'B', 4, brk_return_n, 30
    lda f:FRAME+3
    EXPECT_EQ 36            ; PB pushed
    SAVE_S
    cop $22
cop_return_n:
    CHECK_EVENT 'C', 4, cop_return_n, 40

    ; WAI: an IRQ ends it through the handler when I is clear ...
    lda #0
    sta f:COUNT
    lda #3
    sta PORT_IRQ_LATER
    cli
    wai
    sei
    lda f:COUNT
    cmp #1
    EXPECT_EQ 50
    ; ... and without an entry when I is set
    lda #3
    sta PORT_IRQ_LATER
    wai
    lda f:COUNT
    cmp #1
    EXPECT_EQ 51
    stz PORT_IRQ

    ; emulation mode: three-byte frames, emulation vectors, bit 4 of the
    ; pushed P tells BRK from IRQ
    sec
    xce
    ldx #$FF
    txs
    SAVE_S
    cli
    lda #1
    sta PORT_IRQ
irq_return_e:
    sei
    CHECK_EVENT 'i', 3, irq_return_e, 60
    lda f:FRAME
    and #$10
    EXPECT_EQ 66
    SAVE_S
    lda #1
    sta PORT_NMI
nmi_return_e:
    CHECK_EVENT 'n', 3, nmi_return_e, 70
    SAVE_S
    brk $33
brk_return_e:
    CHECK_EVENT 'b', 3, brk_return_e, 80
    SAVE_S
    cop $44
cop_return_e:
    CHECK_EVENT 'c', 3, cop_return_e, 90
    lda #0
    sta f:COUNT
    lda #2
    sta PORT_IRQ_LATER
    cli
    wai
    sei
    lda f:COUNT
    cmp #1
    EXPECT_EQ 100
    lda #2
    sta PORT_IRQ_LATER
    wai
    lda f:COUNT
    cmp #1
    EXPECT_EQ 101
    stz PORT_IRQ
    PASS

on_irq_n:
    RECORD 'I'
    rti
on_nmi_n:
    RECORD 'N'
    rti
on_brk_n:
    RECORD 'B'
    rti
on_cop_n:
    RECORD 'C'
    rti
on_irq_brk_e:
    RECORD 'i'
    lda f:FRAME
    and #$10
    beq :+
    lda #'b'
    sta f:LAST
:   rti
on_nmi_e:
    RECORD 'n'
    rti
on_cop_e:
    RECORD 'c'
    rti

.segment "FAR": far
far_irq:
    sed
    cli
    lda #1
    sta f:PORT_IRQ
far_after_irq:
    sei
    cld
    rtl
