# OpenGL 3.3 core / GLES 3.0 renderer (epoxy loads the entry points, stb reads images and fonts).
pkg_check_modules(EPOXY REQUIRED IMPORTED_TARGET epoxy)
pkg_check_modules(STB REQUIRED IMPORTED_TARGET stb)
target_sources(rs_platform PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/gl_renderer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/gl_lights.cpp
  ${CMAKE_CURRENT_LIST_DIR}/gl_font.cpp
  ${CMAKE_CURRENT_LIST_DIR}/gl_shaders.cpp
  ${CMAKE_CURRENT_LIST_DIR}/gl_image.cpp)
target_link_libraries(rs_platform PUBLIC PkgConfig::EPOXY PkgConfig::STB)
