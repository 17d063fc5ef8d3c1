# The game in a real window under Xvfb (and with SDL's offscreen driver): the screenshot it
# writes must show the demo scene. The cases skip themselves where xvfb-run is missing.
add_executable(window_tests ${CMAKE_CURRENT_LIST_DIR}/window_test.cpp)
target_link_libraries(window_tests PRIVATE rs_test_support GTest::gtest_main rs_warnings)
rs_link_engine(window_tests)
add_dependencies(window_tests rotorsiege)
target_compile_definitions(window_tests PRIVATE ROTORSIEGE_EXE="$<TARGET_FILE:rotorsiege>"
                                                RS_SCREENSHOT_DIR="${CMAKE_BINARY_DIR}/screenshots")
gtest_discover_tests(window_tests DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 180)
