// Placeholder: writes an empty help file until the help compiler lands.
#include <cstring>
#include <fstream>
int main(int argc, char** argv) {
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "--output") == 0) {
            std::ofstream(argv[i + 1], std::ios::binary).put('\0');
            return 0;
        }
    return 2;
}
