# The programs we ship: the same cross build as mingw-i686.cmake, with the win32
# thread model and without thread-safe statics. Our programs start threads only
# through CreateThread and share no function-local statics with them, so neither
# winpthread nor the static-guard locks are needed; the tests keep the posix
# model (GoogleTest needs std::mutex). Built by the win32 preset as its
# "shipping" sub-build (see the root CMakeLists.txt).
include(${CMAKE_CURRENT_LIST_DIR}/mingw-i686.cmake)
set(CMAKE_C_COMPILER   i686-w64-mingw32-gcc-win32)
set(CMAKE_CXX_COMPILER i686-w64-mingw32-g++-win32)
set(CMAKE_CXX_FLAGS_INIT "-fno-threadsafe-statics")
