# The game program's identity, written as a C++ source file: run as
#   cmake -DSOURCE_DIR=<src/gen> -DOUTPUT=<file.cpp> -P program_digests.cmake
#
# Each digest is the SHA-256 (64 lower-case hex digits) of one byte stream:
# for every file of its set, in byte order of the path relative to
# SOURCE_DIR ('/' between folders), the path, "\n", the file's size in
# decimal, "\n" and then the file's bytes. The size keeps the boundary
# between one file and the next path unambiguous.
#   program_digest:    the body folders (bank*/) and compiled_entry_table.*
#   generation_digest: every file below SOURCE_DIR
cmake_minimum_required(VERSION 3.25)

file(GLOB_RECURSE tree_files LIST_DIRECTORIES false RELATIVE "${SOURCE_DIR}" "${SOURCE_DIR}/*")
list(SORT tree_files)
set(program_files ${tree_files})
list(FILTER program_files INCLUDE REGEX "^(bank[^/]*/|compiled_entry_table\\.)")

set(work "${OUTPUT}.parts")
file(REMOVE_RECURSE "${work}")

# Sets <name>_digest to the digest of `files` (relative to SOURCE_DIR).
function(tree_digest name files)
  set(parts "")
  set(index 0)
  foreach(file IN LISTS files)
    file(SIZE "${SOURCE_DIR}/${file}" size)
    file(WRITE "${work}/${name}_${index}" "${file}\n${size}\n")
    list(APPEND parts "${work}/${name}_${index}" "${SOURCE_DIR}/${file}")
    math(EXPR index "${index} + 1")
  endforeach()
  # cmake -E cat copies bytes as they are, NUL bytes included.
  execute_process(COMMAND "${CMAKE_COMMAND}" -E cat ${parts}
                  OUTPUT_FILE "${work}/${name}" RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "could not join the files of ${name}: ${status}")
  endif()
  file(SHA256 "${work}/${name}" digest)
  set(${name}_digest "${digest}" PARENT_SCOPE)
endfunction()

tree_digest(program "${program_files}")
tree_digest(generation "${tree_files}")
file(REMOVE_RECURSE "${work}")

file(WRITE "${OUTPUT}" "// Written by cmake/program_digests.cmake at build time; do not edit.
#include \"src/gen/program_identity.h\"

const char mossel3_program_digest[65] = \"${program_digest}\";
const char mossel3_generation_digest[65] = \"${generation_digest}\";
")
