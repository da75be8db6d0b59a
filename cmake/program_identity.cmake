# The game program's digests (cmake/program_digests.cmake), recomputed
# whenever a file of src/gen changes, appears or goes, and compiled into the
# program library.
function(mossel_program_identity target)
  set(tree ${CMAKE_SOURCE_DIR}/src/gen)
  file(GLOB_RECURSE tree_files LIST_DIRECTORIES false CONFIGURE_DEPENDS ${tree}/*)
  # A file that goes changes no remaining input's time: the list of names,
  # rewritten only when it differs, stands for the tree's shape.
  set(listing ${CMAKE_BINARY_DIR}/generated/program_tree_files.txt)
  string(REPLACE ";" "\n" names "${tree_files}")
  file(CONFIGURE OUTPUT ${listing} CONTENT "${names}\n" @ONLY)
  set(output ${CMAKE_BINARY_DIR}/generated/program_identity.cpp)
  set(script ${CMAKE_SOURCE_DIR}/cmake/program_digests.cmake)
  add_custom_command(
    OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${tree} -DOUTPUT=${output} -P ${script}
    DEPENDS ${tree_files} ${listing} ${script}
    COMMENT "Digests of the game program's source tree"
    VERBATIM)
  target_sources(${target} PRIVATE ${output})
endfunction()
