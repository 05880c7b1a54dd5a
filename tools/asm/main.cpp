// Placeholder: writes an empty data space until the assembler lands.
#include <cstdio>
#include <cstring>
#include <fstream>
int main(int argc, char** argv) {
    const char* header = nullptr;
    const char* source = nullptr;
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--header") == 0) header = argv[i + 1];
        if (std::strcmp(argv[i], "--source") == 0) source = argv[i + 1];
    }
    if (!header || !source) return 2;
    std::ofstream(header) << "#pragma once\n#include <array>\n#include <cstdint>\nnamespace qx::data {\n"
                             "inline constexpr std::size_t kDataSpaceSize = 1;\n"
                             "extern const std::array<std::uint8_t, kDataSpaceSize> kDataSpace;\n"
                             "extern const std::array<std::uint16_t, 128> kWordSlots;\n}\n";
    std::ofstream(source) << "#include \"data/data_space.h\"\nnamespace qx::data {\n"
                             "const std::array<std::uint8_t, kDataSpaceSize> kDataSpace{};\n"
                             "const std::array<std::uint16_t, 128> kWordSlots{};\n}\n";
    return 0;
}
