# Everything `cmake --install` and the Debian package (`cpack -G DEB`) put on a
# machine, in one place.
include(GNUInstallDirs)

# An installed copy keeps its data in the per-user data folder, never beside itself in
# a bin folder, even a writable one. It recognises itself by this marker, which only
# the installation writes (src/CMakeLists.txt tells the program where it lies); a copy
# run from its build folder has none and keeps its data beside its executable.
install(FILES "${PROJECT_SOURCE_DIR}/data/installed" DESTINATION "${CMAKE_INSTALL_DATADIR}/tarnel")

if(TARNEL_GUI)
  install(TARGETS tarnel RUNTIME DESTINATION "${CMAKE_INSTALL_BINDIR}")
  # The desktop entry and its icon put the program into the desktop's menu.
  install(FILES "${PROJECT_SOURCE_DIR}/data/tarnel.desktop" DESTINATION "${CMAKE_INSTALL_DATADIR}/applications")
  install(FILES "${PROJECT_SOURCE_DIR}/data/tarnel.svg"
          DESTINATION "${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps")
  # Renderings of the same icon for desktops that do not scale SVG.
  foreach(size ${TARNEL_ICON_SIZES})
    install(FILES "${PROJECT_SOURCE_DIR}/data/icons/tarnel-${size}.png"
            DESTINATION "${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps" RENAME tarnel.png)
  endforeach()
endif()
# The harvests for scripts and nightly runs go with the program, also into the package.
install(TARGETS tarnel-cli RUNTIME DESTINATION "${CMAKE_INSTALL_BINDIR}")
# Debian's place for a package's licence.
install(FILES "${PROJECT_SOURCE_DIR}/LICENSE" DESTINATION "${CMAKE_INSTALL_DATADIR}/doc/tarnel" RENAME copyright)
# What lintian is right not to say of the package, each with its reason.
install(FILES "${PROJECT_SOURCE_DIR}/data/lintian-overrides" DESTINATION "${CMAKE_INSTALL_DATADIR}/lintian/overrides"
        RENAME tarnel)

# The version the program names (window title, about box, tarnel-cli --version), read
# from the one place that holds it: the package and the manual pages carry it too.
file(STRINGS "${PROJECT_SOURCE_DIR}/src/app/ProgramVersion.h" version_line
     REGEX "ProgramVersion = QStringLiteral\\(\"[^\"]+\"\\)")
string(REGEX REPLACE ".*QStringLiteral\\(\"([^\"]+)\"\\).*" "\\1" CPACK_PACKAGE_VERSION "${version_line}")
if(NOT CPACK_PACKAGE_VERSION MATCHES "^[0-9][0-9a-z.]*$")
  message(FATAL_ERROR "No version found in src/app/ProgramVersion.h")
endif()
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/src/app/ProgramVersion.h")

# The manual pages and Debian's changelog of the package (debian/changelog, one entry
# per version), compressed as Debian keeps them. tests/package/check_manpages.py keeps
# the pages in step with tarnel-cli --help and the README.
find_program(GZIP_PROGRAM gzip REQUIRED)
set(compressed_dir "${CMAKE_BINARY_DIR}/compressed")
set(man_pages tarnel-cli)
if(TARNEL_GUI)
  list(APPEND man_pages tarnel)
endif()
set(compressed_files)
foreach(page ${man_pages})
  set(output "${compressed_dir}/${page}.1.gz")
  add_custom_command(OUTPUT "${output}"
    COMMAND "${CMAKE_COMMAND}" -E make_directory "${compressed_dir}"
    COMMAND "${CMAKE_COMMAND}" "-DGZIP=${GZIP_PROGRAM}" "-DINPUT=${PROJECT_SOURCE_DIR}/docs/man/${page}.1"
            "-DOUTPUT=${output}" "-DVERSION=${CPACK_PACKAGE_VERSION}" -P "${PROJECT_SOURCE_DIR}/cmake/Gzip.cmake"
    DEPENDS "${PROJECT_SOURCE_DIR}/docs/man/${page}.1" "${PROJECT_SOURCE_DIR}/cmake/Gzip.cmake"
    COMMENT "Manual page ${page}(1)")
  list(APPEND compressed_files "${output}")
  install(FILES "${output}" DESTINATION "${CMAKE_INSTALL_MANDIR}/man1")
endforeach()
add_custom_command(OUTPUT "${compressed_dir}/changelog.gz"
  COMMAND "${CMAKE_COMMAND}" -E make_directory "${compressed_dir}"
  COMMAND "${CMAKE_COMMAND}" "-DGZIP=${GZIP_PROGRAM}" "-DINPUT=${PROJECT_SOURCE_DIR}/debian/changelog"
          "-DOUTPUT=${compressed_dir}/changelog.gz" -P "${PROJECT_SOURCE_DIR}/cmake/Gzip.cmake"
  DEPENDS "${PROJECT_SOURCE_DIR}/debian/changelog" "${PROJECT_SOURCE_DIR}/cmake/Gzip.cmake"
  COMMENT "Changelog of the package")
list(APPEND compressed_files "${compressed_dir}/changelog.gz")
# The package is made here, from its own sources, so its version has no Debian revision
# and Debian names its changelog changelog.gz (not changelog.Debian.gz).
install(FILES "${compressed_dir}/changelog.gz" DESTINATION "${CMAKE_INSTALL_DATADIR}/doc/tarnel")
add_custom_target(compressed_documents ALL DEPENDS ${compressed_files})

# Everything the default install takes from a build folder. ./run.sh and ./package.sh
# build this target, so that `cmake --install` right after either finds every file.
add_custom_target(installable)
add_dependencies(installable tarnel-cli compressed_documents)
if(TARNEL_GUI)
  add_dependencies(installable tarnel)
endif()

# The headless driver serves tests and scripts: installed only on request
# (`cmake --install BUILD --component driver`), never by default or into the package.
install(TARGETS tarnel-automation RUNTIME DESTINATION "${CMAKE_INSTALL_BINDIR}" COMPONENT driver EXCLUDE_FROM_ALL)

# The Debian package: `cpack -G DEB` in a build folder makes tarnel_<version>_<arch>.deb.
set(CPACK_PACKAGE_NAME tarnel)
set(CPACK_PACKAGE_VENDOR "Die Tarnel-Entwickler")
# The maintainer of the package is the one who signs the changelog's latest entry, in
# Debian's form "Name <address>".
file(STRINGS "${PROJECT_SOURCE_DIR}/debian/changelog" signature REGEX "^ -- " LIMIT_COUNT 1)
string(REGEX REPLACE "^ -- ([^<>]+ <[^<>@ ]+@[^<>@ ]+>)  .*" "\\1" CPACK_PACKAGE_CONTACT "${signature}")
if(NOT CPACK_PACKAGE_CONTACT MATCHES "^[^<>]+ <[^<>]+>$")
  message(FATAL_ERROR "No maintainer \"Name <address>\" in the latest entry of debian/changelog")
endif()
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/debian/changelog")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
# Each line is shown indented by one blank: Debian allows 80 columns.
set(CPACK_PACKAGE_DESCRIPTION
    "Fragt für jede Phrase einer Keyword-Liste die Suchvorschläge von Google
oder Bing ab, sammelt sie je Projekt ohne Dubletten, liest neue Fragen je
Keyword aus einem Feed und exportiert die Ergebnisse als CSV, HTML und
Excel-Arbeitsmappe. Deutsche Bedienoberfläche; tarnel-cli erntet dasselbe
von der Kommandozeile.")
set(CPACK_RESOURCE_FILE_LICENSE "${PROJECT_SOURCE_DIR}/LICENSE")
set(CPACK_GENERATOR DEB)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
# Qt and libxml2 are found by dpkg-shlibdeps in the executable. libcurl and
# libxlsxwriter are opened at run time by their sonames libcurl.so.4 and
# libxlsxwriter.so.4, which dpkg-shlibdeps cannot see.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libcurl4, libxlsxwriter4")
# The German texts of the toolkit's own dialogs.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-translations-l10n")
include(CPack)
