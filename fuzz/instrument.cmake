# Included by the top-level CMakeLists before any library when BROADSIDE_FUZZ is on: every library is
# built with libFuzzer's coverage hooks and with AddressSanitizer and UndefinedBehaviorSanitizer, so
# the fuzzer sees the edges of the code it drives and any memory or UB fault stops it at once.
if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  message(FATAL_ERROR "BROADSIDE_FUZZ needs clang (libFuzzer): configure with -DCMAKE_CXX_COMPILER=clang++ "
                      "-DCMAKE_C_COMPILER=clang, or run scripts/fuzz.sh")
endif()
add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer
                    -fno-sanitize-recover=undefined)
add_link_options(-fsanitize=address,undefined)
