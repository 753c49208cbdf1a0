# matchdesk_subsystem(<name> LOGIC <libraries...> WINDOWS <libraries...>)
# Every subsystem folder holds two libraries: <name>_logic from logic/ (no QtWidgets: tables, queries,
# writers, readers) and <name>_windows from windows/ (the windows, linking the logic). Links run one way:
# windows -> logic -> common. An empty folder gives an interface library, so the links stay the same.
function(matchdesk_subsystem name)
  cmake_parse_arguments(ARG "" "" "LOGIC;WINDOWS" ${ARGN})
  foreach(layer logic windows)
    file(GLOB sources CONFIGURE_DEPENDS
      ${CMAKE_CURRENT_SOURCE_DIR}/${layer}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/${layer}/*.h
      ${CMAKE_CURRENT_SOURCE_DIR}/${layer}/*.qrc)
    if(layer STREQUAL logic)
      set(links mdcommon ${ARG_LOGIC})
    else()
      set(links ${name}_logic mdcommonui mdgridwidgets ${ARG_WINDOWS})
    endif()
    if(sources)
      add_library(${name}_${layer} STATIC ${sources})
      target_link_libraries(${name}_${layer} PUBLIC ${links})
    else()
      add_library(${name}_${layer} INTERFACE)
      target_link_libraries(${name}_${layer} INTERFACE ${links})
    endif()
  endforeach()
endfunction()
