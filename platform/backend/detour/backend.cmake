# Navigation on Recast/Detour (Debian's librecast-dev), which ships neither pkg-config nor CMake
# config files: find the headers and the five libraries by hand and wrap them as imported targets.
find_path(RECAST_INCLUDE_DIR Recast.h PATH_SUFFIXES recastnavigation REQUIRED)
set(RS_RECAST_TARGETS)
foreach(lib Recast Detour DetourCrowd DetourTileCache)
  find_library(RECAST_${lib}_LIBRARY NAMES ${lib} REQUIRED)
  if(NOT TARGET Recast::${lib})
    add_library(Recast::${lib} UNKNOWN IMPORTED)
    set_target_properties(Recast::${lib} PROPERTIES IMPORTED_LOCATION "${RECAST_${lib}_LIBRARY}")
  endif()
  list(APPEND RS_RECAST_TARGETS Recast::${lib})
endforeach()
file(GLOB RS_DETOUR_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/*.cpp)
target_sources(rs_platform PRIVATE ${RS_DETOUR_SOURCES})
target_include_directories(rs_platform SYSTEM PRIVATE ${RECAST_INCLUDE_DIR})
target_link_libraries(rs_platform INTERFACE ${RS_RECAST_TARGETS})
# The raw-library benchmarks include the headers themselves.
add_library(rs_recast_headers INTERFACE)
target_include_directories(rs_recast_headers SYSTEM INTERFACE ${RECAST_INCLUDE_DIR})
