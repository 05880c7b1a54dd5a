// The outcome of a host-side step: a value or the error that stands for it.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>

#include "platform/result.h"

namespace qx::platform {
namespace {

// The virtual destructor is needed because a Square is deleted through a pointer to Shape.
struct Shape {
    virtual ~Shape() = default;
    virtual int corners() const = 0;
};

struct Square final : Shape {
    int corners() const override { return 4; }
};

// Both returns rely on conversion to Result: an error on one path, a value on the other.
Result<std::unique_ptr<Shape>> make_shape(bool works) {
    if (!works) return HostError{"no shape", kInternalErrorStatus};
    auto square = std::make_unique<Square>();
    return square;  // a pointer to the derived class stands for the value
}

TEST(HostResult, HoldsAMoveOnlyValueMadeFromWhatConvertsToIt) {
    Result<std::unique_ptr<Shape>> shape = make_shape(true);
    ASSERT_TRUE(shape.has_value());
    EXPECT_TRUE(shape);
    EXPECT_EQ((*shape)->corners(), 4);
    EXPECT_EQ(shape.value()->corners(), 4);
    // Moves the pointer out of the result, which is why shape is not const; afterwards the result
    // holds a null pointer and must not be followed.
    const std::unique_ptr<Shape> taken = std::move(*shape);
    EXPECT_EQ(taken->corners(), 4);
}

TEST(HostResult, HoldsTheErrorWithItsMessageAndStatus) {
    Result<std::unique_ptr<Shape>> shape = make_shape(false);
    ASSERT_FALSE(shape.has_value());
    EXPECT_FALSE(shape);
    EXPECT_EQ(shape.error().message, "no shape");
    EXPECT_EQ(shape.error().status, kInternalErrorStatus);
    // An error can move into a result of another value type, so a caller can pass a failure up
    // with its message and status unchanged.
    const Result<std::string> passed_on = std::move(shape).error();
    ASSERT_FALSE(passed_on);
    EXPECT_EQ(passed_on.error().message, "no shape");
    EXPECT_EQ(passed_on.error().status, kInternalErrorStatus);

    // An error made without a status gets the general one.
    const Result<std::string> plain = HostError{"bad word"};
    EXPECT_EQ(plain.error().status, kHostErrorStatus);
}

TEST(HostResult, ReachesTheValuesMembers) {
    Result<std::string> text = std::string("abc");
    ASSERT_TRUE(text);
    EXPECT_EQ(text->size(), 3u);
    // The arrow reaches the held string itself and not a copy, so the change shows through every
    // later access.
    text->push_back('d');
    EXPECT_EQ(*text, "abcd");
    const Result<std::string>& seen = text;
    EXPECT_EQ(seen.value(), "abcd");
}

}  // namespace
}  // namespace qx::platform
