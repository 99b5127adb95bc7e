# Builds libkardoKey in SCRATCH_DIR with the default prefix, installs it
# with make install under a prefix that holds blanks and a quote, and builds
# and runs a C program against the installation through pkg-config.
file(REMOVE_RECURSE "${SCRATCH_DIR}")
set(build "${SCRATCH_DIR}/build")
set(prefix "${SCRATCH_DIR}/Ann's mask tools")

function(run what)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${what} failed (${status}):\n${out}")
  endif()
  set(output "${out}" PARENT_SCOPE)
endfunction()

run("configuration" "${CMAKE_COMMAND}" -S "${SOURCE_DIR}" -B "${build}"
  -DCMAKE_C_COMPILER=${C_COMPILER} -DCMAKE_CXX_COMPILER=${CXX_COMPILER}
  -DCMAKE_BUILD_TYPE=Release -DQUIRAN_TESTS=OFF)
run("build" "${CMAKE_COMMAND}" --build "${build}" --target kardoKey)
run("installation" "${MAKE_PROGRAM}" -C "${SOURCE_DIR}" install "BUILD_DIR=${build}"
  "PREFIX=${prefix}" COMPONENT=kardoKey)

set(ENV{PKG_CONFIG_PATH} "")
set(ENV{PKG_CONFIG_LIBDIR} "${prefix}/lib/pkgconfig")
# The flags come as a shell reads them: blanks and quotes in the prefix are
# escaped, so each path stays one word.
run("pkg-config" pkg-config --cflags --libs kardoKey)
string(STRIP "${output}" flags)
separate_arguments(flags UNIX_COMMAND "${flags}")
set(expected "-I${prefix}/include" "-L${prefix}/lib" "-lkardoKey")
if(NOT flags STREQUAL expected)
  message(FATAL_ERROR "pkg-config gives the flags \"${flags}\", not \"${expected}\"")
endif()

file(WRITE "${SCRATCH_DIR}/reader.c" [=[
#include <kardoKey.h>
#include <stdio.h>

int main(int argc, char** argv)
{
    FILE* in = fopen(argv[1], "r");
    int value = 0;
    if (argc != 2 || in == NULL || kardoKeyInt(in, "REFDIM", &value) != 0)
        return 1;
    printf("%d\n", value);
    return fclose(in);
}
]=])
file(WRITE "${SCRATCH_DIR}/keys.cfg" "DSLIT \"3\"\nREFDIM \"5\" ; half side\n")
run("the C program's build" "${C_COMPILER}" "${SCRATCH_DIR}/reader.c" -o "${SCRATCH_DIR}/reader"
  ${flags})
set(ENV{LD_LIBRARY_PATH} "${prefix}/lib")
run("the C program" "${SCRATCH_DIR}/reader" "${SCRATCH_DIR}/keys.cfg")
if(NOT output STREQUAL "5\n")
  message(FATAL_ERROR "the C program read \"${output}\", not 5")
endif()
file(REMOVE_RECURSE "${SCRATCH_DIR}")
