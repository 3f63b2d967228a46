# The warnings our own code is built with, the same in every build: host g++, the
# MinGW test build, the shipping sub-build and clang for the fuzz targets.
# Third-party headers (GoogleTest, xxHash, MinGW's Windows headers) come in as
# system headers, so what they do doesn't count. Nothing is left out of the set:
# the code meets all of it. With KARVELO_WERROR (on in both presets, so locally as
# in CI) a warning fails the build.
include_guard(GLOBAL)
option(KARVELO_WERROR "Fail the build on any warning in our own code" OFF)
set(KARVELO_WARNING_FLAGS -Wall -Wextra -Wpedantic -Wshadow -Wconversion)
if(KARVELO_WERROR)
  list(APPEND KARVELO_WARNING_FLAGS -Werror)
endif()
