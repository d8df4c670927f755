# Fails when a file includes a folder of src/ that its own folder may not include:
# one above its own in src/ (the rules come from cmake/Layers.cmake), or the window
# layer gui/ from anywhere but src/gui/, its tests (tests/gui/) and the benchmarks.
# Run at configure time, and as `cmake -DRULES=FILE -DSOURCE_DIR=DIR -P CheckLayers.cmake`.
if(CMAKE_SCRIPT_MODE_FILE)
  cmake_minimum_required(VERSION 3.25)
endif()
include("${RULES}")
set(tarnel_layer_faults)
# The window layer is one of src/'s folders even in a build without it.
set(checked_folders ${TARNEL_LAYER_FOLDERS})
list(APPEND TARNEL_LAYER_FOLDERS gui)
list(REMOVE_DUPLICATES TARNEL_LAYER_FOLDERS)

# Every `#include "folder/...` of FILE whose folder is one of src/'s and not in the
# list ALLOWED is a fault.
function(tarnel_check_file file allowed)
  file(STRINGS "${file}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"[A-Za-z_]+/")
  foreach(line ${lines})
    string(REGEX MATCH "\"([A-Za-z_]+)/[^\"]*\"" included "${line}")
    set(folder "${CMAKE_MATCH_1}")
    if(folder IN_LIST TARNEL_LAYER_FOLDERS AND NOT folder IN_LIST allowed)
      file(RELATIVE_PATH shown "${SOURCE_DIR}" "${file}")
      set(tarnel_layer_faults "${tarnel_layer_faults}\n  ${shown} includes ${included}" PARENT_SCOPE)
    endif()
  endforeach()
endfunction()

foreach(dir ${checked_folders})
  file(GLOB_RECURSE files "${SOURCE_DIR}/src/${dir}/*.cpp" "${SOURCE_DIR}/src/${dir}/*.h")
  foreach(file ${files})
    tarnel_check_file("${file}" "${TARNEL_LAYER_MAY_${dir}}")
  endforeach()
endforeach()

# The driver, tarnel-cli, the fuzz targets and the tests but the window's may use every
# folder of the program but the window layer.
set(everything_but_gui ${TARNEL_LAYER_FOLDERS})
list(REMOVE_ITEM everything_but_gui gui)
file(GLOB_RECURSE files RELATIVE "${SOURCE_DIR}" "${SOURCE_DIR}/tools/*.cpp" "${SOURCE_DIR}/tools/*.h"
     "${SOURCE_DIR}/fuzz/*.cpp" "${SOURCE_DIR}/fuzz/*.h" "${SOURCE_DIR}/tests/*.cpp" "${SOURCE_DIR}/tests/*.h")
list(FILTER files EXCLUDE REGEX "^tests/gui/")
foreach(file ${files})
  tarnel_check_file("${SOURCE_DIR}/${file}" "${everything_but_gui}")
endforeach()

if(tarnel_layer_faults)
  message(FATAL_ERROR "Includes against the direction of src/'s folders (src/CMakeLists.txt):"
                      "${tarnel_layer_faults}")
endif()
