# Libraries of the program, one folder of src/ each (a folder may hold more
# than one). A library reaches another only through its link list: an
# include of a folder that the list does not lead to fails the build.
#
#   telvaro_library(<target> SOURCES <files...>
#                   [USES <telvaro libraries...>]      # public, their folders may be included
#                   [LIBS <other link items...>]        # public, outside libraries (Qt, ...)
#                   [PRIVATE_LIBS <link items...>])
#
# The folders a library may include are its own and those of every library
# it uses, directly or through them.
set(TELVARO_SRC_ROOT ${CMAKE_SOURCE_DIR}/src)

function(telvaro_library target)
  cmake_parse_arguments(LIB "" "" "SOURCES;USES;LIBS;PRIVATE_LIBS" ${ARGN})
  add_library(${target} STATIC ${LIB_SOURCES})
  target_include_directories(${target} PUBLIC ${TELVARO_SRC_ROOT})
  target_link_libraries(${target} PUBLIC ${LIB_USES} ${LIB_LIBS} PRIVATE ${LIB_PRIVATE_LIBS})

  file(RELATIVE_PATH folder ${TELVARO_SRC_ROOT} ${CMAKE_CURRENT_SOURCE_DIR})
  set(allowed ${folder})
  foreach(used IN LISTS LIB_USES)
    get_target_property(theirs ${used} TELVARO_FOLDERS)
    if(NOT theirs)
      message(FATAL_ERROR "${target} uses ${used}, which is not a program library (or is defined later)")
    endif()
    list(APPEND allowed ${theirs})
  endforeach()
  list(REMOVE_DUPLICATES allowed)
  set_target_properties(${target} PROPERTIES TELVARO_FOLDERS "${allowed}")

  # Every source, and the header of the same name beside it.
  set(checked)
  foreach(src IN LISTS LIB_SOURCES)
    get_filename_component(abs ${src} ABSOLUTE)
    list(APPEND checked ${abs})
    get_filename_component(dir ${abs} DIRECTORY)
    get_filename_component(stem ${abs} NAME_WE)
    if(EXISTS ${dir}/${stem}.h)
      list(APPEND checked ${dir}/${stem}.h)
    endif()
  endforeach()
  list(REMOVE_DUPLICATES checked)
  set(stamp ${CMAKE_CURRENT_BINARY_DIR}/${target}.includes-checked)
  add_custom_command(
    OUTPUT ${stamp}
    COMMAND ${CMAKE_COMMAND} -DTARGET=${target} "-DFILES=${checked}" "-DALLOWED=${allowed}"
            -DSRC_ROOT=${TELVARO_SRC_ROOT} -DSTAMP=${stamp} -P ${CMAKE_SOURCE_DIR}/cmake/CheckIncludes.cmake
    DEPENDS ${checked} ${CMAKE_SOURCE_DIR}/cmake/CheckIncludes.cmake
    COMMENT "Checking what ${target} includes"
    VERBATIM)
  target_sources(${target} PRIVATE ${stamp})
endfunction()
