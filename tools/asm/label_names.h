// The data-space labels defined so far: each name once, and none that the
// generated header could not declare.
#pragma once

#include <map>
#include <string>

#include "tools/asm/cpp_names.h"
#include "tools/asm/lexer.h"

namespace qx::assembler {

class LabelNames {
public:
    explicit LabelNames(Diagnostics& diagnostics) : diagnostics_(diagnostics) {}

    // Reports a reserved or duplicate name and gives false.
    bool define(const Token& name) {
        if (is_reserved_name(name.text)) {
            diagnostics_.error(name.place, "label " + name.text + " is a reserved C++ name");
            return false;
        }
        const auto [earlier, inserted] = places_.try_emplace(name.text, name.place);
        if (!inserted) {
            diagnostics_.error(name.place, "duplicate label " + name.text + " (first defined at " +
                                               diagnostics_.where(earlier->second) + ")");
            return false;
        }
        return true;
    }

private:
    Diagnostics& diagnostics_;
    std::map<std::string, SourcePlace, std::less<>> places_;
};

}  // namespace qx::assembler
