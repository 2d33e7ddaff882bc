file(REMOVE_RECURSE
  "CMakeFiles/pw_app.dir/app/anchor.cpp.o"
  "CMakeFiles/pw_app.dir/app/anchor.cpp.o.d"
  "libpw_app.a"
  "libpw_app.pdb"
)

# Per-language clean rules from dependency scanning.
foreach(lang CXX)
  include(CMakeFiles/pw_app.dir/cmake_clean_${lang}.cmake OPTIONAL)
endforeach()
