// For every setting of the table: --set at both limits and just outside them
// against the same value typed into the setting's menu item in a scripted
// run. Both runs start from the same default program file and must leave the
// same bytes: the same image, or (a value the item refuses) the file as it
// was. A value the prompt could not even take (too long) is refused by --set.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/settings_table.h"
#include "tests/settings_run.h"

namespace qx::testing {
namespace {

using Bytes = std::vector<std::uint8_t>;
using userarea::Setting;
using userarea::SettingKind;

struct Trial {
    std::string value;    // given to --set and typed at the prompt
    bool takes = false;   // whether the item takes it
    bool typable = true;  // whether the prompt takes all of it
};

std::string letters(std::size_t count) {
    std::string text;
    for (std::size_t i = 0; i < count; ++i) text += static_cast<char>('a' + i % 26);
    return text;
}

std::vector<Trial> trials(const Setting& setting) {
    switch (setting.kind) {
    case SettingKind::byte_number:
    case SettingKind::word_number: {
        std::vector<Trial> all{{std::to_string(setting.minimum), true}, {std::to_string(setting.maximum), true}};
        if (setting.minimum > 0) all.push_back({std::to_string(setting.minimum - 1), false});
        all.push_back({std::to_string(setting.maximum + 1), false});
        return all;
    }
    case SettingKind::flag:
    case SettingKind::flag_bit: return {{"ON", true}, {"OFF", true}};
    case SettingKind::character: return {{"q", true}, {"qr", false, false}};
    case SettingKind::text:
        return {{letters(setting.maximum), true}, {"", true}, {letters(setting.maximum + 1u), false, false}};
    }
    return {};
}

std::string path_keys(std::string_view keys) {
    std::string typed;
    for (const char c : keys)
        if (c != '.') typed += std::string(typed.empty() ? "" : " ") + c;
    return typed;
}

bool is_on(const Setting& setting, const Bytes& file) {
    const std::uint8_t byte = file.at(setting.field + 0x200u);
    return setting.kind == SettingKind::flag ? byte != 0 : (byte & setting.mask) != 0;
}

// The keys that type `trial` at the item, from the Installation Menu, and
// then finish the run.
std::string menu_keys(const Setting& setting, const Trial& trial, const Bytes& file) {
    std::string keys = path_keys(setting.keys) + " ";
    switch (setting.kind) {
    case SettingKind::byte_number:
    case SettingKind::word_number:
        // A refused number is asked for again; RETURN alone then leaves it.
        keys += "\"" + trial.value + "\" RET" + (trial.takes ? "" : " RET");
        break;
    case SettingKind::flag:
    case SettingKind::flag_bit: keys += (is_on(setting, file) == (trial.value == "ON")) ? "N" : "Y"; break;
    case SettingKind::character: keys += "\"" + trial.value + "\" RET"; break;
    case SettingKind::text: keys += "Y " + (trial.value.empty() ? "" : "\"" + trial.value + "\" ") + "RET"; break;
    }
    return keys + " ^X N";
}

class EverySetting : public ::testing::TestWithParam<std::size_t> {
protected:
    SettingsDisk disk;
};

TEST_P(EverySetting, SetAtAndOutsideItsLimitsStoresWhatItsMenuStores) {
    const Setting& setting = data::kSettings.at(GetParam());
    const Bytes fresh = disk.file();
    for (const Trial& trial : trials(setting)) {
        SCOPED_TRACE(std::string(setting.keys) + "=" + trial.value);
        disk.disk.write("QX.EXE", fresh);
        const SettingsRun set = disk.run({"--set", std::string(setting.keys) + "=" + trial.value, "QX.EXE"});
        const Bytes by_set = disk.file();
        if (!trial.takes) {
            EXPECT_EQ(set.status, 1);
            EXPECT_TRUE(set.errors.starts_with("qxinstal: " + std::string(setting.keys) + ": " + trial.value + " "))
                << set.errors;
            EXPECT_EQ(by_set, fresh);
        }
        if (!trial.typable) continue;
        disk.disk.write("QX.EXE", fresh);
        const std::string keys = menu_keys(setting, trial, fresh);
        const SettingsRun typed = disk.menu_run(keys);
        EXPECT_EQ(disk.file(), by_set) << keys << "\n" << disk.screen() << set.errors;
        // A value taken but refused by the screen checks at the end is
        // refused in both; the menu run of a refused value ends as usual.
        if (trial.takes) {
            EXPECT_EQ(set.status == 0, typed.status == 0) << set.errors << typed.errors;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Table, EverySetting, ::testing::Range<std::size_t>(0, data::kSettingCount),
                         [](const ::testing::TestParamInfo<std::size_t>& param) {
                             std::string name;
                             for (const char c : data::kSettings.at(param.param).keys) name += c == '.' ? '_' : c;
                             return name;
                         });

}  // namespace
}  // namespace qx::testing
