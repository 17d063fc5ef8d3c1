#pragma once
#include "platform/core/detail/internal.h"
// The JNI backend of the Java bridge. On Android the entry point builds it from the activity's
// VM and class loader and installs it with rs::setJavaBridge; on the desktop only the
// JVM-embedding tests use it (see embedded_jvm.h). The game itself never links it off Android.
//
// The helper class rotorsiege.bridge.NativeProxyHandler (java/ next to this file) must be
// loadable: it ships in the app on Android and in the tests' class path.
#include <jni.h>

#include <memory>
#include <string>

#include "platform/javabridge/javabridge.h"

namespace rs::jni {

inline constexpr const char* kProxyHelperClass = "rotorsiege.bridge.NativeProxyHandler";

struct JniBridgeConfig {
    JavaVM* vm = nullptr;
    // Loads classes by name when set (on Android, the activity's loader: a thread attached from
    // native code only sees the system classes through FindClass). Null: JNI FindClass.
    jobject classLoader = nullptr;
    std::string helperClass = kProxyHelperClass;
};

// Null with a one-line reason when the helper class cannot be loaded or bound.
std::unique_ptr<JavaBridge> makeJniJavaBridge(const JniBridgeConfig& config, std::string* error);

}  // namespace rs::jni
