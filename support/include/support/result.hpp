// The result of a call that can fail: a value, or an error message for the user.
// (Our own small type: clang-14 cannot use libstdc++'s <expected>.)
#pragma once

#include <string>
#include <utility>
#include <variant>

namespace support {

struct Error {
    std::string message;
};

template <class T>
class [[nodiscard]] Result {
public:
    Result(T value) : state_(std::in_place_index<0>, std::move(value)) {}
    Result(Error error) : state_(std::in_place_index<1>, std::move(error)) {}

    bool ok() const { return state_.index() == 0; }
    explicit operator bool() const { return ok(); }

    T& value() & { return std::get<0>(state_); }
    const T& value() const& { return std::get<0>(state_); }
    T&& value() && { return std::get<0>(std::move(state_)); }
    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }
    T& operator*() & { return value(); }
    const T& operator*() const& { return value(); }

    const std::string& error() const { return std::get<1>(state_).message; }

private:
    std::variant<T, Error> state_;
};

// For calls that produce nothing but can fail.
struct Unit {};
using Status = Result<Unit>;
inline Status success() { return Unit{}; }

inline Error fail(std::string message) { return Error{std::move(message)}; }

}  // namespace support
