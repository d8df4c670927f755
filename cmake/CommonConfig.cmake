# Compile settings shared by every target of the project.
set(CMAKE_CXX_STANDARD 20)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_CXX_EXTENSIONS OFF)
set(CMAKE_AUTOMOC ON)
set(CMAKE_EXPORT_COMPILE_COMMANDS ON)

add_library(tarnel_options INTERFACE)
target_compile_options(tarnel_options INTERFACE -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor)
# Qt's strict string settings: every conversion between bytes and text is spelt out.
target_compile_definitions(tarnel_options INTERFACE
  QT_NO_CAST_FROM_ASCII
  QT_NO_CAST_TO_ASCII
  QT_NO_CAST_FROM_BYTEARRAY
  QT_NO_URL_CAST_FROM_STRING
  QT_NO_NARROWING_CONVERSIONS_IN_CONNECT
  QT_NO_KEYWORDS
  QT_USE_QSTRINGBUILDER)
# The hardening Debian builds its own packages with (dpkg-buildflags with hardening=+all):
# stack canaries, checked string and memory functions where the compiler can see the
# sizes, and a relocation table that is made read-only before the program runs. The
# checked functions need optimisation and would stand beside the sanitizers' own.
if(NOT TARNEL_SANITIZE AND NOT TARNEL_FUZZ)
  target_compile_options(tarnel_options INTERFACE -fstack-protector-strong)
  target_compile_definitions(tarnel_options INTERFACE $<$<NOT:$<CONFIG:Debug>>:_FORTIFY_SOURCE=2>)
endif()
target_link_options(tarnel_options INTERFACE LINKER:-z,relro LINKER:-z,now)
if(TARNEL_SANITIZE)
  target_compile_options(tarnel_options INTERFACE -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  target_link_options(tarnel_options INTERFACE -fsanitize=address,undefined)
endif()
if(TARNEL_FUZZ)
  # Coverage for libFuzzer in every library; the fuzz targets add libFuzzer itself.
  target_compile_options(tarnel_options INTERFACE -fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  target_link_options(tarnel_options INTERFACE -fsanitize=address,undefined)
endif()

# One static library per folder of src/; every .cpp and .h below it belongs to it but
# the window program's main.cpp. Its place among the layers follows from what it links.
include(Layers)
function(tarnel_module name dir)
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS "${dir}/*.cpp" "${dir}/*.h")
  list(FILTER sources EXCLUDE REGEX "/main\\.cpp$")
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC "${PROJECT_SOURCE_DIR}/src")
  target_link_libraries(${name} PUBLIC tarnel_options ${ARGN})
  tarnel_layer(${name} ${dir} ${ARGN})
  if(dir STREQUAL "gui")
    target_precompile_headers(${name} PRIVATE ${TARNEL_PCH_COMMON} ${TARNEL_PCH_WIDGETS})
  else()
    tarnel_use_pch(${name})
  endif()
endfunction()
