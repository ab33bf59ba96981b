# The fuzz targets, shared by fuzz/CMakeLists.txt (libFuzzer programs) and tests/CMakeLists.txt (the
# same entry functions compiled into broadside_tests under their own names). Each target NAME lives in
# fuzz/NAME_fuzz.cpp, seeds in fuzz/corpus/NAME/, crash inputs in fuzz/regressions/NAME/.
set(BROADSIDE_FUZZ_TARGETS content settings console store)
set(BROADSIDE_FUZZ_SUPPORT ${CMAKE_CURRENT_LIST_DIR}/fuzz_game.cpp)
