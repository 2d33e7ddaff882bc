file(REMOVE_RECURSE
  "CMakeFiles/pw_tests.dir/tests/engine/test_routines.cpp.o"
  "CMakeFiles/pw_tests.dir/tests/engine/test_routines.cpp.o.d"
  "pw_tests"
  "pw_tests.pdb"
  "pw_tests[1]_tests.cmake"
)

# Per-language clean rules from dependency scanning.
foreach(lang CXX)
  include(CMakeFiles/pw_tests.dir/cmake_clean_${lang}.cmake OPTIONAL)
endforeach()
