# mossel_subsystem(NAME DIR): a static library mossel_NAME from every .cpp
# below DIR (sub-folders included), so adding a file needs no CMake edit.
set(MOSSEL_SUBSYSTEMS "" CACHE INTERNAL "")

function(mossel_subsystem name dir)
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS
       ${CMAKE_SOURCE_DIR}/${dir}/*.cpp ${CMAKE_SOURCE_DIR}/${dir}/*.c)
  # A folder's main.cpp belongs to the program, never to the library.
  list(FILTER sources EXCLUDE REGEX "/main\\.cpp$")
  if(NOT sources)
    set(sources ${CMAKE_SOURCE_DIR}/cmake/empty.cpp)
  endif()
  add_library(mossel_${name} STATIC ${sources})
  target_include_directories(mossel_${name} PUBLIC ${CMAKE_SOURCE_DIR})
  set(MOSSEL_SUBSYSTEMS ${MOSSEL_SUBSYSTEMS} mossel_${name} CACHE INTERNAL "")
endfunction()

# The subsystems call into each other in both directions: link them as one
# group that the linker rescans.
function(mossel_link_all target)
  string(REPLACE ";" "," group "${MOSSEL_SUBSYSTEMS}")
  target_link_libraries(${target} PRIVATE "$<LINK_GROUP:RESCAN,${group}>")
  foreach(lib ${MOSSEL_SUBSYSTEMS})
    get_target_property(deps ${lib} INTERFACE_LINK_LIBRARIES)
    if(deps)
      target_link_libraries(${target} PRIVATE ${deps})
    endif()
  endforeach()
  target_include_directories(${target} PRIVATE ${CMAKE_SOURCE_DIR})
endfunction()
