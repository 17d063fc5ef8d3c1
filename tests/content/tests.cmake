# The generated content matches its scripts: a hand edit to a generated file (or a script changed
# without writing its files again) fails here, naming the script to run.
find_package(Python3 COMPONENTS Interpreter)
if(Python3_Interpreter_FOUND)
  file(GLOB RS_CONTENT_SCRIPTS CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/tools/content/make_*.py)
  foreach(script ${RS_CONTENT_SCRIPTS})
    get_filename_component(name ${script} NAME_WE)
    add_test(NAME content_${name}_up_to_date COMMAND ${Python3_EXECUTABLE} ${script} --check)
  endforeach()
endif()
