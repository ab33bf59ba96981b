# The browser build (emscripten; scripts/web.sh configures it against the prefix web/deps.sh makes).
# WebGL 2 is OpenGL ES 3.0, fonts travel in the page's data instead of being found by fontconfig,
# analytics go out through fetch from the frame loop (no libcurl, no threads), and the game is a static
# site: index.html, broadside.js, broadside.wasm, broadside.data, the manifest, the offline worker.
set(BROADSIDE_TESTS OFF CACHE BOOL "" FORCE)
set(BROADSIDE_BENCH OFF CACHE BOOL "" FORCE)
set(BROADSIDE_WEB_SITE ${CMAKE_BINARY_DIR}/site CACHE PATH "where the static site is written")
set(BROADSIDE_WEB_FONTS /usr/share/fonts/truetype CACHE PATH "where fonts-dejavu-core and fonts-noto-core put their files")

# Stand-ins for what the desktop build finds on the system.
add_library(PkgConfig::EPOXY INTERFACE IMPORTED)
target_include_directories(PkgConfig::EPOXY INTERFACE ${CMAKE_CURRENT_LIST_DIR}/include)
add_library(PkgConfig::FONTCONFIG INTERFACE IMPORTED)
add_library(CURL::libcurl INTERFACE IMPORTED)
add_library(Threads::Threads INTERFACE IMPORTED)
# Static installs of SDL2_ttf and SDL2_mixer name their targets -static. Never link "-lSDL2_mixer":
# emcc takes that name for its own port and fails on Debian's frozen cache.
add_library(SDL2_ttf::SDL2_ttf ALIAS SDL2_ttf::SDL2_ttf-static)
add_library(SDL2_mixer::SDL2_mixer ALIAS SDL2_mixer::SDL2_mixer-static)

# Exceptions are caught in the game (JSON, CLI11, the console); emscripten's default aborts on a throw.
add_compile_options(-fexceptions)
add_link_options(-fexceptions)

# The executable `target` becomes the site in its build folder.
function(broadside_web_site target)
  set(web ${CMAKE_SOURCE_DIR}/web)
  target_sources(broadside_app PRIVATE ${web}/browser_game.cpp ${web}/fetch_transport.cpp)
  set_target_properties(${target} PROPERTIES SUFFIX ".js"
    RUNTIME_OUTPUT_DIRECTORY ${BROADSIDE_WEB_SITE}
    LINK_DEPENDS "${web}/page.js;${web}/sdl2-js-deps.json")
  target_link_options(${target} PRIVATE
    -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2 -sALLOW_MEMORY_GROWTH=1 -sFETCH=1 -lidbfs.js
    "-sEXPORTED_RUNTIME_METHODS=[ccall,cwrap,UTF8ToString]"
    # SDL's JavaScript needs these, which only emcc's own SDL port would have pulled in.
    "-sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${web}/sdl2-js-deps.json"
    "--pre-js=${web}/page.js"
    "--preload-file=${CMAKE_SOURCE_DIR}/content@/content"
    "--preload-file=${BROADSIDE_WEB_FONTS}/dejavu/DejaVuSans.ttf@/fonts/DejaVuSans.ttf"
    "--preload-file=${BROADSIDE_WEB_FONTS}/dejavu/DejaVuSans-Bold.ttf@/fonts/DejaVuSans-Bold.ttf"
    "--preload-file=${BROADSIDE_WEB_FONTS}/noto/NotoSansArabic-Regular.ttf@/fonts/NotoSansArabic-Regular.ttf")
  foreach(file index.html manifest.webmanifest sw.js icon.svg icon-192.png icon-512.png)
    configure_file(${web}/${file} ${BROADSIDE_WEB_SITE}/${file} COPYONLY)
  endforeach()
endfunction()
