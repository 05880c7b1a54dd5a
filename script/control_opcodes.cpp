// The control opcodes: jumps, calls, key menus, native calls and printing.
#include "script/handlers.h"
#include "script/key_tables.h"
#include "script/opcodes.h"

namespace qx::script {

void op_gosub(Machine& m) { m.call(m.operand<Opcode::GOSUB, 0>()); }

void op_return(Machine& m) { m.return_from_call(); }

void op_goto(Machine& m) { m.jump(m.operand<Opcode::GOTO, 0>()); }

void op_native(Machine& m) {
    // Called like a subroutine; the routine ends as RETURN does.
    m.push_return();
    m.run_native(m.operand<Opcode::NATIVE, 0>());
    m.return_from_call();
}

// The settings are checked and written back, and the run ends; when they do
// not fit, the run goes on at the main menu.
void op_finish(Machine& m) {
    m.exits().finish();
    m.reset_to_main_menu();
}

void op_choice(Machine& m) {
    const std::uint8_t key = m.console().read_menu_key();
    m.jump(key_table_target(m, m.operand<Opcode::CHOICE, 0>(), key));
}

void op_letters(Machine& m) {
    const std::uint32_t list = m.operand<Opcode::LETTERS, 0>();
    const std::uint8_t last = m.byte_at(list);
    const std::uint16_t target = m.word_at(list + kLetterListTarget);
    const std::uint32_t letters = letter_count(last);
    const std::uint32_t addresses = list + kLetterListAddresses;
    const std::uint8_t key = m.console().read_menu_key();
    if (key >= 'A' && key < 'A' + letters) {
        const userarea::UserAddress address{m.word_at(addresses + 2u * (key - 'A'))};
        if (!in_write_window(address.value)) m.cancel();
        m.patch_pointer() = userarea::image_offset(address);
        m.jump(target);
        return;
    }
    m.jump(key_table_target(m, addresses + 2u * letters, key));
}

void op_print(Machine& m) { m.console().print_text(m.data_from(m.operand<Opcode::PRINT, 0>())); }

void op_printtgt(Machine& m) { m.console().print_text(m.image_from(m.operand<Opcode::PRINTTGT, 0>())); }

}  // namespace qx::script
