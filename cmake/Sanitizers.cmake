# Instrumented builds. Each wants its own build folder.
#
# TELVARO_SANITIZE: AddressSanitizer and UndefinedBehaviorSanitizer on
# everything we build; the first report ends the program with an error.
# TELVARO_FUZZ: libFuzzer targets in fuzz/ (clang only), with both sanitizers.
option(TELVARO_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
option(TELVARO_FUZZ "Build only the core and the libFuzzer targets (clang)" OFF)

if(TELVARO_SANITIZE OR TELVARO_FUZZ)
  # float-cast-overflow (a double too large for the integer it is cast to)
  # is part of clang's "undefined" but must be named for g++.
  set(TELVARO_SANITIZER_FLAGS
    -fsanitize=address,undefined,float-cast-overflow
    -fno-sanitize-recover=all
    -fno-omit-frame-pointer)
  add_compile_options(${TELVARO_SANITIZER_FLAGS})
  add_link_options(${TELVARO_SANITIZER_FLAGS})
endif()

if(TELVARO_SANITIZE)
  # Default options and third-party leak suppressions, in every program.
  add_library(telvaro_sanitizer_defaults OBJECT ${CMAKE_CURRENT_LIST_DIR}/sanitizer_defaults.cpp)
  link_libraries(telvaro_sanitizer_defaults)
endif()

if(TELVARO_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "TELVARO_FUZZ needs clang (libFuzzer): configure with -DCMAKE_CXX_COMPILER=clang++")
  endif()
  # Coverage for the whole core; the fuzz targets link libFuzzer's main.
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()
