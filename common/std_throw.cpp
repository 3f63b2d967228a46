// The standard library reports misuse (string too long, index out of range...)
// through these helpers. The library's own versions throw std::logic_error and
// its kin, which bring the old copy-on-write string with them; ours throw
// karvelo::Error with the same message. Every helper of the library's object is
// defined here, so that object is never linked beside this one.
#include "common/error.h"

#include <cstdarg>
#include <cstdint>
#include <new>
#include <typeinfo>

namespace {

// The library's messages use only %zu, %s and %%, as its own formatter does.
std::string formatLibraryMessage(const char* format, va_list args) {
    std::string out;
    for (const char* p = format; *p; ++p) {
        if (*p != '%') {
            out += *p;
        } else if (p[1] == '%') {
            out += '%';
            ++p;
        } else if (p[1] == 's') {
            const char* s = va_arg(args, const char*);
            out += s ? s : "(null)";
            ++p;
        } else if (p[1] == 'z' && p[2] == 'u') {
            out += std::to_string(va_arg(args, std::size_t));
            p += 2;
        } else {
            out += *p;
        }
    }
    return out;
}

}  // namespace

namespace std {

void __throw_bad_exception() { throw std::bad_exception(); }
void __throw_bad_alloc() { throw std::bad_alloc(); }
void __throw_bad_array_new_length() { throw std::bad_array_new_length(); }
void __throw_bad_cast() { throw std::bad_cast(); }
void __throw_bad_typeid() { throw std::bad_typeid(); }
void __throw_logic_error(const char* s) { throw karvelo::Error(s); }
void __throw_domain_error(const char* s) { throw karvelo::Error(s); }
void __throw_invalid_argument(const char* s) { throw karvelo::Error(s); }
void __throw_length_error(const char* s) { throw karvelo::Error(s); }
void __throw_out_of_range(const char* s) { throw karvelo::Error(s); }
void __throw_runtime_error(const char* s) { throw karvelo::Error(s); }
void __throw_range_error(const char* s) { throw karvelo::Error(s); }
void __throw_overflow_error(const char* s) { throw karvelo::Error(s); }
void __throw_underflow_error(const char* s) { throw karvelo::Error(s); }

void __throw_out_of_range_fmt(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::string message = formatLibraryMessage(format, args);
    va_end(args);
    throw karvelo::Error(std::move(message));
}

}  // namespace std
