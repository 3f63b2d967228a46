/*
 * what() returns the stored message's characters, valid while the Error lives.
 */
#include "common/error.h"

namespace karvelo {

const char* Error::what() const noexcept { return message_.c_str(); }

}  // namespace karvelo
