// The two result types of the host-side libraries (pe/, package/, cli/ and
// the layers beside them): Result<T>, a value or a message saying what went
// wrong, and Status, success or such a message. Library code reports every
// failure this way and never lets an exception escape. Either is made from a
// failure by `return Fail("message");`.
//
// Where callers act differently on different failures, the function's header
// names an enum of failure kinds whose first value (0) means success; it
// fails with `return Fail(Kind::X, "message");` and callers ask
// `result.KindAs<Kind>()`. A success, and a failure made without a kind,
// has kind 0.
#pragma once

#include <optional>
#include <string>
#include <type_traits>
#include <utility>

namespace veltrane {

// A failure's message, and its kind where the function names kinds, on its
// way into a Result or a Status.
struct [[nodiscard]] Failure {
    std::string message;
    int kind = 0;
};

inline Failure Fail(std::string message) {
    return Failure{std::move(message)};
}

template <typename Kind>
    requires std::is_enum_v<Kind>
Failure Fail(Kind kind, std::string message) {
    return Failure{std::move(message), static_cast<int>(kind)};
}

template <typename T>
struct [[nodiscard]] Result {
    std::optional<T> value;
    std::string error;  // set exactly when value is empty
    int kind = 0;       // the failure's kind; 0 with a value

    Result() = default;
    Result(Failure failure) : error(std::move(failure.message)), kind(failure.kind) {}

    static Result Fail(std::string message) { return Failure{std::move(message)}; }
    static Result Ok(T v) {
        Result result;
        result.value = std::move(v);
        return result;
    }
    explicit operator bool() const { return value.has_value(); }
    template <typename Kind>
    Kind KindAs() const {
        return static_cast<Kind>(kind);
    }
    T& operator*() { return *value; }
    const T& operator*() const { return *value; }
    T* operator->() { return &*value; }
    const T* operator->() const { return &*value; }
};

// The result of an operation that yields nothing but success or a message.
struct [[nodiscard]] Status {
    std::string error;  // empty on success
    int kind = 0;       // the failure's kind; 0 on success

    Status() = default;
    Status(Failure failure) : error(std::move(failure.message)), kind(failure.kind) {}

    static Status Ok() { return {}; }
    static Status Fail(std::string message) { return Failure{std::move(message)}; }
    explicit operator bool() const { return error.empty() && kind == 0; }
    template <typename Kind>
    Kind KindAs() const {
        return static_cast<Kind>(kind);
    }
};

}  // namespace veltrane
