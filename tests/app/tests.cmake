# Command-line checks of the game executable.
add_test(NAME rotorsiege_cli COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/cli_test.sh $<TARGET_FILE:rotorsiege>)
# Several autoplay runs: minutes under the sanitizers on a busy machine.
set_tests_properties(rotorsiege_cli PROPERTIES TIMEOUT 400)
add_test(NAME rotorsiege_autoplay_characters
         COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/autoplay_characters_test.sh $<TARGET_FILE:rotorsiege>)
set_tests_properties(rotorsiege_autoplay_characters PROPERTIES TIMEOUT 120)
