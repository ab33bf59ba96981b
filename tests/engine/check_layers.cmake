# Fails when the engine's layering is broken, by reading the #include lines of the source tree:
#   - nothing under engine/ includes game/ or app/;
#   - nothing under engine/core/ includes engine/render, engine/audio, engine/ui, engine/store or
#     engine/input (the core is the bottom layer; those register with it instead);
#   - nothing under engine/input/ includes engine/render (raw pointers go to the interface through
#     engine/ui's PointerTarget).
# Usage: cmake -DSOURCE_DIR=<root holding engine/> -P check_layers.cmake
if(NOT SOURCE_DIR)
  message(FATAL_ERROR "check_layers: SOURCE_DIR is not set")
endif()
if(NOT IS_DIRECTORY "${SOURCE_DIR}/engine/core")
  message(FATAL_ERROR "check_layers: ${SOURCE_DIR}/engine/core is not a directory")
endif()

set(violations "")
# check(<directory under SOURCE_DIR> <regex of forbidden include paths> <reason>)
function(check dir forbidden reason)
  file(GLOB_RECURSE files "${SOURCE_DIR}/${dir}/*.h" "${SOURCE_DIR}/${dir}/*.hpp" "${SOURCE_DIR}/${dir}/*.cpp"
       "${SOURCE_DIR}/${dir}/*.inl")
  foreach(f IN LISTS files)
    file(STRINGS "${f}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<]")
    foreach(line IN LISTS lines)
      if(line MATCHES "#[ \t]*include[ \t]*[\"<]([^\">]+)[\">]")
        set(path "${CMAKE_MATCH_1}")
        if(path MATCHES "${forbidden}")
          file(RELATIVE_PATH rel "${SOURCE_DIR}" "${f}")
          list(APPEND violations "${rel} includes ${path} (${reason})")
        endif()
      endif()
    endforeach()
  endforeach()
  set(violations "${violations}" PARENT_SCOPE)
endfunction()

check(engine "^(game|app)/" "the engine never includes the game or the application")
check(engine/core "^engine/(render|audio|ui|store|input)/" "the core depends on nothing above it")
check(engine/input "^engine/render/" "input hands pointers to the interface through engine/ui")

if(violations)
  list(LENGTH violations n)
  string(REPLACE ";" "\n  " listed "${violations}")
  message(FATAL_ERROR "check_layers: ${n} include(s) break the engine's layering:\n  ${listed}")
endif()
message(STATUS "check_layers: the engine's layering holds")
