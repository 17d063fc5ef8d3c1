# Command-line checks of the game executable.
add_test(NAME rotorsiege_cli COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/cli_test.sh $<TARGET_FILE:rotorsiege>)
set_tests_properties(rotorsiege_cli PROPERTIES TIMEOUT 120)
add_test(NAME rotorsiege_autoplay_characters
         COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/autoplay_characters_test.sh $<TARGET_FILE:rotorsiege>)
set_tests_properties(rotorsiege_autoplay_characters PROPERTIES TIMEOUT 120)
