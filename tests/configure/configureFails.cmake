# Configures SOURCE_DIR into SCRATCH_DIR with SETTINGS and passes only when
# the configuration fails with a message naming PACKAGE. SETTINGS holds the
# cache settings separated by '|'.
string(REPLACE "|" ";" SETTINGS "${SETTINGS}")
file(REMOVE_RECURSE "${SCRATCH_DIR}")
execute_process(
  COMMAND "${CMAKE_COMMAND}" -S "${SOURCE_DIR}" -B "${SCRATCH_DIR}"
    -DCMAKE_C_COMPILER=${C_COMPILER} -DCMAKE_CXX_COMPILER=${CXX_COMPILER} ${SETTINGS}
  RESULT_VARIABLE status
  OUTPUT_VARIABLE output
  ERROR_VARIABLE output)
file(REMOVE_RECURSE "${SCRATCH_DIR}")
if(status EQUAL 0)
  message(FATAL_ERROR "configuration succeeded:\n${output}")
endif()
# CMake wraps long messages.
string(REGEX REPLACE "[ \n]+" " " flat "${output}")
string(FIND "${flat}" "install the Debian package ${PACKAGE}" at)
if(at EQUAL -1)
  message(FATAL_ERROR "configuration failed without naming ${PACKAGE}:\n${output}")
endif()
