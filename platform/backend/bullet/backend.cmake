# Physics on Bullet (Debian's libbullet-dev). CMake's own find module: the package's config file
# names paths and a library that the package does not ship.
find_package(Bullet REQUIRED)
file(GLOB RS_BULLET_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/*.cpp)
target_sources(rs_platform PRIVATE ${RS_BULLET_SOURCES})
# Only the engine sees the library's headers (and by convention only this folder includes them);
# programs that link the engine get its libraries. The raw-library benchmarks use rs_bullet_headers.
add_library(rs_bullet_headers INTERFACE)
target_include_directories(rs_bullet_headers SYSTEM INTERFACE ${BULLET_INCLUDE_DIRS})
target_include_directories(rs_platform SYSTEM PRIVATE ${BULLET_INCLUDE_DIRS})
target_link_libraries(rs_platform INTERFACE ${BULLET_LIBRARIES})
