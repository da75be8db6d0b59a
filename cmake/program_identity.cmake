# The game program's digests (cmake/program_digests.cmake), recomputed
# whenever a file of src/gen changes, appears or goes, and compiled into the
# program library.
function(mossel_program_identity target)
  set(tree ${CMAKE_SOURCE_DIR}/src/gen)
  file(GLOB_RECURSE tree_files LIST_DIRECTORIES false CONFIGURE_DEPENDS ${tree}/*)
  set(output ${CMAKE_BINARY_DIR}/generated/program_identity.cpp)
  set(script ${CMAKE_SOURCE_DIR}/cmake/program_digests.cmake)
  add_custom_command(
    OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${tree} -DOUTPUT=${output} -P ${script}
    DEPENDS ${tree_files} ${script}
    COMMENT "Digests of the game program's source tree"
    VERBATIM)
  target_sources(${target} PRIVATE ${output})
endfunction()
