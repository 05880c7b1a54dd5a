// The patch writers: SETPTR, PUTSTR, PUTBLK and PATCHLIST store fixed values
// that the menu script carries, without asking.
#include <algorithm>

#include "script/field_access.h"
#include "script/handlers.h"
#include "script/opcodes.h"
#include "userarea/image.h"

namespace qx::script {
namespace {

// Writes `bytes` at the patch pointer and moves the pointer behind them;
// bytes that would not all fit in the image buffer are not written at all.
void write_at_patch_pointer(Machine& m, std::span<const std::uint8_t> bytes) {
    const std::span<std::uint8_t> image = m.image();
    const std::size_t at = m.patch_pointer().value;
    if (bytes.empty() || at > image.size() || image.size() - at < bytes.size()) return;
    std::copy(bytes.begin(), bytes.end(), image.begin() + static_cast<std::ptrdiff_t>(at));
    m.patch_pointer() = userarea::ImageOffset{static_cast<std::uint16_t>(at + bytes.size())};
}

}  // namespace

void op_setptr(Machine& m) {
    const userarea::UserAddress address = m.operand<Opcode::SETPTR, 0>();
    if (!in_write_window(address.value)) m.cancel();
    m.patch_pointer() = userarea::image_offset(address);
}

void op_putstr(Machine& m) { write_at_patch_pointer(m, counted_string(m, m.operand<Opcode::PUTSTR, 0>())); }

void op_putblk(Machine& m) { write_at_patch_pointer(m, block_bytes(m, m.operand<Opcode::PUTBLK, 0>())); }

// Pairs of an address and a counted string, up to an address of 0. A string
// that would run past the end of the image buffer is left out whole; the
// pairs after it are still written.
void op_patchlist(Machine& m) {
    for (std::uint32_t pair = m.operand<Opcode::PATCHLIST, 0>();; pair += kPatchPairSize) {
        const userarea::UserAddress address{m.word_at(pair)};
        if (address.value == 0) break;
        const std::span<const std::uint8_t> string = counted_string(m, m.word_at(pair + kPatchPairString));
        if (string.empty()) continue;
        if (!in_write_window(address.value)) m.cancel();
        store_item(m, address, string);
    }
}

}  // namespace qx::script
