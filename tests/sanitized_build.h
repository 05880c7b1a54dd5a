// Whether the tests run in a build with AddressSanitizer, where every run of
// the program costs many times as much: the long tests scale themselves down
// there, keeping their point.
#pragma once

namespace qx::testing {

#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool kSanitized = true;
#else
inline constexpr bool kSanitized = false;
#endif
#else
inline constexpr bool kSanitized = false;
#endif

}  // namespace qx::testing
