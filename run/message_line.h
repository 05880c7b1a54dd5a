// A message line built in a fixed buffer; what does not fit is cut off.
#pragma once

#include <array>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace qx::run {

// Each add returns the line itself, so that calls can be chained.
class MessageLine {
public:
    MessageLine& add(std::string_view text) {
        for (const char c : text) add_char(c);
        return *this;
    }
    MessageLine& add(std::span<const std::uint8_t> bytes) {
        for (const std::uint8_t c : bytes) add_char(static_cast<char>(c));
        return *this;
    }
    // Ten digits are enough for the largest value, 4294967295, so the conversion always fits.
    MessageLine& add(std::uint32_t number) {
        std::array<char, 10> digits{};
        const auto [end, error] = std::to_chars(digits.begin(), digits.end(), number);
        if (error == std::errc{}) add(std::string_view(digits.data(), static_cast<std::size_t>(end - digits.data())));
        return *this;
    }
    // The other adds all end here, which keeps the limit in one place: once 1024 characters are
    // held, further ones are dropped.
    MessageLine& add_char(char c) {
        if (length_ < buffer_.size()) buffer_[length_++] = c;
        return *this;
    }
    // The view points into the buffer, so it must not outlive the line.
    std::string_view text() const { return {buffer_.data(), length_}; }

private:
    std::array<char, 1024> buffer_{};
    std::size_t length_ = 0;
};

}  // namespace qx::run
