
# Consider dependencies only in project.
set(CMAKE_DEPENDS_IN_PROJECT_ONLY OFF)

# The set of languages for which implicit dependencies are needed:
set(CMAKE_DEPENDS_LANGUAGES
  )

# The set of dependency files which are needed:
set(CMAKE_DEPENDS_DEPENDENCY_FILES
  "/work/main/engine/animation.cpp" "CMakeFiles/pw_engine.dir/engine/animation.cpp.o" "gcc" "CMakeFiles/pw_engine.dir/engine/animation.cpp.o.d"
  "/work/main/engine/audio.cpp" "CMakeFiles/pw_engine.dir/engine/audio.cpp.o" "gcc" "CMakeFiles/pw_engine.dir/engine/audio.cpp.o.d"
  "/work/main/engine/behaviour.cpp" "CMakeFiles/pw_engine.dir/engine/behaviour.cpp.o" "gcc" "CMakeFiles/pw_engine.dir/engine/behaviour.cpp.o.d"
  "/work/main/engine/log.cpp" "CMakeFiles/pw_engine.dir/engine/log.cpp.o" "gcc" "CMakeFiles/pw_engine.dir/engine/log.cpp.o.d"
  "/work/main/engine/physics.cpp" "CMakeFiles/pw_engine.dir/engine/physics.cpp.o" "gcc" "CMakeFiles/pw_engine.dir/engine/physics.cpp.o.d"
  "/work/main/engine/runtime.cpp" "CMakeFiles/pw_engine.dir/engine/runtime.cpp.o" "gcc" "CMakeFiles/pw_engine.dir/engine/runtime.cpp.o.d"
  "/work/main/engine/scene_object.cpp" "CMakeFiles/pw_engine.dir/engine/scene_object.cpp.o" "gcc" "CMakeFiles/pw_engine.dir/engine/scene_object.cpp.o.d"
  "/work/main/engine/ui.cpp" "CMakeFiles/pw_engine.dir/engine/ui.cpp.o" "gcc" "CMakeFiles/pw_engine.dir/engine/ui.cpp.o.d"
  "/work/main/engine/visibility.cpp" "CMakeFiles/pw_engine.dir/engine/visibility.cpp.o" "gcc" "CMakeFiles/pw_engine.dir/engine/visibility.cpp.o.d"
  )

# Targets to which this target links.
set(CMAKE_TARGET_LINKED_INFO_FILES
  )

# Fortran module output directory.
set(CMAKE_Fortran_TARGET_MODULE_DIR "")
