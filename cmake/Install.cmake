# Everything `cmake --install` puts on a machine, in one place.
include(GNUInstallDirs)

# An installed copy keeps its data in the per-user data folder, never beside itself in
# a bin folder, even a writable one. It recognises itself by this marker, which only
# the installation writes; a copy run from its build folder has none and keeps its
# data beside its executable.
file(RELATIVE_PATH marker_from_bin "${CMAKE_INSTALL_FULL_BINDIR}" "${CMAKE_INSTALL_FULL_DATADIR}/tarnel/installed")
target_compile_definitions(tarnel_app PRIVATE TARNEL_INSTALLED_MARKER="${marker_from_bin}")
install(FILES "${PROJECT_SOURCE_DIR}/data/installed" DESTINATION "${CMAKE_INSTALL_DATADIR}/tarnel")

if(TARNEL_GUI)
  install(TARGETS tarnel RUNTIME DESTINATION "${CMAKE_INSTALL_BINDIR}")
  # The desktop entry and its icon put the program into the desktop's menu.
  install(FILES "${PROJECT_SOURCE_DIR}/data/tarnel.desktop" DESTINATION "${CMAKE_INSTALL_DATADIR}/applications")
  install(FILES "${PROJECT_SOURCE_DIR}/data/tarnel.svg"
          DESTINATION "${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps")
endif()

# The headless driver serves tests and scripts: installed only on request
# (`cmake --install BUILD --component driver`), never by default.
install(TARGETS tarnel-automation RUNTIME DESTINATION "${CMAKE_INSTALL_BINDIR}" COMPONENT driver EXCLUDE_FROM_ALL)
