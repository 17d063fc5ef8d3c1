# The peer scene: a fixed shooter workload built on the engine's public API, to compare engines.
# It reads the layout files of the shared peer-scene folder (beside the repository) unless given a
# folder or a layout file on its command line.
add_executable(peer_scene ${CMAKE_CURRENT_LIST_DIR}/peer_scene.cpp)
target_link_libraries(peer_scene PRIVATE rs_warnings)
rs_link_engine(peer_scene)
get_filename_component(RS_PEER_LAYOUT_DIR "${CMAKE_SOURCE_DIR}/../shared/bench/peer-scene" ABSOLUTE)
target_compile_definitions(peer_scene PRIVATE ROTORSIEGE_PEER_LAYOUT_DIR="${RS_PEER_LAYOUT_DIR}")

# The raw halves of the physics and navigation benchmarks (<work>_raw) call the libraries
# themselves, so those programs see the libraries' headers.
foreach(src ${RS_BENCH_SOURCES})
  get_filename_component(name ${src} NAME_WE)
  if(name MATCHES "^physics_")
    target_link_libraries(bench_${name} PRIVATE rs_bullet_headers)
  elseif(name MATCHES "^navigation_")
    target_link_libraries(bench_${name} PRIVATE rs_recast_headers)
  endif()
endforeach()
