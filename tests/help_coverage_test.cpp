// Every help screen that the menu script shows by SHOW is in the help file
// that the build makes, or in one of the module directories in memory.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <regex>
#include <set>
#include <string>

#include "data/data_space.h"

namespace {

std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(HelpCoverage, EveryShowNameHasItsScreenInTheHelpFile) {
    // The assembler's listing of the menu script names every SHOW.
    const std::string listing = read_file(std::string(QX_BUILD_DIR) + "/generated/data/data_space.lst");
    ASSERT_FALSE(listing.empty());
    std::set<std::string> shown;
    static const std::regex show("SHOW \"([^\"]{6})\"");
    for (auto it = std::sregex_iterator(listing.begin(), listing.end(), show); it != std::sregex_iterator(); ++it)
        shown.insert((*it)[1]);
    ASSERT_GE(shown.size(), 12u);

    const std::string help = read_file(std::string(QX_BUILD_DIR) + "/QXINSTAL.OVR");
    std::set<std::string> in_file;
    for (std::size_t at = 0; at + 8 <= help.size() && help[at] != 0; at += 8) in_file.insert(help.substr(at, 6));
    // The module directories in memory, which SHOW searches first.
    for (const std::uint16_t directory :
         {qx::data::pos::module_help_1, qx::data::pos::ibm_help_directory, qx::data::pos::module_help_3}) {
        for (std::size_t at = directory; qx::data::kDataSpace[at] != 0; at += 8)
            in_file.insert(std::string(qx::data::kDataSpace.begin() + static_cast<std::ptrdiff_t>(at),
                                       qx::data::kDataSpace.begin() + static_cast<std::ptrdiff_t>(at) + 6));
    }
    for (const std::string& name : shown) EXPECT_TRUE(in_file.count(name) == 1) << '"' << name << "\" has no help screen";
}

}  // namespace
