# The game in a browser page (emscripten, WebGL2): the desktop's platform layer less what the
# browser does otherwise (the window, GL loading, fontconfig, espeak-ng, threads, program
# binaries), with the browser's own files (platform/*/*_web.cpp) in their place, and the page's
# files from web/. Made as static files in ${CMAKE_BINARY_DIR}/page, servable by any host.
#
# Inputs made by native tools, before this build (scripts/web.sh makes them):
#   PW_WEB_CLIP_PACK   the spoken clips (make_clip_pack)
#   PW_WEB_ICON_DIR    pondwords-192.png and pondwords-512.png (make_icon DIR 192 512)
set(PW_WEB_CLIP_PACK "" CACHE FILEPATH "The spoken clips, made by the native make_clip_pack")
set(PW_WEB_ICON_DIR "" CACHE PATH "The web app's icons, made by the native make_icon")
set(PW_WEB_FONT_DIR "/usr/share/fonts/truetype/noto" CACHE PATH "Where Debian's fonts-noto-core puts its fonts")

find_path(PW_SDL2_INCLUDE SDL.h PATH_SUFFIXES SDL2 REQUIRED)
foreach(lib SDL2_ttf harfbuzz freetype png16 z SDL2)
  find_library(PW_LIB_${lib} ${lib} REQUIRED)
endforeach()

set(PW_WEB_DESKTOP_ONLY window/window.cpp render/gl.cpp audio/speech.cpp text/system_fonts.cpp text/builtin_fonts.cpp
  window/thread_policy.cpp render/shader_header.cpp)
set(PW_WEB_PLATFORM_SOURCES)
foreach(src ${PW_PLATFORM_SOURCES})
  file(RELATIVE_PATH name ${CMAKE_CURRENT_SOURCE_DIR}/platform ${src})
  if(NOT name IN_LIST PW_WEB_DESKTOP_ONLY)
    list(APPEND PW_WEB_PLATFORM_SOURCES ${src})
  endif()
endforeach()

add_library(pw_platform STATIC ${PW_WEB_PLATFORM_SOURCES} ${PW_PLATFORM_WEB_SOURCES})
target_include_directories(pw_platform PUBLIC ${PW_SDL2_INCLUDE})
target_link_libraries(pw_platform PUBLIC pw_engine ${PW_LIB_SDL2_ttf} ${PW_LIB_harfbuzz} ${PW_LIB_freetype}
  ${PW_LIB_png16} ${PW_LIB_z} ${PW_LIB_SDL2})
# gl.h takes its function types from GL ES 3.0's header.
target_compile_definitions(pw_platform PUBLIC PW_GL_HEADER="platform/render/gl_types_web.h")

# The data package, preloaded before main: the two fonts and the spoken clips at fixed paths.
set(PW_WEB_DATA ${CMAKE_BINARY_DIR}/page-data)
set(PW_WEB_PAGE ${CMAKE_BINARY_DIR}/page)
if(NOT PW_WEB_CLIP_PACK OR NOT EXISTS ${PW_WEB_CLIP_PACK})
  message(FATAL_ERROR "PW_WEB_CLIP_PACK names no file (scripts/web.sh makes it with the native build)")
endif()
add_custom_command(OUTPUT ${PW_WEB_DATA}/fonts/latin.ttf ${PW_WEB_DATA}/fonts/arabic.ttf ${PW_WEB_DATA}/data/clips.pack
  COMMAND ${CMAKE_COMMAND} -E make_directory ${PW_WEB_DATA}/fonts ${PW_WEB_DATA}/data
  COMMAND ${CMAKE_COMMAND} -E copy ${PW_WEB_FONT_DIR}/NotoSans-Bold.ttf ${PW_WEB_DATA}/fonts/latin.ttf
  COMMAND ${CMAKE_COMMAND} -E copy ${PW_WEB_FONT_DIR}/NotoNaskhArabic-Regular.ttf ${PW_WEB_DATA}/fonts/arabic.ttf
  COMMAND ${CMAKE_COMMAND} -E copy ${PW_WEB_CLIP_PACK} ${PW_WEB_DATA}/data/clips.pack
  DEPENDS ${PW_WEB_CLIP_PACK} ${PW_WEB_FONT_DIR}/NotoSans-Bold.ttf ${PW_WEB_FONT_DIR}/NotoNaskhArabic-Regular.ttf
  COMMENT "Gathering the page's data package")
add_custom_target(pondwords_page_data DEPENDS ${PW_WEB_DATA}/fonts/latin.ttf ${PW_WEB_DATA}/fonts/arabic.ttf
  ${PW_WEB_DATA}/data/clips.pack)

add_executable(pondwords_page app/web_main.cpp)
add_dependencies(pondwords_page pondwords_page_data)
set_target_properties(pondwords_page PROPERTIES OUTPUT_NAME pondwords SUFFIX ".js"
  RUNTIME_OUTPUT_DIRECTORY ${PW_WEB_PAGE})
target_link_libraries(pondwords_page PRIVATE pw_app pw_platform)
target_link_options(pondwords_page PRIVATE
  -sENVIRONMENT=web
  -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2
  -sALLOW_MEMORY_GROWTH=1
  -lidbfs.js
  # SDL built from its own source (not emscripten's port) calls these from its JavaScript;
  # named in a file, since their '$' does not pass through the build tool's command lines.
  -sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${CMAKE_CURRENT_SOURCE_DIR}/web/library_funcs.json
  "-sEXPORTED_FUNCTIONS=['_main','_malloc','_free','_pw_state_json','_pw_where','_pw_memory_bytes']"
  "-sEXPORTED_RUNTIME_METHODS=['UTF8ToString','ccall','FS']"
  --js-library ${CMAKE_CURRENT_SOURCE_DIR}/web/canvas_ratio.js
  --preload-file ${PW_WEB_DATA}@/)
set_property(TARGET pondwords_page APPEND PROPERTY LINK_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/web/canvas_ratio.js)

# The page around the game, the offline copy's worker, the app's manifest and icons. The
# worker's cache is named after a hash of every file it serves, so a new build replaces it.
# Laid out at every build (a copy and a hash): an edit of the page's own files needs no relink.
add_custom_target(pondwords_page_files ALL
  COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_CURRENT_SOURCE_DIR}/web/index.html ${CMAKE_CURRENT_SOURCE_DIR}/web/manifest.webmanifest ${PW_WEB_PAGE}/
  COMMAND ${CMAKE_COMMAND} -E copy ${PW_WEB_ICON_DIR}/pondwords-192.png ${PW_WEB_ICON_DIR}/pondwords-512.png ${PW_WEB_PAGE}/
  COMMAND ${CMAKE_COMMAND} -DPAGE=${PW_WEB_PAGE} -DWORKER=${CMAKE_CURRENT_SOURCE_DIR}/web/sw.js
    -P ${CMAKE_CURRENT_SOURCE_DIR}/cmake/web_worker.cmake
  COMMENT "Laying out the page")
add_dependencies(pondwords_page_files pondwords_page)

# The benchmark's two reference pages (bench/web/run.mjs builds and runs them): a bare SDL2 +
# WebGL2 page and 200 lit cubes, with the game's toolchain and link flags.
foreach(name bare cubes)
  add_executable(bench_web_${name} EXCLUDE_FROM_ALL bench/web/${name}.cpp)
  set_target_properties(bench_web_${name} PROPERTIES OUTPUT_NAME ${name} SUFFIX ".html"
    RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
  target_include_directories(bench_web_${name} PRIVATE ${PW_SDL2_INCLUDE})
  target_link_libraries(bench_web_${name} PRIVATE glm::glm ${PW_LIB_SDL2})
  target_link_options(bench_web_${name} PRIVATE -sENVIRONMENT=web -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2
    -sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${CMAKE_CURRENT_SOURCE_DIR}/web/library_funcs.json
    --shell-file ${CMAKE_CURRENT_SOURCE_DIR}/bench/web/page.html
    # Debian's emscripten 3.1.6 fails while minifying an HTML output; the pages are tiny.
    -sMINIFY_HTML=0)
endforeach()
