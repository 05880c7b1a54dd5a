// The outcome of a host-side step that can fail: its value, or the HostError
// that tells what went wrong (see host_error.h). [[nodiscard]], so that no
// failure is dropped on its way to the host's main.
#pragma once

#include <concepts>
#include <type_traits>
#include <utility>
#include <variant>

#include "platform/host_error.h"

namespace qx::platform {

template <typename T>
class Result;

// What a Result<T>'s value is made from: a T, or anything a T is made from
// (a pointer to a derived class); never an error or another Result.
template <typename U, typename T>
concept MakesValueOf = std::constructible_from<T, U&&> && !std::same_as<std::remove_cvref_t<U>, HostError> &&
                       !std::same_as<std::remove_cvref_t<U>, Result<T>>;

template <typename T>
class [[nodiscard]] Result {
public:
    template <MakesValueOf<T> U = T>
    Result(U&& value) : outcome_(std::in_place_index<0>, std::forward<U>(value)) {}
    Result(HostError error) : outcome_(std::in_place_index<1>, std::move(error)) {}

    bool has_value() const { return outcome_.index() == 0; }
    explicit operator bool() const { return has_value(); }

    // Only with has_value().
    T& value() & { return std::get<0>(outcome_); }
    const T& value() const& { return std::get<0>(outcome_); }
    T&& value() && { return std::get<0>(std::move(outcome_)); }
    T& operator*() & { return value(); }
    const T& operator*() const& { return value(); }
    T&& operator*() && { return std::move(*this).value(); }
    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }

    // Only without has_value().
    const HostError& error() const& { return std::get<1>(outcome_); }
    HostError&& error() && { return std::get<1>(std::move(outcome_)); }

private:
    std::variant<T, HostError> outcome_;
};

}  // namespace qx::platform
