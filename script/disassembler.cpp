/*
 * Turns the bytes of one instruction into text in a single forward pass. The opcode byte picks an
 * entry of the opcode table, whose operand kinds decide how many bytes are read next and how they
 * are shown. One Reader serves the whole pass: it holds the position and a lasting note that the
 * bytes ran out, which the text-building code tests after its reads.
 */
#include "script/disassembler.h"

#include "script/native_routines.h"
#include "script/opcodes.h"

namespace qx::script {
namespace {

constexpr std::string_view kTableIndent = "\n    ";
constexpr std::string_view kPastTheEnd = " (past the end)";
constexpr std::uint8_t kFirstLetter = 'A';

std::string hex4(unsigned value) { return "0x" + hex_digits(value, 4); }

// A character as the sources write it between `quote`s.
std::string escaped(std::uint8_t byte, char quote) {
    // Only the enclosing quote is escaped, so an apostrophe in a screen name stays plain.
    if (byte == static_cast<std::uint8_t>(quote) || byte == '\\') return std::string("\\") + static_cast<char>(byte);
    if (byte >= 0x20 && byte <= 0x7E) return std::string(1, static_cast<char>(byte));
    return "\\x" + hex_digits(byte, 2);
}

// An operand as it follows its instruction's name: after a blank.
std::string blank_then(std::string_view text) { return std::string(" ").append(text); }

// A key outside printable ASCII becomes a decimal number: 65 gives 'A' in quotes, 13 gives 13.
std::string describe_key(std::uint8_t key) {
    if (key >= 0x20 && key <= 0x7E) return std::string("'").append(escaped(key, '\'')).append("'");
    return std::to_string(key);
}

// Reads the instruction's bytes; past the end of the space it notes the
// shortfall and reads 0.
class Reader {
public:
    Reader(std::span<const std::uint8_t> space, std::uint32_t at) : space_(space), at_(at) {}

    std::uint8_t byte() {
        if (at_ >= space_.size()) {
            // The position stays put and the flag is never cleared, so one check after several
            // reads covers them all.
            short_ = true;
            return 0;
        }
        return space_[at_++];
    }
    std::uint16_t word() {
        // The low byte needs its own statement, since the order of two calls within one expression
        // is not fixed: bytes 34 12 (hex) must give 0x1234.
        const std::uint8_t low = byte();
        return static_cast<std::uint16_t>(low | byte() << 8);
    }
    bool cut_short() const { return short_; }
    std::uint32_t at() const { return at_; }

private:
    std::span<const std::uint8_t> space_;
    // Wider than a 16-bit position, so that it can stand at 65536, behind the last byte of a full
    // space.
    std::uint32_t at_;
    bool short_ = false;
};

class Disassembly {
public:
    Disassembly(Reader& reader, const DisassemblyNames& names) : reader_(reader), names_(names) {}

    std::string instruction(const OpcodeInfo& info) {
        std::string text(info.name);
        for (int index = 0; index < info.operand_count; ++index) {
            const std::string shown = operand(info.operands[static_cast<std::size_t>(index)]);
            // A plain operand that was cut short holds made-up zeros and is dropped; a table's
            // text is kept for the rows read before the end.
            if (reader_.cut_short() && !is_table(info.operands[static_cast<std::size_t>(index)])) break;
            text += shown;
            if (reader_.cut_short()) break;
        }
        return text;
    }

private:
    std::string named(const std::function<std::string(std::uint16_t)>& namer, std::uint16_t value) const {
        if (namer) {
            std::string name = namer(value);
            if (!name.empty()) return name;
        }
        return hex4(value);
    }
    std::string position() { return named(names_.position, reader_.word()); }
    std::string address() { return named(names_.address, reader_.word()); }

    std::string operand(OperandKind kind) {
        switch (kind) {
        case OperandKind::screen_name: {
            std::string name = " \"";
            for (int i = 0; i < kScreenNameSize; ++i) name += escaped(reader_.byte(), '"');
            return name + "\"";
        }
        case OperandKind::address:
        case OperandKind::window_address: return blank_then(address());
        case OperandKind::text:
        case OperandKind::counted:
        case OperandKind::block:
        case OperandKind::target: return blank_then(position());
        case OperandKind::native: {
            const std::uint16_t number = reader_.word();
            // A number without an entry in the native table falls through to its decimal form.
            for (const NativeInfo& native : kNativeRoutines)
                if (static_cast<std::uint16_t>(native.routine) == number) return blank_then(native.name);
            return blank_then(std::to_string(number));
        }
        case OperandKind::byte:
        case OperandKind::string_mode:
        case OperandKind::word:
            // The operand table's size for the kind, not the kind itself, decides between one byte
            // and two.
            return blank_then(std::to_string(operand_kind(kind).size == 1 ? reader_.byte() : reader_.word()));
        case OperandKind::key_table: return key_table();
        case OperandKind::letter_list: return letter_list();
        case OperandKind::patch_list: return patch_list();
        }
        return {};
    }

    // Rows are a key byte and a target word, up to and including the row with key 0. Without a
    // namer, the bytes 41 10 02 00 00 03 (hex) give the rows 'A' 0x0210 and default 0x0300.
    std::string key_table() {
        std::string text;
        while (!reader_.cut_short()) {
            const std::uint8_t key = reader_.byte();
            const std::string target = position();
            // Tested before the row is added, so a half-read row never shows.
            if (reader_.cut_short()) break;
            text.append(kTableIndent)
                .append(key == 0 ? std::string("default") : describe_key(key))
                .append(blank_then(target));
            if (key == 0) break;
        }
        return text;
    }

    // Reads the last letter, the shared target, one address per letter and then a key table; the
    // calls must keep this order because each moves the reader on.
    std::string letter_list() {
        const std::uint8_t last = reader_.byte();
        std::string text = blank_then(position());
        // A last letter of 'C' gives 67 - 65 + 1 = 3 addresses; one below 'A' gives none, and the
        // key table follows at once.
        const unsigned letters = last >= kFirstLetter ? last - kFirstLetter + 1u : 0u;
        for (unsigned i = 0; i < letters && !reader_.cut_short(); ++i) {
            const std::string letter_address = address();
            const auto letter = static_cast<std::uint8_t>(kFirstLetter + i);
            // The last letter may be any byte up to 255, so values above 0x7E are written as
            // numbers.
            const std::string name =
                letter <= 0x7E ? std::string(1, static_cast<char>(letter)) : std::to_string(letter);
            text += std::string(kTableIndent) + name + " " + letter_address;
        }
        return text + key_table();
    }

    std::string patch_list() {
        std::string text;
        while (!reader_.cut_short()) {
            const std::uint16_t pair_address = reader_.word();
            if (reader_.cut_short()) break;
            // The closing zero address has no position word behind it, so the instruction ends
            // right after these two bytes.
            if (pair_address == 0) return text + std::string(kTableIndent) + "end";
            text += std::string(kTableIndent) + named(names_.address, pair_address) + " " + position();
        }
        return text;
    }

    // The caller's own reader, which it asks afterwards for the end position and any shortfall.
    Reader& reader_;
    const DisassemblyNames& names_;
};

}  // namespace

std::string disassemble(std::span<const std::uint8_t> space, std::uint16_t position, std::uint16_t* next,
                        const DisassemblyNames& names) {
    Reader reader(space, position);
    const std::uint8_t opcode = reader.byte();
    // Without this test, a position outside the space would be looked up as opcode 0, the value
    // read there.
    const OpcodeInfo* info = reader.cut_short() ? nullptr : find_opcode(opcode);
    std::string text;
    if (reader.cut_short())
        text = std::string(kPastTheEnd.substr(1));
    else if (info == nullptr)
        text = "(no opcode " + std::to_string(opcode) + ")";
    else
        text = Disassembly(reader, names).instruction(*info);
    if (info != nullptr && reader.cut_short()) text += kPastTheEnd;
    // When `position` itself lies past the end, this equals `position`, so a loop over the space
    // needs its own stop.
    if (next != nullptr) *next = static_cast<std::uint16_t>(reader.at());
    return text;
}

std::string hex_digits(unsigned value, int digits) {
    static constexpr std::string_view kDigits = "0123456789ABCDEF";
    std::string text(static_cast<std::size_t>(digits), '0');
    // Fills from the right and drops digits that do not fit: 0x2A in four digits gives 002A,
    // 0x12345 gives 2345.
    for (int i = digits - 1; i >= 0; --i) {
        text[static_cast<std::size_t>(i)] = kDigits[value & 0xFu];
        value >>= 4;
    }
    return text;
}

}  // namespace qx::script
