# orvconv.exe run under Wine as a user runs it, on a copy of a small project:
# a dry run that writes nothing, the conversion, a second run that leaves the
# converted files alone, a run that is refused before it writes anything,
# and a usage error. Run by ctest in the cross build (cmake/windows-tests.cmake):
#
#   cmake -DEMULATOR=<wine wrapper> -DORVCONV=<orvconv.exe> -DDATA=<tests/data> -DWORK=<scratch dir>
#         -P orvconv-wine-test.cmake

foreach(var EMULATOR ORVCONV DATA WORK)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "${var} is not set")
  endif()
endforeach()

function(fail)
  string(JOIN "" text ${ARGN})
  message(FATAL_ERROR "orvconv under Wine: ${text}")
endfunction()

# Runs orvconv.exe with the arguments given; sets STATUS, OUT and ERR.
function(run_orvconv)
  execute_process(COMMAND ${EMULATOR} ${ORVCONV} ${ARGN} RESULT_VARIABLE status OUTPUT_VARIABLE out
                  ERROR_VARIABLE err TIMEOUT 120)
  message(STATUS "orvconv ${ARGN}: exit ${status}\n${out}${err}")
  set(STATUS "${status}" PARENT_SCOPE)
  set(OUT "${out}" PARENT_SCOPE)
  set(ERR "${err}" PARENT_SCOPE)
endfunction()

function(expect_same actual expected)
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files "${actual}" "${expected}" RESULT_VARIABLE different)
  if(different)
    fail("${actual} differs from ${expected}")
  endif()
endfunction()

# The Windows name of a path of this machine, as Wine shows it (Z:\...).
function(windows_path path out)
  execute_process(COMMAND ${EMULATOR} winepath -w "${path}" OUTPUT_VARIABLE name OUTPUT_STRIP_TRAILING_WHITESPACE
                  RESULT_VARIABLE status)
  if(status OR name STREQUAL "")
    fail("winepath cannot name ${path}")
  endif()
  set(${out} "${name}" PARENT_SCOPE)
endfunction()

# The project: three form files (one with a name beyond ASCII, one without
# bindings), an old language file and one in the 1.50 layout, which is left
# alone.
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}/src" "${WORK}/lang")
file(COPY_FILE "${DATA}/forms/Form1.dfm" "${WORK}/src/Form1.dfm")
file(COPY_FILE "${DATA}/forms/Form2.dfm" "${WORK}/src/Förm2.dfm")
file(COPY_FILE "${DATA}/forms/Form12.dfm" "${WORK}/src/Form12.DFM")
file(COPY_FILE "${DATA}/lang/Example.lng" "${WORK}/lang/English.lng")
file(COPY_FILE "${DATA}/lang/German150.lng" "${WORK}/lang/German.LNG")
windows_path("${WORK}/src" source)
windows_path("${WORK}/lang" lang)

# A dry run reads everything and writes nothing.
run_orvconv(--source "${source}" --lang "${lang}" --dry-run)
if(NOT STATUS EQUAL 0 OR NOT OUT MATCHES "Dry run, nothing written: 3 form files read \\(2 to rewrite, 1 to leave as it is\\), 10 bindings collected, 1 language file to convert, 1 language file to leave alone")
  fail("the dry run did not report the project")
endif()
# The warnings name Förm2.dfm in the ANSI code page, as every other line
# does (this file spells it in UTF-8).
if(NOT OUT MATCHES "rm2\\.dfm: Form2\\." OR OUT MATCHES "Förm2")
  fail("the warnings do not name Förm2.dfm in the ANSI code page")
endif()
expect_same("${WORK}/src/Form1.dfm" "${DATA}/forms/Form1.dfm")
expect_same("${WORK}/lang/English.lng" "${DATA}/lang/Example.lng")

# The conversion.
run_orvconv(--source "${source}" --lang "${lang}")
if(NOT STATUS EQUAL 0 OR NOT ERR STREQUAL "")
  fail("the run failed")
endif()
if(NOT OUT MATCHES "Converting complete: 3 form files read \\(2 rewritten, 1 left as it was\\), 10 bindings collected, 1 language file converted, 1 language file left alone")
  fail("the run did not report the project")
endif()
expect_same("${WORK}/src/Form1.dfm" "${DATA}/forms/Form1.expected.dfm")
expect_same("${WORK}/src/Förm2.dfm" "${DATA}/forms/Form2.expected.dfm")
expect_same("${WORK}/src/Form12.DFM" "${DATA}/forms/Form12.expected.dfm")
expect_same("${WORK}/lang/German.LNG" "${DATA}/lang/German150.lng")
file(GLOB left RELATIVE "${WORK}" "${WORK}/src/*" "${WORK}/lang/*")
list(SORT left)
if(NOT left STREQUAL "lang/English.lng;lang/German.LNG;src/Form1.dfm;src/Form12.DFM;src/Förm2.dfm")
  fail("temporary files were left behind or files lost: ${left}")
endif()
# The language file is in the 2.00 layout, with the locale's month names in
# its header, its two texts and the bindings of both forms.
file(READ "${WORK}/lang/English.lng" head LIMIT 6 HEX)
if(NOT head STREQUAL "4c46322e3030") # "LF2.00"
  fail("English.lng does not begin with the 2.00 signature")
endif()
file(STRINGS "${WORK}/lang/English.lng" texts)
foreach(expected "January" "Hello" "World" "zLangHolder13.Title.Caption" "ListBox2.Items.Strings" "Form2")
  string(FIND "${texts}" "${expected}" at)
  if(at EQUAL -1)
    fail("English.lng does not hold \"${expected}\"")
  endif()
endforeach()

# A second run finds the forms without bindings, the converted file holding
# every binding and the 1.50 file: it changes nothing.
file(READ "${WORK}/lang/English.lng" converted HEX)
run_orvconv(--source "${source}" --lang "${lang}")
if(NOT STATUS EQUAL 0 OR NOT OUT MATCHES "0 bindings collected, 0 language files converted, 2 language files left alone")
  fail("the second run did not leave the files alone")
endif()
file(READ "${WORK}/lang/English.lng" again HEX)
if(NOT again STREQUAL converted)
  fail("the second run changed English.lng")
endif()

# A read-only old language file: the run is refused before anything is
# written, with the platform's message and the reason, and exit status 1.
file(COPY_FILE "${DATA}/forms/Form1.dfm" "${WORK}/src/Form1.dfm")
file(COPY_FILE "${DATA}/lang/Example.lng" "${WORK}/lang/Locked.lng")
file(CHMOD "${WORK}/lang/Locked.lng" PERMISSIONS OWNER_READ GROUP_READ WORLD_READ)
run_orvconv(--source "${source}" --lang "${lang}")
file(CHMOD "${WORK}/lang/Locked.lng" PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
if(NOT STATUS EQUAL 1 OR NOT ERR MATCHES "Cannot create file .*locked\\.lng: it is read-only")
  fail("a read-only language file was not refused")
endif()
expect_same("${WORK}/src/Form1.dfm" "${DATA}/forms/Form1.dfm")
expect_same("${WORK}/lang/Locked.lng" "${DATA}/lang/Example.lng")

# A source directory given with a separator at its end: one separator
# between it and each name. (A "\" before the closing quote would escape
# it on the command line Wine makes; the os tests cover "src\".)
run_orvconv(--source "${source}/" --lang "${lang}" --dry-run)
string(FIND "${OUT}" "src/Form1.dfm: " single)
string(FIND "${OUT}" "src/\\" doubled)
if(NOT STATUS EQUAL 0 OR single EQUAL -1 OR NOT doubled EQUAL -1)
  fail("a trailing separator was doubled in the paths")
endif()

# The help, as Windows users ask for it.
run_orvconv(/?)
if(NOT STATUS EQUAL 0 OR NOT OUT MATCHES "^Usage: orvconv ")
  fail("/? did not give the help")
endif()

# A usage error.
run_orvconv(--source "${source}")
if(NOT STATUS EQUAL 2 OR NOT ERR MATCHES "--lang is missing")
  fail("a missing --lang was not a usage error")
endif()

message(STATUS "orvconv under Wine: every step as expected")
