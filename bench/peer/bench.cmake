# The peer scene: a fixed shooter workload built on the engine's public API, to compare engines.
# It reads the layout files of its workload folder (workload/, a byte-for-byte copy of the shared
# peer-scene folder, so a clone runs it on its own) unless given a folder or a layout file on its
# command line.
add_executable(peer_scene ${CMAKE_CURRENT_LIST_DIR}/peer_scene.cpp)
target_link_libraries(peer_scene PRIVATE rs_warnings)
rs_link_engine(peer_scene)
target_compile_definitions(peer_scene PRIVATE ROTORSIEGE_PEER_LAYOUT_DIR="${CMAKE_CURRENT_LIST_DIR}/workload")
# Where the shared folder sits beside the checkout, the copy must not drift from it.
get_filename_component(RS_PEER_SHARED_DIR "${CMAKE_SOURCE_DIR}/../../shared/bench/peer-scene" ABSOLUTE)
if(NOT EXISTS "${RS_PEER_SHARED_DIR}")
  get_filename_component(RS_PEER_SHARED_DIR "${CMAKE_SOURCE_DIR}/../shared/bench/peer-scene" ABSOLUTE)
endif()
if(ROTORSIEGE_TESTS AND EXISTS "${RS_PEER_SHARED_DIR}")
  foreach(f README.md layout_s30.txt layout_s100.txt layout_s500.txt)
    add_test(NAME PeerSceneWorkload.${f}
             COMMAND ${CMAKE_COMMAND} -E compare_files "${CMAKE_CURRENT_LIST_DIR}/workload/${f}"
                     "${RS_PEER_SHARED_DIR}/${f}")
  endforeach()
endif()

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
