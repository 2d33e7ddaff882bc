file(REMOVE_RECURSE
  "CMakeFiles/pw_engine.dir/engine/animation.cpp.o"
  "CMakeFiles/pw_engine.dir/engine/animation.cpp.o.d"
  "CMakeFiles/pw_engine.dir/engine/audio.cpp.o"
  "CMakeFiles/pw_engine.dir/engine/audio.cpp.o.d"
  "CMakeFiles/pw_engine.dir/engine/behaviour.cpp.o"
  "CMakeFiles/pw_engine.dir/engine/behaviour.cpp.o.d"
  "CMakeFiles/pw_engine.dir/engine/log.cpp.o"
  "CMakeFiles/pw_engine.dir/engine/log.cpp.o.d"
  "CMakeFiles/pw_engine.dir/engine/physics.cpp.o"
  "CMakeFiles/pw_engine.dir/engine/physics.cpp.o.d"
  "CMakeFiles/pw_engine.dir/engine/runtime.cpp.o"
  "CMakeFiles/pw_engine.dir/engine/runtime.cpp.o.d"
  "CMakeFiles/pw_engine.dir/engine/scene_object.cpp.o"
  "CMakeFiles/pw_engine.dir/engine/scene_object.cpp.o.d"
  "CMakeFiles/pw_engine.dir/engine/ui.cpp.o"
  "CMakeFiles/pw_engine.dir/engine/ui.cpp.o.d"
  "CMakeFiles/pw_engine.dir/engine/visibility.cpp.o"
  "CMakeFiles/pw_engine.dir/engine/visibility.cpp.o.d"
  "libpw_engine.a"
  "libpw_engine.pdb"
)

# Per-language clean rules from dependency scanning.
foreach(lang CXX)
  include(CMakeFiles/pw_engine.dir/cmake_clean_${lang}.cmake OPTIONAL)
endforeach()
