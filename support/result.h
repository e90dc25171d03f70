// The two result types of the host-side libraries (pe/, package/, cli/ and
// the layers beside them): Result<T>, a value or a message saying what went
// wrong, and Status, success or such a message. Library code reports every
// failure this way and never lets an exception escape. Either is made from a
// failure by `return Fail("message");`.
#pragma once

#include <optional>
#include <string>
#include <utility>

namespace veltrane {

// A failure's message on its way into a Result or a Status.
struct [[nodiscard]] Failure {
    std::string message;
};

inline Failure Fail(std::string message) {
    return Failure{std::move(message)};
}

template <typename T>
struct [[nodiscard]] Result {
    std::optional<T> value;
    std::string error;  // set exactly when value is empty

    Result() = default;
    Result(Failure failure) : error(std::move(failure.message)) {}

    static Result Fail(std::string message) { return Failure{std::move(message)}; }
    static Result Ok(T v) {
        Result result;
        result.value = std::move(v);
        return result;
    }
    explicit operator bool() const { return value.has_value(); }
    T& operator*() { return *value; }
    const T& operator*() const { return *value; }
    T* operator->() { return &*value; }
    const T* operator->() const { return &*value; }
};

// The result of an operation that yields nothing but success or a message.
struct [[nodiscard]] Status {
    std::string error;  // empty on success

    Status() = default;
    Status(Failure failure) : error(std::move(failure.message)) {}

    static Status Ok() { return {}; }
    static Status Fail(std::string message) { return Failure{std::move(message)}; }
    explicit operator bool() const { return error.empty(); }
};

}  // namespace veltrane
