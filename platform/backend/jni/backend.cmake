# JNI backend of the Java bridge: a static library (rs_jni) linked only by programs that talk to a
# real Java VM (the JVM-embedding tests; on Android, the app). It is deliberately not part of
# rs_platform: the desktop game runs on the null backend and must not need libjvm.
#
# CMake's JNI module needs JAVA_HOME: it is derived from the real path of the javac on PATH, so
# the headers, libjvm and the compiler always come from the same JDK.
set(RS_JNI_DIR ${CMAKE_CURRENT_LIST_DIR})
find_program(RS_JAVAC_PROGRAM javac)
if(RS_JAVAC_PROGRAM)
  file(REAL_PATH ${RS_JAVAC_PROGRAM} _rs_javac_real)
  get_filename_component(_rs_jdk_bin ${_rs_javac_real} DIRECTORY)
  get_filename_component(RS_JAVA_HOME ${_rs_jdk_bin} DIRECTORY)
  set(ENV{JAVA_HOME} ${RS_JAVA_HOME})
  set(JAVA_HOME ${RS_JAVA_HOME})
  find_package(Java COMPONENTS Development QUIET)
  find_package(JNI COMPONENTS JVM QUIET)
endif()

if(RS_JAVAC_PROGRAM AND Java_Development_FOUND AND JNI_FOUND AND TARGET JNI::JVM)
  include(UseJava)
  # The helper class behind every interface proxy (ships with the app on Android).
  add_jar(rs_jni_helper
    SOURCES ${RS_JNI_DIR}/java/rotorsiege/bridge/NativeProxyHandler.java
    OUTPUT_DIR ${CMAKE_CURRENT_BINARY_DIR}/jni)
  add_library(rs_jni STATIC ${RS_JNI_DIR}/jni_bridge.cpp ${RS_JNI_DIR}/embedded_jvm.cpp)
  target_link_libraries(rs_jni PUBLIC rs_engine_headers JNI::JNI JNI::JVM PRIVATE rs_warnings rs_engine_internal)
  get_filename_component(RS_JVM_LIBRARY_DIR ${JAVA_JVM_LIBRARY} DIRECTORY)
  set(RS_JVM_LIBRARY_DIR ${RS_JVM_LIBRARY_DIR} CACHE INTERNAL "folder of libjvm.so")
  message(STATUS "JNI backend: ${RS_JAVA_HOME} (libjvm in ${RS_JVM_LIBRARY_DIR})")
else()
  message(STATUS "JNI backend not built: no JDK with JNI headers and libjvm found (the JVM tests are skipped)")
endif()
