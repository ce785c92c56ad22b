# The hostile-input build: clang with libFuzzer. Every object carries the
# fuzzer's coverage and the sanitizers, so a run sees into the code under test
# and stops at the first overflow or undefined operation.
if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  message(FATAL_ERROR "TOVRIN_FUZZ needs clang: -DCMAKE_CXX_COMPILER=clang++")
endif()
# Enough optimisation for speed, line tables for the reports, and a build
# that stays quick in CI.
# project() leaves an empty entry for a build type named on the command line,
# which a cached default would not replace.
if(NOT CMAKE_CXX_FLAGS_FUZZ)
  set(CMAKE_CXX_FLAGS_FUZZ "-O1 -gline-tables-only" CACHE STRING "Flags of the Fuzz build type" FORCE)
endif()
set(TOVRIN_FUZZ_SECONDS 10 CACHE STRING "How long ctest runs each fuzz target, in seconds")
add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined
  -fno-omit-frame-pointer)
add_link_options(-fsanitize=address,undefined)
