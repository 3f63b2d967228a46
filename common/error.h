// The one exception type of our code: a failure with the message the user sees.
// Derived from std::exception only, so a program does not link the standard
// library's exception classes (and the old string type they bring along).
#pragma once

#include <exception>
#include <string>

namespace karvelo {

class Error : public std::exception {
public:
    explicit Error(std::string message) : message_(std::move(message)) {}
    const char* what() const noexcept override;

private:
    std::string message_;
};

}  // namespace karvelo
