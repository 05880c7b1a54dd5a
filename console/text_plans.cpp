#include "console/text_plans.h"

#include <optional>

#include "console/screen_text_codes.h"

namespace qx::console {
namespace {

// A token spelt out longer than this is printed as it stands: a table whose
// fragments hold each other twice over would otherwise grow a plan without
// end.
constexpr std::size_t kMostSpeltGlyphs = 1024;

class PlanWriter {
public:
    explicit PlanWriter(std::span<std::uint8_t> out) : out_(out) {}

    // Where the plan stands, to go back to when a token cannot be spelt out.
    struct Mark {
        std::size_t used;
        std::size_t run;
        std::uint8_t run_count;
        bool fits;
    };
    Mark mark() const { return {used_, run_, run_ != kNoRun ? out_[run_] : std::uint8_t{0}, fits_}; }
    void go_back(const Mark& mark) {
        used_ = mark.used;
        run_ = mark.run;
        if (run_ != kNoRun) out_[run_] = mark.run_count;
        fits_ = mark.fits;
    }

    void glyph(std::uint8_t glyph) {
        if (run_ == kNoRun || out_[run_] == 255) {
            byte(plan_step::kGlyphs);
            if (!byte(0)) return;
            run_ = used_ - 1;
        }
        // Each glyph as the cell it makes, its attribute byte 0: the screen
        // puts four of them into their cells at a time.
        if (byte(glyph) && byte(0)) ++out_[run_];
    }
    void step(std::uint8_t step) {
        run_ = kNoRun;
        byte(step);
    }
    void step(std::uint8_t step, std::uint8_t first, std::uint8_t second) {
        this->step(step);
        byte(first);
        byte(second);
    }

    bool fits() const { return fits_; }
    std::size_t used() const { return used_; }

private:
    static constexpr std::size_t kNoRun = ~std::size_t{0};

    bool byte(std::uint8_t value) {
        if (used_ == out_.size()) fits_ = false;
        if (!fits_) return false;
        out_[used_++] = value;
        return true;
    }

    std::span<std::uint8_t> out_;
    std::size_t used_ = 0;
    std::size_t run_ = kNoRun;  // where the count of the glyph run being written lies
    bool fits_ = true;
};

// Character output of token byte `token` at nesting `depth`, spelt out into
// glyphs; false when it prints anything else (a code of a fragment), or too
// much.
bool spell_token(const WordTable& words, std::uint8_t token, int depth, PlanWriter& out, std::size_t& glyphs) {
    const std::span<const std::uint8_t> space = words.space;
    const std::size_t start = words.slots[token - 0x80u];
    if (start < space.size() && space[start] == token) {  // self-printing
        out.glyph(token);
        return ++glyphs <= kMostSpeltGlyphs;
    }
    if (depth >= kMaxTokenDepth) return true;
    for (std::size_t i = start; i < space.size() && space[i] != 0; ++i) {
        const std::uint8_t c = space[i];
        if (is_plain_character(c)) {
            out.glyph(c);
            if (++glyphs > kMostSpeltGlyphs) return false;
        } else if (c < 0x80 || !spell_token(words, c, depth + 1, out, glyphs)) {
            return false;
        }
    }
    return true;
}

// What a code that is not a layout code does to the output column: where it
// is known before, whether it stays known after.
std::optional<std::uint8_t> column_after_code(std::uint8_t code, std::optional<std::uint8_t> column) {
    switch (code) {
    case kClearScreenCode:
    case kCarriageReturnCode: return 0;
    case kTabCode: return std::nullopt;
    default: return code < 0x20 ? column : std::nullopt;  // other codes do not count; a token is a word
    }
}

}  // namespace

std::size_t make_text_plan(std::span<const std::uint8_t> text, const WordTable& words, std::span<std::uint8_t> out) {
    PlanWriter plan(out);
    // The output column where the plan knows it: from a new line or a clear
    // screen on, until a code that prints a value. A pad where it is known
    // is the glyphs it fills with, in the run of glyphs around it.
    std::optional<std::uint8_t> column;
    const auto glyph = [&plan, &column](std::uint8_t c) {
        plan.glyph(c);
        if (column) ++*column;
    };
    const auto code_at = [&plan](std::size_t i) {
        plan.step(plan_step::kCode, static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(i >> 8));
    };
    std::size_t i = 0;
    while (i < text.size() && text[i] != 0 && plan.fits()) {
        if (i > 0xFFFF) return 0;  // beyond the reach of a code's offset
        const std::uint8_t c = text[i];
        if (is_plain_character(c)) {
            glyph(c);
            ++i;
            continue;
        }
        if (c >= 0x80) {
            const PlanWriter::Mark mark = plan.mark();
            std::size_t glyphs = 0;
            if (spell_token(words, c, 0, plan, glyphs)) {
                if (column) *column = static_cast<std::uint8_t>(*column + glyphs);
            } else {
                plan.go_back(mark);
                code_at(i);
                column.reset();
            }
            ++i;
            continue;
        }
        if (c == kNewlineCode) {
            plan.step(plan_step::kNewLine);
            column = 0;
            ++i;
            continue;
        }
        const int operands = kLayoutOperandBytes[c];
        if (operands < 0) {
            code_at(i++);
            column = column_after_code(c, column);
            continue;
        }
        if (text.size() - i - 1 < static_cast<std::size_t>(operands)) {
            code_at(i);  // cut off: the text ends there
            break;
        }
        if (c == layout::PADTO || c == layout::DOTSTO) {
            const std::uint8_t to = text[i + 1];
            const std::uint8_t fill = c == layout::PADTO ? ' ' : '.';
            if (!column) {
                plan.step(plan_step::kPad, to, fill);
            } else {
                while (*column < to) glyph(fill);
            }
        } else {
            code_at(i);
            if (c != layout::SKIPIFKEY && c != layout::RESUME) column.reset();  // those two print nothing
        }
        i += 1 + static_cast<std::size_t>(operands);
    }
    plan.step(plan_step::kEnd);
    return plan.fits() ? plan.used() : 0;
}

std::span<const std::uint8_t> TextPlans::plan(std::span<const std::uint8_t> space, const WordTable& words,
                                              std::uint16_t position) {
    const std::uint32_t key = std::uint32_t{position} + 1;
    std::size_t at = (key * 2654435761u >> 16) & (kSlots - 1);
    while (slots_[at].key != 0 && slots_[at].key != key) at = (at + 1) & (kSlots - 1);
    Slot& slot = slots_[at];
    if (slot.key == 0) {
        if (plans_ == kMostPlans) return {};
        ++plans_;
        slot.key = key;
        slot.offset = static_cast<std::uint32_t>(used_);
        const std::span<const std::uint8_t> text =
            position < space.size() ? space.subspan(position) : std::span<const std::uint8_t>{};
        slot.size = static_cast<std::uint32_t>(make_text_plan(text, words, std::span(arena_).subspan(used_)));
        used_ += slot.size;
    }
    return std::span<const std::uint8_t>(arena_).subspan(slot.offset, slot.size);
}

}  // namespace qx::console
