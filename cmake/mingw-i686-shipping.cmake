# The programs we ship: the same cross build as mingw-i686.cmake, with the win32
# thread model and without thread-safe statics. Our programs start threads only
# through CreateThread and share no function-local statics with them, so neither
# winpthread nor the static-guard locks are needed; the tests keep the posix
# model (GoogleTest needs std::mutex). Built by the win32 preset as its
# "shipping" sub-build (see the root CMakeLists.txt).
include(${CMAKE_CURRENT_LIST_DIR}/mingw-i686.cmake)
set(CMAKE_C_COMPILER   i686-w64-mingw32-gcc-win32)
set(CMAKE_CXX_COMPILER i686-w64-mingw32-g++-win32)

# Link-time optimisation: the linker cannot drop a function it does not call, since
# the unwind table (.eh_frame, kept whole) refers to every function of every object
# it links; whole-program optimisation drops them before code is made, and inlines
# across sources. GCC 12 for MinGW fails inside LTO on the one-body constructors
# that -Os makes by default, so the usual two constructor symbols are made instead.
set(CMAKE_INTERPROCEDURAL_OPTIMIZATION ON)

# No RTTI either: exceptions carry their own type information, and a window found
# by its handle says what it is (ui::Window::FromHandleAs).
#
# Added by the root CMakeLists.txt to every C++ source of this build (a variable read
# at each configure, so that a change here reaches build trees made before it).
set(KARVELO_SHIPPING_CXX_FLAGS -fno-threadsafe-statics -fno-rtti -fno-declone-ctor-dtor)
# The whole program optimised as one piece: the code the partitions would each
# keep a copy of is made once.
set(KARVELO_SHIPPING_LINK_FLAGS -flto-partition=one)
