// The check that a build tool refused a source for the right reason: it
// exited with status 1, and its errors name the source's file and line as
// "FILE:LINE: error: " and say what the fault is.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <string_view>

#include "tests/tool_process.h"

namespace qx::testing {

// Use as EXPECT_TRUE(refused_at(run, "bad.qxm", 3, "duplicate label A")); an
// empty `phrase` checks the place alone.
inline ::testing::AssertionResult refused_at(const ToolRun& run, std::string_view file, std::size_t line,
                                             std::string_view phrase = {}) {
    const std::string place = std::string(file) + ":" + std::to_string(line) + ": error: ";
    std::string faults;
    if (run.status != 1) faults += "the exit status is " + std::to_string(run.status) + ", not 1\n";
    if (run.errors.find(place) == std::string::npos) faults += "the errors do not name \"" + place + "\"\n";
    if (run.errors.find(phrase) == std::string::npos)
        faults += "the errors do not say \"" + std::string(phrase) + "\"\n";
    if (faults.empty()) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << faults << "the errors:\n" << run.errors;
}

}  // namespace qx::testing
