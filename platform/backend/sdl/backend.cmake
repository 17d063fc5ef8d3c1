# The desktop window: SDL2 for the window, the GL context, input events and the clipboard.
find_package(SDL2 CONFIG REQUIRED)
target_sources(rs_platform PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/sdl_window.cpp
  ${CMAKE_CURRENT_LIST_DIR}/sdl_keys.cpp
  ${CMAKE_CURRENT_LIST_DIR}/debug_overlay.cpp)
# Private: SDL's headers stay out of the game's include path; programs still link the library.
target_link_libraries(rs_platform PRIVATE SDL2::SDL2 INTERFACE $<LINK_ONLY:SDL2::SDL2>)
