# Cross-building for 64-bit Windows with mingw-w64 (Debian's
# g++-mingw-w64-x86-64), and running what was built under Wine:
#
#   cmake -S . -B build-win -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake
#
# The POSIX threading flavour of the compiler is taken when it is there, so
# that std::thread and std::mutex are available; everything is linked
# statically, so that the programs need no DLL of the compiler at run time.
# Tests and programs run through cmake/wine-emulator.sh (CMake's
# CROSSCOMPILING_EMULATOR), which ctest and GoogleTest's test discovery use.

set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(ORV_MINGW_TRIPLE x86_64-w64-mingw32)

find_program(ORV_MINGW_CXX NAMES ${ORV_MINGW_TRIPLE}-g++-posix ${ORV_MINGW_TRIPLE}-g++ REQUIRED)
find_program(ORV_MINGW_CC NAMES ${ORV_MINGW_TRIPLE}-gcc-posix ${ORV_MINGW_TRIPLE}-gcc REQUIRED)
find_program(ORV_MINGW_RC NAMES ${ORV_MINGW_TRIPLE}-windres)
set(CMAKE_CXX_COMPILER ${ORV_MINGW_CXX})
set(CMAKE_C_COMPILER ${ORV_MINGW_CC})
if(ORV_MINGW_RC)
  set(CMAKE_RC_COMPILER ${ORV_MINGW_RC})
endif()

# Libraries and headers come from the cross root only; programs from the host.
set(CMAKE_FIND_ROOT_PATH /usr/${ORV_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/wine-emulator.sh)
