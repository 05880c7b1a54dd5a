// The .qxu format: the user area's label table, one entry per directive in
// table order, each with the default bytes of its field in the built-in copy
// of 0x0100 to 0x0E49. Lines and comments are as in the .qxm sources: a
// directive starts in column 0, indented lines continue it, `#` starts a
// comment.
//
//   value NAME N               an entry whose value is the byte N, not an
//                              address (CR, LF, ...); it has no bytes
//   field NAME ADDRESS items   a named field at ADDRESS and its default bytes
//   unnamed ADDRESS items      an entry without a name and its bytes
//   in_address_order           the entries below follow the user area in
//                              rising address order (the table's entries
//                              from LGLDRV on); those above it, the entry
//                              slots and the stamps, rise among themselves
//
// The items give the bytes from ADDRESS on; bytes not given are 0.
//   N                  a byte, 0 to 255
//   "text"             the bytes of the string (escapes as in .qxm strings)
//   word X             16 bits, little-endian: a number, or NAME, NAME+N or
//                      NAME-N of a field (it may be defined further down)
//   seq A B            the bytes A, A+1, ..., B
//   zeros N            N bytes of 0
//   counted "text"     a count byte, then the string's bytes
//   counted ( items )  a count byte, then the bytes of the items (a control
//                      string); `at` cannot stand inside
//   line "text"        the characters, then 0x0D 0x0A 0x00 (a line text)
//   fcb D "NAME" "TYP" 12 bytes: the drive byte D, the name padded with
//                      blanks to 8 and the type padded to 3
//   at ADDRESS         the items after it go from ADDRESS on, which must lie
//                      within the field and not before bytes already given
//
// Value entries come first. Every address lies from 0x0100 to 0x0E49, and
// a field's bytes stay within its extent: up to the next higher address of
// any entry, and never past 0x0E49.
#include <algorithm>

#include "tools/asm/cpp_names.h"
#include "tools/asm/directives.h"
#include "tools/asm/text_escapes.h"
#include "tools/asm/user_area.h"

namespace qx::assembler {
namespace {

using tools::Diagnostics;
using tools::SourceFile;
using tools::SourcePlace;
using Kind = UserAreaEntry::Kind;

constexpr std::uint32_t kLargestByteValue = 0xFF;
constexpr std::size_t kFcbNameSize = 8;
constexpr std::size_t kFcbTypeSize = 3;
// The count is stored in one byte, so 255 is the largest length it can express.
constexpr std::size_t kLongestCountedString = 255;
// Shared by the directive dispatch and the error messages, so the two cannot drift apart.
constexpr std::string_view kAddressOrder = "in_address_order";

struct WrittenByte {
    std::uint32_t address;
    std::uint8_t byte;
};

// word NAME[+-N]: filled in once every entry is known.
struct PendingWord {
    std::uint32_t address;
    Token name;
    char sign = 0;  // '+', '-' or none
    std::uint32_t offset = 0;
};

// One entry as read, before it is placed in the copy. Only `entry` goes into the finished layout;
// the rest serves the checks and the filling of the copy in UserAreaReader::finish.
struct ParsedEntry {
    UserAreaEntry entry;
    std::vector<WrittenByte> bytes;  // in rising address order
    std::vector<PendingWord> words;
    // Kept apart from `bytes` because an `at` with nothing after it gives no byte, yet must still
    // lie within the extent.
    std::uint32_t reach = 0;  // one past the last byte given, or the furthest `at`
    SourcePlace reach_place;  // the item that reached it
};

// The address serves as the title when there is no name, so an error message can always point at
// one entry.
std::string entry_title(const UserAreaEntry& entry) {
    if (!entry.name.empty()) return entry.name;
    return "the unnamed entry at " + hex(entry.value, 4);
}

// "NAME at 0x0200", or "the unnamed entry at 0x0200".
std::string entry_at_address(const UserAreaEntry& entry) {
    if (entry.name.empty()) return entry_title(entry);
    return entry.name + " at " + hex(entry.value, 4);
}

// The items of one entry, written from its address on.
class EntryWriter {
public:
    // The writer works directly on the caller's entry, so that entry must stay where it is until
    // the last item is taken. Starting `reach` at the entry's own address lets an entry without
    // items pass the extent check.
    EntryWriter(ParsedEntry& entry, Diagnostics& diagnostics)
        : entry_(entry), diagnostics_(diagnostics), cursor_(entry.entry.value) {
        entry_.reach = cursor_;
        entry_.reach_place = entry.entry.place;
    }

    // Takes one item together with its arguments. False means the error has been reported already
    // and the caller should drop the whole entry. take_counted calls this again for the items
    // between its brackets, with inside_counted set.
    bool take_item(TokenStream& items, bool inside_counted) {
        const Token& item = items.take();
        switch (item.kind) {
        case Token::Kind::number:
            if (!fits_byte(item)) return false;
            put(static_cast<std::uint8_t>(item.number), item.place);
            return true;
        case Token::Kind::string: put_string(item.text, item.place); return true;
        case Token::Kind::name: return take_named_item(item, items, inside_counted);
        case Token::Kind::character:
        case Token::Kind::sign: break;
        }
        diagnostics_.error(item.place,
                           "unknown item " + describe(item) + " in the bytes of " + entry_title(entry_.entry));
        return false;
    }

private:
    // A name at the start of an item is always an item keyword. Field names are read only as the
    // argument of `word`, so a field may share its name with a keyword without confusion here.
    bool take_named_item(const Token& item, TokenStream& items, bool inside_counted) {
        const std::string& name = item.text;
        if (name == "word") return take_word(item, items);
        if (name == "seq") return take_sequence(item, items);
        if (name == "zeros") return take_zeros(item, items);
        if (name == "counted") return take_counted(item, items);
        if (name == "line") return take_line(item, items);
        if (name == "fcb") return take_fcb(item, items);
        if (name == "at") {
            if (!inside_counted) return take_at(item, items);
            diagnostics_.error(item.place, "`at` cannot stand inside a counted string");
            return false;
        }
        diagnostics_.error(item.place, "unknown item " + name + " in the bytes of " + entry_title(entry_.entry) +
                                           " (known: numbers, strings, word, seq, zeros, counted, line, fcb, at)");
        return false;
    }

    // Checked before the number is narrowed to 8 bits; without it 256 would silently become 0.
    bool fits_byte(const Token& number) {
        if (number.number <= kLargestByteValue) return true;
        diagnostics_.error(number.place, "byte " + number.text + " is out of range (0 to 255; word N gives 16 bits)");
        return false;
    }

    // Takes the next token if it has the wanted kind; otherwise reports and returns null, leaving
    // the token in the stream. The error points at the unsuitable token, or at the item itself
    // when the line has run out. Callers hold several of these pointers at once, so taking further
    // tokens must not move the earlier ones.
    const Token* take_kind(const Token& item, TokenStream& items, Token::Kind kind, std::string_view what) {
        if (items.at_end() || items.peek().kind != kind) {
            const std::string found = items.at_end() ? std::string() : ", not " + describe(items.peek());
            diagnostics_.error(items.at_end() ? item.place : items.peek().place,
                               item.text + " needs " + std::string(what) + found);
            return nullptr;
        }
        return &items.take();
    }

    bool take_word(const Token& item, TokenStream& items) {
        if (!items.at_end() && items.peek().kind == Token::Kind::number) {
            const Token& number = items.take();
            if (number.number > 0xFFFF) {
                diagnostics_.error(number.place, "word " + number.text + " is out of range (0 to 65535)");
                return false;
            }
            put_word(static_cast<std::uint16_t>(number.number), number.place);
            return true;
        }
        const Token* name = take_kind(item, items, Token::Kind::name, "a number or a field name");
        if (name == nullptr) return false;
        // The address is noted before put_word moves the cursor on, so it names the low byte of
        // the word.
        PendingWord word{cursor_, *name};
        // The sign is optional, but once it is there a number has to follow. A plain NAME keeps
        // sign 0 and offset 0.
        if (!items.at_end() && (is_sign(items.peek(), '+') || is_sign(items.peek(), '-'))) {
            word.sign = items.take().text[0];
            const Token* offset = take_kind(item, items, Token::Kind::number, "a number after the sign");
            if (offset == nullptr) return false;
            word.offset = offset->number;
        }
        entry_.words.push_back(std::move(word));
        // Two zero bytes hold the place, so that later items get the right addresses and an
        // enclosing counted string counts the word as 2.
        put_word(0, name->place);
        return true;
    }

    // Both ends are included: seq 3 6 gives 3, 4, 5, 6, and seq 7 7 gives the single byte 7.
    bool take_sequence(const Token& item, TokenStream& items) {
        const Token* first = take_kind(item, items, Token::Kind::number, "its first byte");
        if (first == nullptr || !fits_byte(*first)) return false;
        const Token* last = take_kind(item, items, Token::Kind::number, "its last byte");
        if (last == nullptr || !fits_byte(*last)) return false;
        if (last->number < first->number) {
            diagnostics_.error(last->place, "seq " + first->text + " " + last->text + " runs backwards");
            return false;
        }
        // The loop variable is wider than a byte on purpose. With 8 bits, seq 0 255 would wrap
        // from 255 to 0 and never end.
        for (std::uint32_t byte = first->number; byte <= last->number; ++byte)
            put(static_cast<std::uint8_t>(byte), item.place);
        return true;
    }

    bool take_zeros(const Token& item, TokenStream& items) {
        const Token* count = take_kind(item, items, Token::Kind::number, "a count");
        if (count == nullptr) return false;
        // The extent check comes only after the whole entry is read, so this limit keeps a
        // mistyped huge count from first filling memory with zeros.
        if (count->number > kCopySize) {
            diagnostics_.error(count->place, "zeros " + count->text + " is more than the whole copy holds");
            return false;
        }
        // These zeros are recorded as given bytes, unlike the gap an `at` leaves. A second entry
        // at the same address therefore clashes with them.
        for (std::uint32_t i = 0; i < count->number; ++i) put(0, item.place);
        return true;
    }

    // The count comes before bytes whose number is not yet known, so a zero is put first and
    // replaced at the end. For example, counted ( "AB" word 5 ) gives 4, 0x41, 0x42, 5, 0. A
    // counted item inside another works too: its own count byte and contents all count towards the
    // outer one.
    bool take_counted(const Token& item, TokenStream& items) {
        // An index rather than a pointer, because `bytes` may reallocate while the contents are
        // added.
        const std::size_t count_index = entry_.bytes.size();
        put(0, item.place);
        // Taken after the count byte is put, so the count does not include itself.
        const std::uint32_t first = cursor_;
        if (!items.at_end() && items.peek().kind == Token::Kind::string) {
            put_string(items.take().text, item.place);
        } else if (!items.at_end() && is_sign(items.peek(), '(')) {
            const Token& open = items.take();
            while (true) {
                if (items.at_end()) {
                    diagnostics_.error(open.place, "counted ( without its closing )");
                    return false;
                }
                if (is_sign(items.peek(), ')')) {
                    items.take();
                    break;
                }
                // The flag bars `at` in here. A jump would move the cursor without giving bytes,
                // and the count below, taken from the cursor, would then be too high.
                if (!take_item(items, true)) return false;
            }
        } else {
            diagnostics_.error(items.at_end() ? item.place : items.peek().place,
                               "counted needs a \"string\" or ( items )");
            return false;
        }
        // An empty string or empty brackets give 0, leaving just the count byte.
        const std::uint32_t count = cursor_ - first;
        if (count > kLongestCountedString) {
            diagnostics_.error(item.place,
                               "counted string of " + std::to_string(count) + " bytes; at most 255 fit its count");
            return false;
        }
        entry_.bytes[count_index].byte = static_cast<std::uint8_t>(count);
        return true;
    }

    bool take_line(const Token& item, TokenStream& items) {
        const Token* text = take_kind(item, items, Token::Kind::string, "a \"string\"");
        if (text == nullptr) return false;
        put_string(text->text, item.place);
        // The closing 0 is put separately, since a string made from a literal ends at its first 0
        // byte and would lose it.
        put_string("\r\n", item.place);
        put(0, item.place);
        return true;
    }

    // All three arguments are read and checked before the first byte is put. For example, fcb 0
    // "STAT" "COM" gives 0, then STAT with four blanks, then COM: 1 + 8 + 3 = 12 bytes.
    bool take_fcb(const Token& item, TokenStream& items) {
        const Token* drive = take_kind(item, items, Token::Kind::number, "a drive byte");
        if (drive == nullptr || !fits_byte(*drive)) return false;
        const Token* name = take_kind(item, items, Token::Kind::string, "a \"NAME\" of up to 8 characters");
        if (name == nullptr) return false;
        const Token* type = take_kind(item, items, Token::Kind::string, "a \"TYP\" of up to 3 characters");
        if (type == nullptr) return false;
        // This must come before the padding below, where a longer text would make the unsigned
        // subtraction wrap to an enormous blank count.
        if (name->text.size() > kFcbNameSize || type->text.size() > kFcbTypeSize) {
            diagnostics_.error(item.place, "fcb name " + describe(*name) + " or type " + describe(*type) +
                                               " is too long (8 and 3 characters at most)");
            return false;
        }
        put(static_cast<std::uint8_t>(drive->number), item.place);
        put_string(name->text + std::string(kFcbNameSize - name->text.size(), ' '), item.place);
        put_string(type->text + std::string(kFcbTypeSize - type->text.size(), ' '), item.place);
        return true;
    }

    // Moves the cursor forward and gives no bytes. In a field at 0x0200 with two bytes given, `at
    // 0x0208` puts the next byte at 0x0208, and 0x0202 to 0x0207 stay 0 unless another entry at
    // the same address gives them.
    bool take_at(const Token& item, TokenStream& items) {
        const Token* address = take_kind(item, items, Token::Kind::number, "an address");
        if (address == nullptr) return false;
        // An address equal to the cursor is accepted and changes nothing. Refusing lower ones is
        // what keeps `bytes` in rising order and free of repeats within one entry.
        if (address->number < cursor_) {
            diagnostics_.error(address->place, "at " + address->text + " goes back before bytes already given to " +
                                                   entry_title(entry_.entry) + " (the next free address is " +
                                                   hex(cursor_, 4) + ")");
            return false;
        }
        cursor_ = address->number;
        // Recorded even if no item follows, so that a final `at` beyond the extent is still
        // caught.
        reach(cursor_, address->place);
        return true;
    }

    // Every byte of an entry goes through here, which keeps the cursor, the byte list and the
    // reach in step.
    void put(std::uint8_t byte, SourcePlace place) {
        entry_.bytes.push_back({cursor_, byte});
        ++cursor_;
        reach(cursor_, place);
    }
    void put_string(const std::string& text, SourcePlace place) {
        for (const char c : text) put(static_cast<std::uint8_t>(c), place);
    }
    // Low byte first: 0x1234 becomes 0x34, 0x12.
    void put_word(std::uint16_t word, SourcePlace place) {
        put(static_cast<std::uint8_t>(word & 0xFFu), place);
        put(static_cast<std::uint8_t>(word >> 8), place);
    }
    // Remembers the item that first got furthest, so an extent error can point at that item rather
    // than at the start of the entry.
    void reach(std::uint32_t address, SourcePlace place) {
        if (address <= entry_.reach) return;
        entry_.reach = address;
        entry_.reach_place = place;
    }

    ParsedEntry& entry_;
    Diagnostics& diagnostics_;
    std::uint32_t cursor_;
};

// Collects entries from all files with read_file, then finish checks them against each other and
// builds the layout. Errors go to the shared diagnostics and reading continues with the next
// directive, so one run can report several mistakes.
class UserAreaReader {
public:
    explicit UserAreaReader(Diagnostics& diagnostics) : diagnostics_(diagnostics) {}

    void read_file(std::size_t file_index, std::string_view text) {
        for (const Directive& directive : gather_directives(lex_file(file_index, text, diagnostics_), diagnostics_))
            read_directive(directive);
    }

    // Call once, after the last file. The order matters: extents first, then the bytes, and the
    // words last, because they need the address and extent of fields that may be defined later.
    std::optional<UserAreaLayout> finish() {
        // A refused entry is missing from entries_, so extents worked out now would be wrong and
        // would cause misleading follow-up errors.
        if (diagnostics_.any()) return std::nullopt;
        set_extents();
        std::array<std::uint8_t, kCopySize> copy{};
        // Holds who gave each byte, which the copy alone cannot tell because 0 is a valid given
        // byte. The pointers stay good because entries_ does not grow any more.
        std::array<const ParsedEntry*, kCopySize> given_by{};
        for (const ParsedEntry& parsed : entries_) {
            if (!within_extent(parsed)) continue;
            for (const WrittenByte& written : parsed.bytes) {
                const std::size_t at = written.address - kCopyFirst;
                // Entries at different addresses are kept apart by their extents. A clash needs
                // two entries at the same address, one in each run, which share one extent; they
                // may coexist if they give different bytes of it.
                if (given_by[at] != nullptr) {
                    report_overlap(parsed, *given_by[at], written.address);
                    // One report per entry is enough; otherwise every further shared byte would
                    // add its own.
                    break;
                }
                given_by[at] = &parsed;
                copy[at] = written.byte;
            }
        }
        if (diagnostics_.any()) return std::nullopt;

        std::vector<UserAreaEntry> entries;
        for (const ParsedEntry& parsed : entries_) entries.push_back(parsed.entry);
        // A first layout that serves only to look up fields by name while the words are filled in.
        // The returned one is built from the same entries and the completed bytes.
        UserAreaLayout layout(std::move(entries), copy);
        std::array<std::uint8_t, kCopySize> filled = copy;
        for (const ParsedEntry& parsed : entries_)
            for (const PendingWord& word : parsed.words) fill_word(layout, word, filled);
        if (diagnostics_.any()) return std::nullopt;
        return UserAreaLayout(layout.entries(), filled);
    }

private:
    void read_directive(const Directive& directive) {
        const Token& keyword = directive.keyword();
        std::vector<Token> tokens = directive.all_tokens();
        // The keyword is dropped from this copy of the tokens, so `items` starts at the first
        // argument.
        tokens.erase(tokens.begin());
        TokenStream items(std::move(tokens));
        if (keyword.kind == Token::Kind::name) {
            if (keyword.text == "value") return read_value(keyword, items);
            if (keyword.text == "field") return read_field(keyword, items, Kind::field);
            if (keyword.text == "unnamed") return read_field(keyword, items, Kind::unnamed);
            if (keyword.text == kAddressOrder) return read_address_order(keyword, items);
        }
        diagnostics_.error(keyword.place, "unknown directive " + describe(keyword) +
                                              " (known: value, field, unnamed, in_address_order)");
    }

    void read_value(const Token& keyword, TokenStream& items) {
        // Looking at the last entry is enough: no value is accepted after a field or unnamed
        // entry, so the values always form one block at the front.
        if (!entries_.empty() && entries_.back().entry.kind != Kind::value) {
            diagnostics_.error(keyword.place, "value entries come first, before every field");
            return;
        }
        // Value names are not checked against reserved C++ names, but they share one set with
        // field names, so a value and a field cannot have the same name.
        const std::optional<std::string> name = take_name(keyword, items, false);
        if (!name) return;
        if (items.at_end() || items.peek().kind != Token::Kind::number) {
            diagnostics_.error(keyword.place, "value " + *name + " needs its byte value");
            return;
        }
        const Token& value = items.take();
        if (value.number > kLargestByteValue) {
            diagnostics_.error(value.place,
                               "value " + *name + " is " + value.text + "; value entries hold a byte (0 to 255)");
            return;
        }
        if (!items.at_end()) {
            diagnostics_.error(items.peek().place, "a value entry has no bytes: " + describe(items.peek()));
            return;
        }
        add_entry({Kind::value, *name, static_cast<std::uint16_t>(value.number), 0, keyword.place});
    }

    // Reads both `field` and `unnamed`. The entry is built locally and stored only when its
    // address and all its items are accepted, so an error leaves nothing half-read in entries_.
    void read_field(const Token& keyword, TokenStream& items, Kind kind) {
        std::string name;
        if (kind == Kind::field) {
            const std::optional<std::string> taken = take_name(keyword, items, true);
            if (!taken) return;
            name = *taken;
        }
        if (items.at_end() || items.peek().kind != Token::Kind::number) {
            diagnostics_.error(keyword.place, keyword.text + (name.empty() ? "" : " " + name) + " needs an address");
            return;
        }
        const Token& address = items.take();
        // kCopyEnd is exclusive. This check also makes the narrowing to 16 bits below lossless.
        if (address.number < kCopyFirst || address.number >= kCopyEnd) {
            diagnostics_.error(address.place,
                               "address " + address.text + " lies outside the user area's copy (0x0100 to 0x0E49)");
            return;
        }
        ParsedEntry parsed;
        // The extent stays 0 until set_extents, since it depends on entries not yet read.
        parsed.entry = {kind, name, static_cast<std::uint16_t>(address.number), 0, keyword.place};
        if (!rises(parsed.entry)) return;
        EntryWriter writer(parsed, diagnostics_);
        while (!items.at_end())
            if (!writer.take_item(items, false)) return;
        // Taken before the push, so it is the index the new entry is about to get. A refused entry
        // does not reach this line, and the next one is compared with the last accepted one.
        previous_in_run_ = entries_.size();
        entries_.push_back(std::move(parsed));
    }

    void read_address_order(const Token& keyword, TokenStream& items) {
        if (!items.at_end()) {
            diagnostics_.error(keyword.place, std::string(kAddressOrder) + " stands alone on its line");
            return;
        }
        if (address_order_seen_) {
            diagnostics_.error(keyword.place, "a second " + std::string(kAddressOrder) + " line");
            return;
        }
        address_order_seen_ = true;
        // Starts a new run: the next entry has no predecessor to lie above, so it may start lower
        // than the last one before this line.
        previous_in_run_.reset();
    }

    // Takes the name and records it at once. It stays recorded even if the rest of the directive
    // fails, so a later use of the same name is still reported as a duplicate.
    std::optional<std::string> take_name(const Token& keyword, TokenStream& items, bool becomes_cpp_name) {
        if (items.at_end() || items.peek().kind != Token::Kind::name) {
            diagnostics_.error(keyword.place, keyword.text + " needs a name");
            return std::nullopt;
        }
        const Token& name = items.take();
        if (becomes_cpp_name && is_reserved_name(name.text)) {
            diagnostics_.error(name.place, "name " + name.text + " is a reserved C++ name");
            return std::nullopt;
        }
        // When the name exists already, try_emplace leaves the first place untouched, and the
        // message can show it.
        const auto [earlier, inserted] = names_.try_emplace(name.text, name.place);
        if (!inserted) {
            diagnostics_.error(
                name.place, "duplicate name " + name.text + " (first at " + diagnostics_.where(earlier->second) + ")");
            return std::nullopt;
        }
        return name.text;
    }

    void add_entry(UserAreaEntry entry) {
        ParsedEntry parsed;
        parsed.entry = std::move(entry);
        entries_.push_back(std::move(parsed));
    }

    // Compares only with the previous entry of the same run, and equal addresses are refused.
    // Within a run the addresses are therefore strictly rising.
    bool rises(const UserAreaEntry& entry) {
        if (!previous_in_run_) return true;
        const UserAreaEntry& previous = entries_[*previous_in_run_].entry;
        if (entry.value > previous.value) return true;
        std::string message = entry_at_address(entry) + " does not lie above " + entry_at_address(previous) +
                              ": the entries follow the user area in rising address order";
        // The hint is added only while the line could still be missing, which is when a new run
        // may have been intended.
        if (!address_order_seen_) message += " (an " + std::string(kAddressOrder) + " line starts the fields)";
        diagnostics_.error(entry.place, message);
        return false;
    }

    // The extent of a field: up to the next higher address of any entry.
    void set_extents() {
        std::vector<std::uint32_t> addresses;
        for (const ParsedEntry& parsed : entries_)
            if (parsed.entry.kind != Kind::value) addresses.push_back(parsed.entry.value);
        std::sort(addresses.begin(), addresses.end());
        for (ParsedEntry& parsed : entries_) {
            if (parsed.entry.kind == Kind::value) continue;
            // upper_bound skips addresses equal to the entry's own, so two entries at one address
            // both get the full distance. With entries at 0x0200, 0x0200 and 0x0210, the first two
            // each have an extent of 16.
            const auto next = std::upper_bound(addresses.begin(), addresses.end(), parsed.entry.value);
            const std::uint32_t limit = next == addresses.end() ? kCopyEnd : *next;
            parsed.entry.extent = static_cast<std::uint16_t>(limit - parsed.entry.value);
        }
    }

    // Used only for the wording of an extent error. If two entries share the address, the earlier
    // one in table order is named.
    const ParsedEntry* entry_at(std::uint32_t address) const {
        for (const ParsedEntry& parsed : entries_)
            if (parsed.entry.kind != Kind::value && parsed.entry.value == address) return &parsed;
        return nullptr;
    }

    bool within_extent(const ParsedEntry& parsed) {
        const std::uint32_t end = parsed.entry.value + parsed.entry.extent;
        // Both are one past the last byte, so an entry that fills its extent exactly passes.
        if (parsed.reach <= end) return true;
        // The end is either the address of another entry or the end of the copy, so null here
        // means the latter.
        const ParsedEntry* next = entry_at(end);
        const std::string bound = next != nullptr
                                      ? "the next entry, " + entry_title(next->entry) + ", is at " + hex(end, 4)
                                      : "the user area ends at 0x0E49";
        diagnostics_.error(parsed.reach_place, "the bytes of " + entry_title(parsed.entry) + " run to " +
                                                   hex(parsed.reach - 1, 4) + ", past its extent of " +
                                                   std::to_string(parsed.entry.extent) + " bytes: " + bound);
        return false;
    }

    void report_overlap(const ParsedEntry& parsed, const ParsedEntry& earlier, std::uint32_t address) {
        diagnostics_.error(parsed.entry.place, "byte " + hex(address, 4) + " of " + entry_title(parsed.entry) +
                                                   " is given already by " + entry_title(earlier.entry) + " (" +
                                                   diagnostics_.where(earlier.entry.place) + ")");
    }

    // Resolves one word and overwrites its two placeholder zeros. Value entries and unknown names
    // are refused alike, because layout.field finds only named fields.
    void fill_word(const UserAreaLayout& layout, const PendingWord& word, std::array<std::uint8_t, kCopySize>& copy) {
        const std::string written =
            word.name.text + (word.sign != 0 ? std::string(1, word.sign) + std::to_string(word.offset) : "");
        const std::optional<UserAreaField> field = layout.field(word.name.text);
        if (!field) {
            diagnostics_.error(word.name.place,
                               "word " + word.name.text + ": " + word.name.text + " is no field of the user area");
            return;
        }
        std::uint32_t value = field->address;
        if (word.sign == '+') {
            // The target must be a byte of the field itself: with an extent of 8, NAME+7 is
            // accepted and NAME+8 is not.
            if (word.offset >= field->extent) {
                diagnostics_.error(word.name.place, "word " + written + " lies past the end of " + word.name.text +
                                                        " (" + std::to_string(field->extent) + " bytes)");
                return;
            }
            value += word.offset;
        } else if (word.sign == '-') {
            // A minus may leave the field and even the user area, as long as the result is not
            // negative. The check comes first because the subtraction is unsigned and would wrap.
            if (word.offset > value) {
                diagnostics_.error(word.name.place, "word " + written + " lies below address 0");
                return;
            }
            value -= word.offset;
        }
        const std::size_t at = word.address - kCopyFirst;
        copy[at] = static_cast<std::uint8_t>(value & 0xFFu);
        // The second byte is in range too, since both placeholders passed the extent check.
        copy[at + 1] = static_cast<std::uint8_t>(value >> 8);
    }

    Diagnostics& diagnostics_;
    std::vector<ParsedEntry> entries_;
    // Names of values and fields with the place of their first use, across all files.
    std::map<std::string, SourcePlace, std::less<>> names_;
    std::optional<std::size_t> previous_in_run_;  // the last field or unnamed entry of the current run
    bool address_order_seen_ = false;
};

}  // namespace

// The name index is built from the member, as the parameter has been moved from. It stores
// positions in entries_, and of two equal names the first would win.
UserAreaLayout::UserAreaLayout(std::vector<UserAreaEntry> entries, const std::array<std::uint8_t, kCopySize>& copy)
    : entries_(std::move(entries)), copy_(copy) {
    for (std::size_t i = 0; i < entries_.size(); ++i)
        if (!entries_[i].name.empty()) by_name_.try_emplace(entries_[i].name, i);
}

// Gives nothing for an unknown name and also for a value entry, whose number must not be mistaken
// for an address.
std::optional<UserAreaField> UserAreaLayout::field(std::string_view name) const {
    const auto found = by_name_.find(name);
    if (found == by_name_.end()) return std::nullopt;
    const UserAreaEntry& entry = entries_[found->second];
    if (entry.kind != Kind::field) return std::nullopt;
    return UserAreaField{entry.value, entry.extent};
}

std::optional<std::vector<std::uint8_t>> UserAreaLayout::default_bytes(std::uint32_t address,
                                                                       std::uint32_t count) const {
    // The address is checked before the subtraction, which would otherwise wrap for one past the
    // end. Comparing the count with what remains avoids an overflowing address + count. An address
    // equal to kCopyEnd with count 0 gives an empty vector.
    if (address < kCopyFirst || address > kCopyEnd || count > kCopyEnd - address) return std::nullopt;
    const auto first = copy_.begin() + (address - kCopyFirst);
    return std::vector<std::uint8_t>(first, first + count);
}

// For a field at 0x0200 with extent 8, 0x0200 gives NAME and 0x0203 gives NAME+3. The result is
// empty for addresses in unnamed entries or outside all fields. If two fields share an address,
// the first in table order is named.
std::string UserAreaLayout::name_of_address(std::uint32_t address) const {
    for (const UserAreaEntry& entry : entries_) {
        if (entry.kind != Kind::field || address < entry.value || address >= entry.value + entry.extent) continue;
        if (address == entry.value) return entry.name;
        return entry.name + "+" + std::to_string(address - entry.value);
    }
    return {};
}

UserAreaResult read_user_area(std::span<const SourceFile> files) {
    Diagnostics diagnostics(files);
    UserAreaReader reader(diagnostics);
    // One reader takes all files in the given order, so names, the rising order and the
    // in_address_order line carry over from one file to the next. The index ties each place to its
    // file.
    for (std::size_t i = 0; i < files.size(); ++i) reader.read_file(i, files[i].text);
    std::optional<UserAreaLayout> layout = reader.finish();
    if (!layout) return {std::nullopt, diagnostics.messages()};
    return {std::move(layout), {}};
}

}  // namespace qx::assembler
