#pragma once
#include "platform/core/detail/internal.h"
// A JVM embedded in a desktop process, for the tests that drive the JNI backend for real. The
// game never starts one. No JNI types here, so test code needs no jni.h.
#include <memory>
#include <string>
#include <vector>

#include "platform/javabridge/javabridge.h"

namespace rs::jni {

struct EmbeddedJvmOptions {
    std::vector<std::string> classPath;  // jars and class folders
    bool checkJni = true;                // -Xcheck:jni
    std::vector<std::string> extraOptions;
};

// Starts the process's JVM; a process gets one, and a second call only reports whether the first
// succeeded. Everything the JVM prints (-Xcheck:jni warnings too) is echoed to stderr and kept.
bool startEmbeddedJvm(const EmbeddedJvmOptions& options, std::string* error);
bool embeddedJvmRunning();
// Complete lines the JVM has printed so far.
std::vector<std::string> embeddedJvmMessages();
// A JNI bridge on the embedded JVM. Its isAndroid() is true: it stands in for the phone.
std::unique_ptr<JavaBridge> makeEmbeddedJvmBridge(std::string* error);

}  // namespace rs::jni
