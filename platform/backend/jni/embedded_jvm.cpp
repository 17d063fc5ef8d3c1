/*
 * Starts one JVM in this process, captures what it prints and builds a JavaBridge on it.
 * startEmbeddedJvm has to succeed first; makeEmbeddedJvmBridge then passes the stored VM to
 * makeJniJavaBridge. The state sits in a single Jvm object whose mutex is shared by the callers
 * and by printHook, which runs on JVM threads.
 */
#include "platform/backend/jni/embedded_jvm.h"

#include <jni.h>

#include <cstdarg>
#include <cstdio>
#include <mutex>

#include "platform/backend/jni/jni_bridge.h"

namespace rs::jni {
namespace {

struct Jvm {
    std::mutex mutex;
    JavaVM* vm = nullptr;
    bool tried = false;
    std::string partial;  // the JVM prints in pieces: collect up to each line break
    std::vector<std::string> lines;
};
// Never destroyed: JVM threads may still print while the process exits.
Jvm& jvm() {
    static Jvm* j = new Jvm;
    return *j;
}

// Any thread of the JVM may print.
jint JNICALL printHook(FILE* stream, const char* format, va_list args) {
    char buffer[4096];
    va_list copy;
    va_copy(copy, args);
    int n = std::vsnprintf(buffer, sizeof buffer, format, copy);
    va_end(copy);
    if (n < 0) return n;
    std::fputs(buffer, stream ? stream : stderr);
    Jvm& j = jvm();
    std::lock_guard lock(j.mutex);
    for (const char* c = buffer; *c; ++c) {
        if (*c == '\n') {
            // Printing "a\nb" stores the line "a" and leaves "b" in partial; a later "c\n"
            // completes it to "bc". The clear() is needed because a moved-from string has
            // unspecified content.
            j.lines.push_back(std::move(j.partial));
            j.partial.clear();
        } else {
            j.partial += *c;
        }
    }
    return n;
}

}  // namespace

bool startEmbeddedJvm(const EmbeddedJvmOptions& options, std::string* error) {
    Jvm& j = jvm();
    {
        std::lock_guard lock(j.mutex);
        if (j.tried) {
            if (!j.vm && error) *error = "the Java VM failed to start earlier in this process";
            return j.vm != nullptr;
        }
        // The lock ends here, before the JVM is created: printHook takes the same mutex and may
        // run during JNI_CreateJavaVM, which would deadlock. A failed start is final, since tried
        // stays set.
        j.tried = true;
    }
    std::vector<std::string> strings;
    std::string classPath = "-Djava.class.path=";
    for (size_t i = 0; i < options.classPath.size(); ++i) classPath += (i ? ":" : "") + options.classPath[i];
    strings.push_back(classPath);
    if (options.checkJni) strings.push_back("-Xcheck:jni");
    strings.push_back("-Xrs");  // leave SIGINT, SIGTERM and SIGQUIT to the host program
    for (const std::string& o : options.extraOptions) strings.push_back(o);

    std::vector<JavaVMOption> vmOptions;
    // The options point into `strings`, so that vector must not change until JNI_CreateJavaVM has
    // returned.
    for (std::string& s : strings) vmOptions.push_back({s.data(), nullptr});
    vmOptions.push_back({const_cast<char*>("vfprintf"), reinterpret_cast<void*>(&printHook)});
    JavaVMInitArgs args{};
    args.version = JNI_VERSION_1_8;
    args.nOptions = static_cast<jint>(vmOptions.size());
    args.options = vmOptions.data();
    // An unknown entry in extraOptions makes the start fail instead of being skipped.
    args.ignoreUnrecognized = JNI_FALSE;

    JavaVM* vm = nullptr;
    JNIEnv* env = nullptr;
    jint r = JNI_CreateJavaVM(&vm, reinterpret_cast<void**>(&env), &args);
    if (r != JNI_OK) {
        if (error) *error = "JNI_CreateJavaVM failed with code " + std::to_string(r);
        return false;
    }
    std::lock_guard lock(j.mutex);
    j.vm = vm;
    return true;
}

bool embeddedJvmRunning() {
    Jvm& j = jvm();
    std::lock_guard lock(j.mutex);
    return j.vm != nullptr;
}

std::vector<std::string> embeddedJvmMessages() {
    Jvm& j = jvm();
    std::lock_guard lock(j.mutex);
    // This is a copy made under the lock; text still waiting in partial for its line break is left
    // out.
    return j.lines;
}

std::unique_ptr<JavaBridge> makeEmbeddedJvmBridge(std::string* error) {
    JavaVM* vm = nullptr;
    {
        Jvm& j = jvm();
        std::lock_guard lock(j.mutex);
        vm = j.vm;
    }
    if (!vm) {
        if (error) *error = "no embedded Java VM is running";
        return nullptr;
    }
    JniBridgeConfig config;
    config.vm = vm;
    return makeJniJavaBridge(config, error);
}

}  // namespace rs::jni
