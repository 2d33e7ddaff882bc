# libFuzzer targets for the readers of outside bytes: the settings file and the script.
# Only with clang and -DPW_FUZZ=ON (scripts/fuzz.sh sets up such a build in build-fuzz/).
option(PW_FUZZ "Build the libFuzzer targets (clang only)" OFF)

if(PW_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(WARNING "PW_FUZZ needs clang (CXX=clang++); the fuzz targets are not built")
    return()
  endif()
  set(PW_FUZZ_SANITIZERS -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  # The libraries are instrumented for coverage so that the fuzzer sees into the readers;
  # their consumers link the sanitizer runtimes through them.
  foreach(lib pw_engine pw_game pw_app)
    if(TARGET ${lib})
      target_compile_options(${lib} PRIVATE -fsanitize=fuzzer-no-link ${PW_FUZZ_SANITIZERS}
        -Wno-unknown-warning-option)
      target_link_options(${lib} INTERFACE ${PW_FUZZ_SANITIZERS})
    endif()
  endforeach()
  foreach(name settings script)
    set(src ${CMAKE_CURRENT_SOURCE_DIR}/tests/fuzz/fuzz_${name}.cpp)
    add_executable(fuzz_${name} ${src})
    target_compile_options(fuzz_${name} PRIVATE -fsanitize=fuzzer ${PW_FUZZ_SANITIZERS} -Wno-unknown-warning-option)
    target_link_options(fuzz_${name} PRIVATE -fsanitize=fuzzer ${PW_FUZZ_SANITIZERS})
    target_link_libraries(fuzz_${name} PRIVATE pw_app)
  endforeach()
endif()
