# OpenAL Soft: the sound device of the window build (headless runs use the null device).
find_package(OpenAL REQUIRED)
target_sources(rs_platform PRIVATE ${CMAKE_CURRENT_LIST_DIR}/audio_openal.cpp)
target_link_libraries(rs_platform PUBLIC OpenAL::OpenAL)
