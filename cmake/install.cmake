# What an install puts where desktops look: the menu entry, the icons, the AppStream data.
# The binary itself is installed beside its target.
include(GNUInstallDirs)

install(FILES ${CMAKE_CURRENT_SOURCE_DIR}/data/pondwords.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_CURRENT_SOURCE_DIR}/data/io.github.pondwords.metainfo.xml
  DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

# The icon is drawn by a small program at build time, one PNG per size.
set(PW_ICON_SIZES 16 32 48 64 128 256)
find_package(ZLIB)
if(ZLIB_FOUND)
  add_executable(make_icon tools/make_icon.cpp)
  target_link_libraries(make_icon PRIVATE ZLIB::ZLIB)
  set(PW_ICON_DIR ${CMAKE_CURRENT_BINARY_DIR}/icons)
  set(PW_ICON_FILES)
  foreach(size ${PW_ICON_SIZES})
    list(APPEND PW_ICON_FILES ${PW_ICON_DIR}/pondwords-${size}.png)
  endforeach()
  add_custom_command(OUTPUT ${PW_ICON_FILES}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${PW_ICON_DIR}
    # A sanitized build checks the tool too, but leak checks cannot run everywhere.
    COMMAND ${CMAKE_COMMAND} -E env ASAN_OPTIONS=detect_leaks=0 $<TARGET_FILE:make_icon> ${PW_ICON_DIR}
    DEPENDS make_icon
    COMMENT "Drawing the icon")
  add_custom_target(pondwords_icons ALL DEPENDS ${PW_ICON_FILES})
  foreach(size ${PW_ICON_SIZES})
    install(FILES ${PW_ICON_DIR}/pondwords-${size}.png
      DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps RENAME pondwords.png)
  endforeach()
else()
  message(WARNING "zlib not found (Debian: zlib1g-dev): the icon is not drawn or installed")
endif()

# The robustness tests install the build into a temporary prefix and run the binary.
if(TARGET pw_tests_robust)
  string(REPLACE ";" "," sizes "${PW_ICON_SIZES}")
  target_compile_definitions(pw_tests_robust PRIVATE PW_CMAKE_COMMAND="${CMAKE_COMMAND}" PW_ICON_SIZES="${sizes}")
  if(TARGET pondwords_icons)
    add_dependencies(pw_tests_robust pondwords_icons)
  endif()
endif()
