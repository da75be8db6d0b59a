; Decimal ADC and SBC against tables worked out digit by digit from the
; published 65816 rules, invalid BCD digits included: 8-bit in native and
; emulation mode, 16-bit in native mode. Entries: A, operand, carry in,
; result, expected N V Z C (mask $C3).
.include "flat.inc"

; 8-bit A and X.
.macro DECIMAL8 table, table_end, op, case
    .local loop
    ldx #0
loop:
    stx DETAIL
    lda table+2,x
    lsr a
    lda table,x
    op table+1,x
    php
    cmp table+3,x
    EXPECT_EQ case
    pla
    and #$C3
    cmp table+4,x
    EXPECT_EQ case+1
    inx
    inx
    inx
    inx
    inx
    cpx #<(table_end - table)
    bne loop
.endmacro

; 16-bit A, 8-bit X.
.macro DECIMAL16 table, table_end, op, case
    .local loop
    ldx #0
loop:
    stx DETAIL
    lda table+4,x
    lsr a
    lda table,x
    op table+2,x
    php
    cmp table+6,x
    EXPECT_EQ case
    A8
    pla
    and #$C3
    cmp table+8,x
    EXPECT_EQ case+1
    A16
    .repeat 10
    inx
    .endrepeat
    cpx #<(table_end - table)
    bne loop
.endmacro

.segment "CODE"
main:
    .a8
    .i8
    clc
    xce
    sep #$30
    sed
    DECIMAL8 adc8_table, adc8_table_end, adc, 100
    DECIMAL8 sbc8_table, sbc8_table_end, sbc, 200
    A16
    DECIMAL16 adc16_table, adc16_table_end, adc, 300
    DECIMAL16 sbc16_table, sbc16_table_end, sbc, 400
    A8
    sec
    xce
    DECIMAL8 adc8_table, adc8_table_end, adc, 500
    DECIMAL8 sbc8_table, sbc8_table_end, sbc, 600
    cld
    ; binary mode again: $09 + $01 is $0A
    clc
    lda #$09
    adc #$01
    cmp #$0A
    EXPECT_EQ 700
    PASS

.segment "RODATA"
adc8_table:
    .byte $00, $00, 0, $00, $02
    .byte $09, $01, 0, $10, $00
    .byte $99, $01, 0, $00, $03
    .byte $50, $50, 0, $00, $43
    .byte $79, $01, 0, $80, $C0
    .byte $45, $45, 1, $91, $C0
    .byte $58, $46, 1, $05, $41
    .byte $12, $34, 0, $46, $00
    .byte $0A, $00, 0, $10, $00
    .byte $0F, $0F, 1, $15, $00
    .byte $FF, $FF, 1, $55, $01
    .byte $9A, $01, 0, $01, $01
    .byte $A0, $50, 0, $50, $01
    .byte $1F, $01, 0, $26, $00
    .byte $7F, $01, 0, $86, $C0
    .byte $FA, $06, 0, $66, $01
    .byte $80, $80, 0, $60, $41
    .byte $3C, $C3, 1, $66, $01
    .byte $D3, $C9, 1, $03, $01
    .byte $52, $4F, 0, $07, $41
    .byte $93, $23, 0, $16, $01
    .byte $74, $8F, 0, $69, $01
    .byte $5A, $D0, 1, $91, $81
    .byte $77, $8E, 0, $6B, $01
    .byte $69, $A7, 0, $76, $01
    .byte $5E, $A9, 0, $6D, $01
    .byte $D9, $53, 1, $93, $81
    .byte $58, $3C, 1, $9B, $C0
    .byte $3D, $FD, 0, $90, $81
    .byte $94, $12, 0, $06, $01
    .byte $99, $BC, 0, $BB, $C1
    .byte $90, $75, 1, $66, $01
adc8_table_end:
sbc8_table:
    .byte $00, $00, 1, $00, $03
    .byte $10, $01, 1, $09, $01
    .byte $00, $01, 1, $99, $80
    .byte $50, $25, 0, $24, $01
    .byte $80, $01, 1, $79, $41
    .byte $21, $34, 1, $87, $80
    .byte $99, $99, 0, $99, $80
    .byte $46, $12, 1, $34, $01
    .byte $0A, $00, 1, $0A, $01
    .byte $1F, $0F, 0, $09, $01
    .byte $FF, $FF, 1, $00, $03
    .byte $0B, $0C, 1, $99, $80
    .byte $A0, $50, 1, $50, $41
    .byte $00, $FF, 0, $AA, $80
    .byte $7A, $1B, 1, $59, $01
    .byte $3C, $C3, 0, $18, $00
    .byte $80, $7F, 1, $0B, $41
    .byte $CD, $AB, 1, $22, $01
    .byte $D6, $07, 0, $C8, $81
    .byte $2C, $07, 0, $24, $01
    .byte $97, $F2, 1, $45, $00
    .byte $63, $FF, 0, $0D, $00
    .byte $C8, $E9, 1, $79, $00
    .byte $17, $EA, 1, $C7, $80
    .byte $C9, $AC, 0, $16, $01
    .byte $0B, $E3, 0, $C7, $80
    .byte $9C, $DC, 1, $60, $00
    .byte $6B, $C5, 1, $46, $40
    .byte $64, $B6, 0, $47, $40
    .byte $55, $BC, 0, $32, $40
    .byte $06, $5B, 1, $45, $00
    .byte $49, $F5, 0, $F3, $80
sbc8_table_end:
adc16_table:
    .word $1234, $5678, 0, $6912, $00
    .word $9999, $0001, 0, $0000, $03
    .word $4999, $0001, 1, $5001, $00
    .word $0FFF, $0001, 0, $1666, $00
    .word $ABCD, $1234, 1, $2468, $01
    .word $FFFF, $FFFF, 1, $5555, $01
    .word $7999, $0001, 0, $8000, $C0
    .word $0000, $0000, 0, $0000, $02
    .word $F8B2, $2DD6, 1, $8CE9, $81
    .word $55BA, $1150, 1, $6771, $00
    .word $CC2C, $B17E, 1, $E401, $81
    .word $30A8, $CA62, 0, $6170, $01
    .word $7E8C, $C08F, 1, $A572, $81
    .word $52DE, $7145, 0, $2489, $41
    .word $BAFA, $3A4F, 1, $5BA0, $01
    .word $FC76, $E11D, 0, $4399, $01
adc16_table_end:
sbc16_table:
    .word $5678, $1234, 1, $4444, $01
    .word $0000, $0001, 1, $9999, $80
    .word $1000, $0001, 1, $0999, $01
    .word $8000, $0001, 1, $7999, $41
    .word $ABCD, $1234, 0, $9998, $81
    .word $FFFF, $FFFF, 1, $0000, $03
    .word $0A0A, $0B0B, 1, $9899, $80
    .word $1234, $1234, 1, $0000, $03
    .word $956C, $F66A, 1, $3902, $00
    .word $EB0F, $9175, 0, $5939, $01
    .word $233C, $1302, 0, $1039, $01
    .word $F530, $E42A, 1, $1100, $01
    .word $3CF9, $399A, 0, $0358, $01
    .word $92E5, $5015, 0, $42C9, $41
    .word $493B, $D7A2, 0, $1138, $00
    .word $2BEC, $BE71, 1, $077B, $00
sbc16_table_end:
