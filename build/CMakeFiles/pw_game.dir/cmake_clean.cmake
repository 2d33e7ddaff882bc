file(REMOVE_RECURSE
  "CMakeFiles/pw_game.dir/game/anchor.cpp.o"
  "CMakeFiles/pw_game.dir/game/anchor.cpp.o.d"
  "libpw_game.a"
  "libpw_game.pdb"
)

# Per-language clean rules from dependency scanning.
foreach(lang CXX)
  include(CMakeFiles/pw_game.dir/cmake_clean_${lang}.cmake OPTIONAL)
endforeach()
