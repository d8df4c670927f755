# Writes INPUT as OUTPUT compressed the way Debian keeps manual pages and changelogs:
# gzip -9n, the smallest file, without the name and time that would make two builds of
# the same text differ. With VERSION, every @TARNEL_VERSION@ of INPUT becomes VERSION.
# Usage: cmake -DGZIP=... -DINPUT=... -DOUTPUT=... [-DVERSION=...] -P Gzip.cmake
set(source "${INPUT}")
if(DEFINED VERSION)
  set(TARNEL_VERSION "${VERSION}")
  # The page with its version, beside its compressed copy: OUTPUT without ".gz".
  string(REGEX REPLACE "\\.gz$" "" source "${OUTPUT}")
  if(source STREQUAL OUTPUT)
    message(FATAL_ERROR "OUTPUT must end in .gz: ${OUTPUT}")
  endif()
  configure_file("${INPUT}" "${source}" @ONLY)
endif()
execute_process(COMMAND "${GZIP}" -9n -c "${source}" OUTPUT_FILE "${OUTPUT}" RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  file(REMOVE "${OUTPUT}")
  message(FATAL_ERROR "gzip could not compress ${INPUT}: ${status}")
endif()
