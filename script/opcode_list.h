// The opcodes of the menu script, one row each; this is the only list of
// them. Each row gives the opcode's number, its mnemonic, the handler that
// runs it, the kinds of its operands in their order, and what it does.
// script/opcodes.h makes the enum, the names, the operand layouts and the
// table of instruction lengths of it, Machine::operand<OPCODE, N>() each
// operand's place, script/handlers.h the handlers' declarations,
// script/dispatch.cpp the dispatch table. Numbers 7 and 18 are not assigned.
//
// In the effects, IMAGE[A] is the byte of user-area address A in the image
// buffer (offset A + 0x200) and PTR is the patch pointer. The machine moves
// the script position past an instruction before its handler runs, so a
// handler that does not jump goes on at the next instruction.
#pragma once

// clang-format off
#define QX_SCRIPT_OPCODES(X)                                                                                          \
  /* no  mnemonic   handler        operands                        effect */                                          \
  X( 0, SHOW,      op_show,      (screen_name),                   "show help screen NAME, then go on")                \
  X( 1, FINISH,    op_finish,    (),                              "check the settings, write back, end; on a misfit go to the main menu") \
  X( 2, SETPTR,    op_setptr,    (window_address),                "PTR := offset of ADDRESS")                         \
  X( 3, PRINT,     op_print,     (text),                          "print screen text TEXT")                           \
  X( 4, PUTSTR,    op_putstr,    (counted),                       "write STRING's bytes at PTR; PTR += its count")    \
  X( 5, GOSUB,     op_gosub,     (target),                        "push the next position; go to TARGET")             \
  X( 6, RETURN,    op_return,    (),                              "go to the position last pushed")                   \
  X( 8, CHOICE,    op_choice,    (key_table),                     "read a menu key; go to its entry's target")        \
  X( 9, GOTO,      op_goto,      (target),                        "go to TARGET")                                     \
  X(10, NATIVE,    op_native,    (native),                        "push the next position; run ROUTINE, which returns") \
  X(11, PUTBLK,    op_putblk,    (block),                         "write BLOCK's bytes at PTR; PTR += its length")    \
  X(12, PATCHLIST, op_patchlist, (patch_list),                    "write each STRING at its ADDRESS; PTR stays")      \
  X(13, PRINTTGT,  op_printtgt,  (address),                       "print the screen text at IMAGE[ADDRESS]")          \
  X(14, EDITBYTE,  op_editbyte,  (address, byte, byte),           "IMAGE[ADDRESS] := a number from MIN to MAX")       \
  X(15, EDITWORD,  op_editword,  (address, word, word),           "IMAGE[ADDRESS..+1] := a number from MIN to MAX")   \
  X(16, EDITCHAR,  op_editchar,  (address),                       "IMAGE[ADDRESS] := a typed character")              \
  X(17, TOGGLE,    op_toggle,    (address),                       "IMAGE[ADDRESS] := 0x00 or 0xFF, the other one, if confirmed") \
  X(19, LETTERS,   op_letters,   (letter_list),                   "read a menu key; a letter: PTR := offset of its ADDRESS, go to TARGET; else the key table") \
  X(20, INPUTSTR,  op_inputstr,  (address, byte, string_mode),    "IMAGE[ADDRESS..] := a typed line of at most MAX, stored in MODE") \
  X(21, PRINTCNT,  op_printcnt,  (address),                       "print the counted string at IMAGE[ADDRESS]")       \
  X(22, TOGGLEBIT, op_togglebit, (address, byte),                 "IMAGE[ADDRESS] ^= MASK, if confirmed")             \
  X(23, EDITSTR,   op_editstr,   (address, byte, string_mode),    "show the string at IMAGE[ADDRESS]; if asked, INPUTSTR")
// clang-format on
