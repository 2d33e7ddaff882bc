# The browser build, under emcmake (emscripten 3.1.6 from Debian; scripts/web.sh sets it up).
# Included before any target so that what is set here reaches them all.

# libc++ 13 has no <coroutine>; ours forwards the C++20 names it keeps in std::experimental.
include_directories(BEFORE SYSTEM ${CMAKE_CURRENT_SOURCE_DIR}/web/compat)

# The output is plain static files, so no threads: -pthread would need a page served with
# cross-origin isolation headers. Memory grows as the scene needs it.
add_link_options(-sALLOW_MEMORY_GROWTH=1)

# Programs run under node (the tests, the headless game) see the real file system, as the
# native ones do: the data folder, temporary folders, the source tree. Node-only, so never
# for the page.
function(pw_web_node_program target)
  target_link_options(${target} PRIVATE -sNODERAWFS=1 -sEXIT_RUNTIME=1)
endfunction()

# clang's view of code that gcc builds cleanly: the experimental header is the point of the
# compat one above; routines that launch themselves again look endlessly recursive to it;
# fields kept to match the game's described data are not all read yet.
add_compile_options(-Wno-deprecated-experimental-coroutine -Wno-infinite-recursion -Wno-unused-private-field)

# Test sources that have no meaning in the browser build, left out of it.
#   test_install.cpp: checks `cmake --install` of the desktop files, which this build has not.
set(PW_WEB_SKIPPED_TESTS test_install.cpp)

# Linked into the test programs only.
function(pw_web_test_program target)
  pw_web_node_program(${target})
  target_sources(${target} PRIVATE ${PROJECT_SOURCE_DIR}/web/no_mount.cpp)
endfunction()

# A command beside the program's .js that runs it under node, so that the tests that start
# the game by its path (and a person at a shell) start the wasm build the same way.
function(pw_web_node_command target)
  list(JOIN CMAKE_CROSSCOMPILING_EMULATOR " " node)
  file(GENERATE OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/${target}
    CONTENT "#!/bin/sh\nexec ${node} \"$(dirname \"$0\")/${target}.js\" \"$@\"\n"
    FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
endfunction()
