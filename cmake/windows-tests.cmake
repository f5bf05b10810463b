# The tests of the cross build for Windows (cmake/mingw-w64.cmake), which
# run under Wine through the CROSSCOMPILING_EMULATOR.
#
# GoogleTest is built from its sources (Debian's libgtest-dev ships them in
# /usr/src/googletest) with the cross compiler, and stands in for
# find_package(GTest). The end-to-end run of orvconv.exe is added here too.

include(FetchContent)

set(ORV_GOOGLETEST_SOURCE_DIR /usr/src/googletest CACHE PATH "GoogleTest sources for the cross build")
if(NOT EXISTS ${ORV_GOOGLETEST_SOURCE_DIR}/CMakeLists.txt)
  message(FATAL_ERROR "GoogleTest sources not found in ${ORV_GOOGLETEST_SOURCE_DIR} (Debian: libgtest-dev)")
endif()

set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
# GoogleTest's own Win32 threads, not the POSIX layer of the compiler.
set(gtest_disable_pthreads ON CACHE BOOL "" FORCE)
FetchContent_Declare(GTest SOURCE_DIR ${ORV_GOOGLETEST_SOURCE_DIR} OVERRIDE_FIND_PACKAGE)
# The warnings of our own code are not asked of GoogleTest's.
get_directory_property(ORV_SAVED_DIR_OPTIONS COMPILE_OPTIONS)
set_directory_properties(PROPERTIES COMPILE_OPTIONS "")
FetchContent_MakeAvailable(GTest)
set_directory_properties(PROPERTIES COMPILE_OPTIONS "${ORV_SAVED_DIR_OPTIONS}")

# orvconv.exe as a user runs it: a project converted under Wine, checked
# byte for byte (cmake/orvconv-wine-test.cmake).
add_test(NAME orvconv_under_wine
         COMMAND ${CMAKE_COMMAND} "-DEMULATOR=${CMAKE_CROSSCOMPILING_EMULATOR}" "-DORVCONV=$<TARGET_FILE:orvconv>"
                 "-DDATA=${ORV_TEST_DATA}" "-DWORK=${CMAKE_BINARY_DIR}/orvconv-under-wine"
                 -P ${CMAKE_CURRENT_LIST_DIR}/orvconv-wine-test.cmake)

# The window orv_conv.exe as a user drives it, on the X display of
# scripts/test-windows.sh: a project converted by typing and clicking,
# checked byte for byte against orvconv.exe's conversion
# (cmake/orv_conv-wine-test.sh), and a screenshot. The tests that show
# windows take the display one at a time, so that none takes the
# keyboard's focus from another.
if(TARGET orv_conv)
  add_test(NAME orv_conv_under_wine
           COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/orv_conv-wine-test.sh ${CMAKE_CROSSCOMPILING_EMULATOR}
                   $<TARGET_FILE:orv_conv> $<TARGET_FILE:orvconv> ${ORV_TEST_DATA}
                   ${CMAKE_BINARY_DIR}/orv_conv-under-wine ${CMAKE_BINARY_DIR}/window-windows.png)
  set_tests_properties(orv_conv_under_wine PROPERTIES RESOURCE_LOCK display TIMEOUT 300)
  # "orv_conv /?" gives the help where it can be read: here on the pipe
  # that ctest reads, without a window.
  add_test(NAME orv_conv_help_under_wine COMMAND ${CMAKE_CROSSCOMPILING_EMULATOR} $<TARGET_FILE:orv_conv> /?)
  set_tests_properties(orv_conv_help_under_wine PROPERTIES
    PASS_REGULAR_EXPRESSION "^Usage: orv_conv \\[SOURCE_DIR \\[LANG_DIR\\]\\]\n.*  /\\?, --help ")
endif()
