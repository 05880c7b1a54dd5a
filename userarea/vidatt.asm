; VIDATT - the video attribute subroutine of the IBM PC console (user-area
; field VIDATT, 0x026F, 139 bytes: these 125 bytes of code, then zeros).
;
; The word processor calls it (near CALL, any DS) with a byte of kind flags
; in AL and takes the screen attribute for that kind of text back in AL. All
; other registers are kept. The colour table VCOLOR (0x02FA) holds nine pairs
; of an AND mask and an OR mask; the OR byte of pair 0 is the normal
; attribute.
;
;   - No flag set: the normal attribute.
;   - Otherwise: the normal attribute, and for flag bits 0 to 7 that are set,
;     in that order, AND with pair 1..8's AND mask and OR with its OR mask.
;   - Flag bit 2 (reverse video, pair 3) then swaps foreground and background,
;     keeps bits 3 and 7 and flips bit 3. On a monochrome display (BIOS video
;     mode 7) an attribute with none of the bits 0x76 set is not swapped: it
;     takes the normal attribute's foreground as its background instead, and
;     then has bit 3 flipped.
;   - The display kind is asked of the BIOS (INT 10h, function 0Fh) on the
;     first call with a flag set and kept in KIND, the byte right after the
;     code: 0 not yet known, 1 colour, 2 monochrome. The byte is 0 in the
;     program file, so every run asks once.
;
; The routine is hand-assembled. The columns are the address, the bytes and
; the source (NASM syntax, 16-bit). The bytes are also in layout.qxu as the
; default of VIDATT, and a test checks that the two agree.
;
;       VCOLOR  equ 02FAh       ; colour table: pairs of AND and OR masks
;       NORMAL  equ VCOLOR+1    ; OR byte of pair 0: the normal attribute
;       KIND    equ 02ECh       ; display kind, the byte after the code
;
;                               org 026Fh
026F  1E                vidatt: push ds
0270  0E                        push cs                 ; the user area lies in
0271  1F                        pop  ds                 ; our own segment
0272  53                        push bx
0273  51                        push cx
0274  52                        push dx
0275  56                        push si
0276  88 E6                     mov  dh, ah             ; the caller's AH, given back
0278  8A 26 FB 02               mov  ah, [NORMAL]       ; AH: the attribute being built
027C  84 C0                     test al, al
027E  74 62                     jz   done               ; no flag: the normal attribute
0280  88 C1                     mov  cl, al             ; CL: the kind flags
;                       ; the display kind, asked once
0282  80 3E EC 02 00            cmp  byte [KIND], 0
0287  75 14                     jnz  known
0289  50                        push ax
028A  B4 0F                     mov  ah, 0Fh            ; BIOS: get the video mode
028C  CD 10                     int  10h                ; AL mode (AH, BH changed)
028E  24 7F                     and  al, 7Fh            ; some BIOSes return bit 7 of set-mode
0290  B3 01                     mov  bl, 1              ; colour
0292  3C 07                     cmp  al, 7
0294  75 02                     jne  store
0296  B3 02                     mov  bl, 2              ; monochrome
0298  88 1E EC 02       store:  mov  [KIND], bl
029C  58                        pop  ax
;                       ; pairs 1 to 8 for flag bits 0 to 7
029D  BE FC 02          known:  mov  si, VCOLOR+2       ; pair 1
02A0  88 CB                     mov  bl, cl
02A2  D0 EB             next:   shr  bl, 1              ; the next flag into CF
02A4  73 05                     jnc  skip
02A6  22 24                     and  ah, [si]           ; AND mask
02A8  0A 64 01                  or   ah, [si+1]         ; OR mask
02AB  46                skip:   inc  si
02AC  46                        inc  si
02AD  84 DB                     test bl, bl
02AF  75 F1                     jnz  next               ; until no flag is left
;                       ; reverse video
02B1  F6 C1 04                  test cl, 04h
02B4  74 2C                     jz   done
02B6  80 3E EC 02 02            cmp  byte [KIND], 2
02BB  75 15                     jne  swap
02BD  F6 C4 76                  test ah, 76h            ; monochrome: black or underline?
02C0  75 10                     jnz  swap
02C2  A0 FB 02                  mov  al, [NORMAL]
02C5  24 07                     and  al, 07h            ; the normal foreground
02C7  B1 04                     mov  cl, 4
02C9  D2 E0                     shl  al, cl             ; as a background
02CB  80 E4 8F                  and  ah, 8Fh
02CE  08 C4                     or   ah, al
02D0  EB 0D                     jmp  short flip
02D2  88 E0             swap:   mov  al, ah
02D4  B1 04                     mov  cl, 4
02D6  D2 C0                     rol  al, cl             ; the nibbles swapped
02D8  24 77                     and  al, 77h            ; the two colours, exchanged
02DA  80 E4 88                  and  ah, 88h            ; bits 3 and 7 stay
02DD  08 C4                     or   ah, al
02DF  80 F4 08          flip:   xor  ah, 08h            ; bit 3 flipped
;                       ; the attribute in AL, the caller's AH back
02E2  88 E0             done:   mov  al, ah
02E4  88 F4                     mov  ah, dh
02E6  5E                        pop  si
02E7  5A                        pop  dx
02E8  59                        pop  cx
02E9  5B                        pop  bx
02EA  1F                        pop  ds
02EB  C3                        ret
;
; 02EC  KIND (1 byte, 0), then zeros to the end of the field at 0x02F9.
