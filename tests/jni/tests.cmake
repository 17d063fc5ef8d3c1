# The JNI bridge against a real JVM embedded in the test program. Built only when the JDK was
# found (platform/backend/jni/backend.cmake); the Java test doubles are compiled with javac.
if(TARGET rs_jni)
  find_package(Java COMPONENTS Development REQUIRED)
  include(UseJava)
  set(RS_JNI_TEST_DIR ${CMAKE_CURRENT_LIST_DIR})
  add_jar(rs_jni_test_doubles
    SOURCES ${RS_JNI_TEST_DIR}/java/com/qn/Interface/NativeCallback.java
            ${RS_JNI_TEST_DIR}/java/dir/oz/izez_irar/URAduzer.java
    OUTPUT_DIR ${CMAKE_CURRENT_BINARY_DIR}/jni)
  get_target_property(_rs_helper_jar rs_jni_helper JAR_FILE)
  get_target_property(_rs_doubles_jar rs_jni_test_doubles JAR_FILE)

  file(GLOB _rs_jni_test_sources CONFIGURE_DEPENDS ${RS_JNI_TEST_DIR}/*.cpp)
  add_executable(jni_bridge_tests ${_rs_jni_test_sources})
  add_dependencies(jni_bridge_tests rs_jni_helper rs_jni_test_doubles)
  target_link_libraries(jni_bridge_tests PRIVATE rs_test_support rs_jni rs_warnings rs_engine_internal)
  rs_link_engine(jni_bridge_tests)
  target_compile_definitions(jni_bridge_tests PRIVATE
    RS_JNI_TEST_CLASSPATH="${_rs_helper_jar}:${_rs_doubles_jar}")
  set_target_properties(jni_bridge_tests PROPERTIES BUILD_RPATH "${RS_JVM_LIBRARY_DIR}")
  # One test entry: the program starts its JVM once and runs every case in it.
  add_test(NAME jni_bridge_tests COMMAND jni_bridge_tests)
  set_tests_properties(jni_bridge_tests PROPERTIES TIMEOUT 120 LABELS jni_bridge_tests)
else()
  message(STATUS "jni_bridge_tests not built: no JDK found")
endif()
if(TARGET jni_bridge_tests AND ROTORSIEGE_SANITIZE)
  set_tests_properties(jni_bridge_tests PROPERTIES
    ENVIRONMENT "LSAN_OPTIONS=suppressions=${CMAKE_CURRENT_LIST_DIR}/lsan.supp:print_suppressions=0")
endif()
if(TARGET jni_bridge_tests AND ROTORSIEGE_TSAN)
  set_tests_properties(jni_bridge_tests PROPERTIES
    ENVIRONMENT "TSAN_OPTIONS=suppressions=${CMAKE_CURRENT_LIST_DIR}/tsan.supp")
endif()
