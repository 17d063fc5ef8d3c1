// JNI backend of the Java bridge. Every JNI call that can raise a Java exception is followed by a
// check: the exception is cleared, described in one log line, and the operation answers as failed
// (so -Xcheck:jni stays quiet). Local references live in a local frame per operation.
//
// Proxies: a java.lang.reflect.Proxy whose InvocationHandler (rotorsiege.bridge.NativeProxyHandler)
// has a native invoke, bound here with RegisterNatives. The handler carries a key into a
// process-wide table of C++ proxies; the table keeps each one alive until Java finalizes its
// handler, and the release is finished on the main thread (the next bridge call), so C++ proxies
// are only ever destroyed there.
#include "platform/backend/jni/jni_bridge.h"

#include <fmt/format.h>

#include <mutex>
#include <unordered_map>
#include <utility>
#include <vector>

namespace rs::jni {
namespace {

std::string slashed(std::string name) {
    for (char& c : name)
        if (c == '.') c = '/';
    return name;
}

// The exception's toString(), or a stand-in when even that fails.
std::string describe(JNIEnv* env, jthrowable ex) {
    // The caller must have cleared the exception already, as failed() does, because these JNI
    // calls are not allowed while one is pending.
    jclass cls = env->GetObjectClass(ex);
    jmethodID toString = env->GetMethodID(cls, "toString", "()Ljava/lang/String;");
    env->DeleteLocalRef(cls);
    if (env->ExceptionCheck() || !toString) return env->ExceptionClear(), "an exception";
    auto text = static_cast<jstring>(env->CallObjectMethod(ex, toString));
    if (env->ExceptionCheck() || !text) return env->ExceptionClear(), "an exception";
    const char* chars = env->GetStringUTFChars(text, nullptr);
    std::string out = chars ? chars : "an exception";
    if (chars)
        env->ReleaseStringUTFChars(text, chars);
    else
        env->ExceptionClear();
    env->DeleteLocalRef(text);
    return out;
}

// Clears a pending exception and logs it; true if there was one. `what` names the failed step.
bool failed(JNIEnv* env, const std::string& what) {
    if (!env->ExceptionCheck()) return false;
    jthrowable ex = env->ExceptionOccurred();
    // Cleared before describe() runs, since that calls back into Java. The reference in `ex` keeps
    // the exception object itself available.
    env->ExceptionClear();
    std::string text = ex ? describe(env, ex) : "an exception";
    if (ex) env->DeleteLocalRef(ex);
    javaBridgeError("java bridge: " + what + ": " + text);
    return true;
}

// Local references made during one operation are dropped with the frame.
class LocalFrame {
public:
    // When the push fails, an OutOfMemoryError is pending and there is no frame to pop. Users
    // therefore test both the exception and ok() before going on, and the destructor pops only
    // after a successful push.
    LocalFrame(JNIEnv* env, jint capacity) : env_(env) { ok_ = env->PushLocalFrame(capacity) == 0; }
    ~LocalFrame() {
        if (ok_) env_->PopLocalFrame(nullptr);
    }
    bool ok() const { return ok_; }

private:
    JNIEnv* env_;
    bool ok_;
};

// Threads attached here are detached when they end.
struct Detacher {
    JavaVM* vm = nullptr;
    ~Detacher() {
        if (vm) vm->DetachCurrentThread();
    }
};
thread_local Detacher tDetacher;

// Gives the JNIEnv of the current thread and attaches the thread if the VM does not know it yet;
// null when that fails. A JNIEnv belongs to one thread, so it is fetched for each operation and
// not stored.
JNIEnv* envFor(JavaVM* vm) {
    JNIEnv* env = nullptr;
    jint r = vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_6);
    if (r == JNI_OK) return env;
    if (r != JNI_EDETACHED) return nullptr;
    JavaVMAttachArgs args{JNI_VERSION_1_6, const_cast<char*>("rotorsiege"), nullptr};
    if (vm->AttachCurrentThread(reinterpret_cast<void**>(&env), &args) != JNI_OK) return nullptr;
    // Set only when this function did the attaching. Java's own threads, and threads attached
    // elsewhere, return earlier and are not detached by the Detacher.
    tDetacher.vm = vm;
    return env;
}

// ---- the proxy table, shared with the native methods ---------------------------------------

struct ProxyTable {
    // Guards live, released and nextKey. The cached ids further down are read without it, which
    // works because bindNatives fills them before a proxy can call in.
    std::mutex mutex;
    std::unordered_map<jlong, std::shared_ptr<JavaProxy>> live;
    std::vector<std::shared_ptr<JavaProxy>> released;  // destroyed on the main thread
    // Keys count up and are not reused, so a late release of an old handler cannot hit a newer
    // proxy.
    jlong nextKey = 1;

    // Looked up once, before the first proxy exists; never changed afterwards.
    jfieldID keyField = nullptr;
    jmethodID methodGetName = nullptr;
    // The three cached classes are global references: a local one would end with the frame it was
    // made in, and the method ids are valid only while their class stays loaded.
    jclass integerClass = nullptr;
    jmethodID integerIntValue = nullptr;
    jmethodID integerValueOf = nullptr;
    jclass booleanClass = nullptr;
    jmethodID booleanValueOf = nullptr;
    jclass systemClass = nullptr;
    jmethodID identityHashCode = nullptr;
    bool bound = false;

    // Returns a shared_ptr copy, so the proxy outlives a release that arrives while a call on it
    // is still running. Null for an unknown or released key.
    std::shared_ptr<JavaProxy> find(jlong key) {
        std::lock_guard lock(mutex);
        auto it = live.find(key);
        return it == live.end() ? nullptr : it->second;
    }
    void sweep() {
        // The list is swapped out under the lock and destroyed after it is dropped, because `done`
        // lives in the outer scope. A proxy's destructor can thus use the table without
        // deadlocking on the mutex. Call this on the main thread only, as the destructors run
        // here.
        std::vector<std::shared_ptr<JavaProxy>> done;
        {
            std::lock_guard lock(mutex);
            done.swap(released);
        }
    }
};
// Never destroyed: JVM threads (the finalizer) may still release proxies while the process exits.
ProxyTable& proxies() {
    static ProxyTable* table = new ProxyTable;
    return *table;
}

// `ok` tells an empty Java string, which gives "" and true, from a failure, which gives "" and
// false. A null string counts as a failure but logs nothing.
std::string toUtf8(JNIEnv* env, jstring s, const std::string& what, bool* ok) {
    *ok = false;
    if (!s) return {};
    const char* chars = env->GetStringUTFChars(s, nullptr);
    if (failed(env, what) || !chars) return {};
    std::string out = chars;
    env->ReleaseStringUTFChars(s, chars);
    *ok = true;
    return out;
}

// InvocationHandler.invoke(Object proxy, Method method, Object[] args), on the calling Java
// thread. Only void interface methods are forwarded; they get null back.
jobject JNICALL nativeInvoke(JNIEnv* env, jobject self, jobject proxy, jobject method, jobjectArray args) {
    ProxyTable& t = proxies();
    // The handler object holds nothing but this number to find its C++ proxy, so a stale handler
    // leads to a failed lookup and not to a dangling pointer.
    jlong key = env->GetLongField(self, t.keyField);
    auto jname = static_cast<jstring>(env->CallObjectMethod(method, t.methodGetName));
    if (failed(env, "proxy call: Method.getName")) return nullptr;
    bool ok = false;
    std::string name = toUtf8(env, jname, "proxy call: method name", &ok);
    if (!ok) return nullptr;
    // Java passes a null array, not an empty one, for a method without parameters.
    jsize argc = args ? env->GetArrayLength(args) : 0;
    std::shared_ptr<JavaProxy> target = t.find(key);

    // A Java proxy also sends toString, hashCode and equals of Object to its handler. They are
    // answered here and do not reach the C++ proxy; a null result for hashCode or equals would
    // raise a NullPointerException in the Java caller.
    if ((name == "toString" || name == "hashCode") && argc == 0) {
        // The identity hash is used because calling hashCode() on the proxy would come straight
        // back into this function.
        jint hash = env->CallStaticIntMethod(t.systemClass, t.identityHashCode, proxy);
        if (failed(env, "proxy call: identityHashCode")) return nullptr;
        if (name == "hashCode") {
            jobject boxed = env->CallStaticObjectMethod(t.integerClass, t.integerValueOf, hash);
            return failed(env, "proxy call: Integer.valueOf") ? nullptr : boxed;
        }
        // With hash 255 and interface a.B the text is "a.B@ff (native proxy)". The cast makes the
        // hex digits unsigned.
        std::string text =
            fmt::format("{}@{:x} (native proxy)", target ? target->interfaceName() : "released",
                        static_cast<uint32_t>(hash));
        jstring s = env->NewStringUTF(text.c_str());
        return failed(env, "proxy call: toString") ? nullptr : s;
    }
    if (name == "equals" && argc == 1) {
        jobject other = env->GetObjectArrayElement(args, 0);
        if (failed(env, "proxy call: equals argument")) return nullptr;
        // Equality is identity: a proxy equals itself alone, which agrees with the identity hash
        // above.
        jboolean same = env->IsSameObject(proxy, other);
        jobject boxed = env->CallStaticObjectMethod(t.booleanClass, t.booleanValueOf, same);
        return failed(env, "proxy call: Boolean.valueOf") ? nullptr : boxed;
    }

    // The C++ side receives one int: the first argument if it is an Integer, otherwise 0. A call
    // with (7, "x") passes 7, while ("x", 7), a null first argument or no arguments pass 0.
    int arg = 0;
    if (argc > 0) {
        jobject first = env->GetObjectArrayElement(args, 0);
        if (failed(env, "proxy call: argument")) return nullptr;
        if (first && env->IsInstanceOf(first, t.integerClass)) {
            arg = env->CallIntMethod(first, t.integerIntValue);
            if (failed(env, "proxy call: Integer.intValue")) return nullptr;
        }
    }
    // Runs on the calling Java thread with the table lock already dropped, so the proxy may use
    // the bridge's table from here. A call on a released proxy does nothing.
    if (target) target->invoke(name, arg);
    return nullptr;
}

// NativeProxyHandler.release(long), on the finalizer thread.
void JNICALL nativeRelease(JNIEnv*, jclass, jlong key) {
    ProxyTable& t = proxies();
    std::lock_guard lock(t.mutex);
    auto it = t.live.find(key);
    if (it == t.live.end()) return;
    // Moved, not dropped: erasing the last reference here would run the proxy's destructor on the
    // finalizer thread. sweep() finishes the job. An unknown key is ignored above, which also
    // covers a handler whose creation was rolled back in createProxy.
    t.released.push_back(std::move(it->second));
    t.live.erase(it);
}

// ---- Java objects held by C++ --------------------------------------------------------------

class JniObject final : public JavaObject {
public:
    // Takes over the global reference and deletes it in the destructor, so the caller must not
    // delete it too.
    JniObject(JavaVM* vm, jobject global, std::string type) : vm_(vm), ref_(global), type_(std::move(type)) {}
    ~JniObject() override {
        // The last owner may let go on another thread, so the env is looked up here. A global
        // reference can be deleted from any attached thread.
        if (JNIEnv* env = envFor(vm_)) env->DeleteGlobalRef(ref_);
    }
    const std::string& javaType() const override { return type_; }
    // Borrowed: valid only while this object lives.
    jobject ref() const { return ref_; }

private:
    JavaVM* vm_;
    jobject ref_;
    // The dotted interface name given at creation, not the runtime class of the Java object;
    // call() builds signatures from it.
    std::string type_;
};

// ---- the backend ----------------------------------------------------------------------------

class JniJavaBridge final : public JavaBridge {
public:
    // Takes over the global references `loader` and `helper`. `loader` may be null, in which case
    // findClass does not use loadClass_ and goes through FindClass.
    JniJavaBridge(JavaVM* vm, jobject loader, jmethodID loadClass, jclass helper, jmethodID create)
        : vm_(vm), loader_(loader), loadClass_(loadClass), helper_(helper), create_(create) {}

    ~JniJavaBridge() override {
        // Destroys the proxies Java has already released. Those still live stay in the
        // process-wide table, as their Java handlers can outlast this bridge.
        proxies().sweep();
        if (JNIEnv* env = envFor(vm_)) {
            if (loader_) env->DeleteGlobalRef(loader_);
            env->DeleteGlobalRef(helper_);
        }
    }

    bool isAndroid() const override { return true; }

    bool callStaticVoid(const std::string& className, const std::string& method,
                        const JavaArgs& args) override {
        // Stays false if call() gives up before reaching the lambda, so a failed lookup and a Java
        // exception look the same to the caller.
        bool done = false;
        call(className, method, args, "V",
             [&](JNIEnv* env, jclass c, jmethodID m, const jvalue* v, const std::string& what) {
                 env->CallStaticVoidMethodA(c, m, v);
                 done = !failed(env, what);
             });
        return done;
    }

    std::optional<int> callStaticInt(const std::string& className, const std::string& method,
                                     const JavaArgs& args) override {
        std::optional<int> out;
        call(className, method, args, "I",
             [&](JNIEnv* env, jclass c, jmethodID m, const jvalue* v, const std::string& what) {
                 jint r = env->CallStaticIntMethodA(c, m, v);
                 if (!failed(env, what)) out = r;
             });
        return out;
    }

    std::optional<std::string> callStaticString(const std::string& className, const std::string& method,
                                                const JavaArgs& args) override {
        std::optional<std::string> out;
        call(className, method, args, "Ljava/lang/String;",
             [&](JNIEnv* env, jclass c, jmethodID m, const jvalue* v, const std::string& what) {
                 auto s = static_cast<jstring>(env->CallStaticObjectMethodA(c, m, v));
                 // A null result also answers as empty, but without a log line since no exception
                 // was raised.
                 if (failed(env, what) || !s) return;
                 bool ok = false;
                 // The text is copied into C++ memory here because the Java string's local
                 // reference ends with the frame in call().
                 std::string text = toUtf8(env, s, what + " result", &ok);
                 if (ok) out = std::move(text);
             });
        return out;
    }

    JavaObjectPtr createProxy(std::shared_ptr<JavaProxy> proxy) override {
        ProxyTable& t = proxies();
        t.sweep();
        if (!proxy) return nullptr;
        JNIEnv* env = mainEnv();
        if (!env) return nullptr;
        LocalFrame frame(env, 8);
        if (failed(env, "local frame") || !frame.ok()) return nullptr;
        const std::string what = "proxy of " + proxy->interfaceName();
        jclass iface = findClass(env, proxy->interfaceName(), what);
        if (!iface) return nullptr;
        jlong key;
        {
            // The proxy is registered before the Java object exists, so its key can be resolved
            // from the first call on. The lock is not held across the Java call below, which could
            // otherwise block on nativeInvoke or nativeRelease.
            std::lock_guard lock(t.mutex);
            key = t.nextKey++;
            t.live.emplace(key, proxy);
        }
        jobject object = env->CallStaticObjectMethod(helper_, create_, iface, key);
        if (failed(env, what) || !object) {
            std::lock_guard lock(t.mutex);
            // Rolls the registration back, as there is no handler to hand out. The `proxy`
            // parameter still holds a reference, so no destructor runs under the lock.
            t.live.erase(key);
            return nullptr;
        }
        // The local reference ends with the frame on return; the global one is what JniObject
        // keeps.
        jobject global = env->NewGlobalRef(object);
        if (!global) {
            // The table entry is not erased here because a Java handler with this key already
            // exists; its release removes the entry.
            javaBridgeError("java bridge: " + what + ": out of global references");
            return nullptr;
        }
        return std::make_shared<JniObject>(vm_, global, proxy->interfaceName());
    }

private:
    JNIEnv* mainEnv() {
        JNIEnv* env = envFor(vm_);
        if (!env) javaBridgeError("java bridge: this thread cannot be attached to the Java VM");
        return env;
    }

    jclass findClass(JNIEnv* env, const std::string& dotted, const std::string& what) {
        // Threads attached from native code get the system class loader from FindClass, which on
        // Android does not see the app's own classes; hence the configured loader when there is
        // one. loadClass takes the dotted name, FindClass the slashed one. The result is a local
        // reference in the caller's frame.
        if (loader_) {
            jstring name = env->NewStringUTF(dotted.c_str());
            if (failed(env, what) || !name) return nullptr;
            auto c = static_cast<jclass>(env->CallObjectMethod(loader_, loadClass_, name));
            return failed(env, what) ? nullptr : c;
        }
        jclass c = env->FindClass(slashed(dotted).c_str());
        return failed(env, what) ? nullptr : c;
    }

    // Opens the class (fresh each call), makes the signature from the arguments and the result
    // type, converts the arguments and hands over to `invoke` inside one local frame.
    template <class F>
    void call(const std::string& className, const std::string& method, const JavaArgs& args,
              const char* result, F&& invoke) {
        proxies().sweep();
        JNIEnv* env = mainEnv();
        if (!env) return;
        // Each string argument takes one local reference; the 8 extra leave room for the class,
        // its name and the result. Three arguments ask for 11.
        LocalFrame frame(env, static_cast<jint>(args.size()) + 8);
        if (failed(env, "local frame") || !frame.ok()) return;
        const std::string what = className + "." + method;
        jclass cls = findClass(env, className, what);
        if (!cls) return;

        std::string signature = "(";
        // One spare element keeps data() pointing at real storage when there are no arguments.
        std::vector<jvalue> values(args.size() + 1);
        for (size_t i = 0; i < args.size(); ++i) {
            if (const auto* object = std::get_if<JavaObjectPtr>(&args[i])) {
                auto* jo = dynamic_cast<JniObject*>(object->get());
                // A null object ends up here as well, since the cast of a null pointer is null. It
                // could not be passed on anyway: without a type there is nothing to put into the
                // signature.
                if (!jo) {
                    javaBridgeError("java bridge: " + what + ": argument " + std::to_string(i) +
                                    " is not an object of this Java VM");
                    return;
                }
                // The lookup compares signatures exactly, so the Java method must declare this
                // very interface as its parameter, not a supertype. Arguments ("a", 3) with result
                // "V" give "(Ljava/lang/String;I)V".
                signature += "L" + slashed(jo->javaType()) + ";";
                values[i].l = jo->ref();
            } else if (const auto* text = std::get_if<std::string>(&args[i])) {
                signature += "Ljava/lang/String;";
                values[i].l = env->NewStringUTF(text->c_str());
                if (failed(env, what) || !values[i].l) return;
            } else {
                signature += "I";
                values[i].i = std::get<int>(args[i]);
            }
        }
        signature += ")";
        signature += result;
        jmethodID m = env->GetStaticMethodID(cls, method.c_str(), signature.c_str());
        // A method that does not match raises NoSuchMethodError. The signature is part of the log
        // line because it shows which overload was looked for.
        if (failed(env, what + signature) || !m) return;
        // Runs inside the local frame, so the class and the string arguments are still valid;
        // whatever the callback wants to keep must be copied out of Java.
        invoke(env, cls, m, values.data(), what);
    }

    JavaVM* vm_;
    jobject loader_;
    jmethodID loadClass_;
    jclass helper_;
    jmethodID create_;
};

// Looks up what the native methods need and binds them; false after logging one line.
bool bindNatives(JNIEnv* env, jclass helper, std::string* error) {
    // Leaves no exception pending and puts the failed step into `error`.
    auto fail = [&](const char* step) {
        if (env->ExceptionCheck()) env->ExceptionClear();
        if (error) *error = std::string("java bridge: cannot bind the proxy helper: ") + step;
        return false;
    };
    // Names and signatures must match the native methods declared by the helper class, otherwise
    // RegisterNatives fails.
    static const JNINativeMethod kMethods[] = {
        {const_cast<char*>("invoke"),
         const_cast<char*>(
             "(Ljava/lang/Object;Ljava/lang/reflect/Method;[Ljava/lang/Object;)Ljava/lang/Object;"),
         reinterpret_cast<void*>(&nativeInvoke)},
        {const_cast<char*>("release"), const_cast<char*>("(J)V"), reinterpret_cast<void*>(&nativeRelease)},
    };
    if (env->RegisterNatives(helper, kMethods, 2) != 0 || env->ExceptionCheck())
        return fail("RegisterNatives");
    ProxyTable& t = proxies();
    // The natives are registered for each new bridge, but the ids are looked up once per process
    // and shared by later bridges.
    if (t.bound) return true;
    // Turns the local class reference into a global one. A null result leaves any exception
    // pending for fail() to clear.
    auto global = [&](const char* name) -> jclass {
        jclass local = env->FindClass(name);
        if (env->ExceptionCheck() || !local) return nullptr;
        return static_cast<jclass>(env->NewGlobalRef(local));
    };
    t.keyField = env->GetFieldID(helper, "key", "J");
    if (env->ExceptionCheck() || !t.keyField) return fail("field key");
    jclass methodClass = env->FindClass("java/lang/reflect/Method");
    if (env->ExceptionCheck() || !methodClass) return fail("java.lang.reflect.Method");
    t.methodGetName = env->GetMethodID(methodClass, "getName", "()Ljava/lang/String;");
    if (env->ExceptionCheck() || !t.methodGetName) return fail("Method.getName");
    if (!(t.integerClass = global("java/lang/Integer"))) return fail("java.lang.Integer");
    t.integerIntValue = env->GetMethodID(t.integerClass, "intValue", "()I");
    if (env->ExceptionCheck() || !t.integerIntValue) return fail("Integer.intValue");
    t.integerValueOf = env->GetStaticMethodID(t.integerClass, "valueOf", "(I)Ljava/lang/Integer;");
    if (env->ExceptionCheck() || !t.integerValueOf) return fail("Integer.valueOf");
    if (!(t.booleanClass = global("java/lang/Boolean"))) return fail("java.lang.Boolean");
    t.booleanValueOf = env->GetStaticMethodID(t.booleanClass, "valueOf", "(Z)Ljava/lang/Boolean;");
    if (env->ExceptionCheck() || !t.booleanValueOf) return fail("Boolean.valueOf");
    if (!(t.systemClass = global("java/lang/System"))) return fail("java.lang.System");
    t.identityHashCode = env->GetStaticMethodID(t.systemClass, "identityHashCode", "(Ljava/lang/Object;)I");
    if (env->ExceptionCheck() || !t.identityHashCode) return fail("System.identityHashCode");
    // Set only after the last lookup has succeeded, so a run that failed halfway is repeated in
    // full by the next bridge.
    t.bound = true;
    return true;
}

}  // namespace

// Loads the helper class, finds its create method, binds the natives and only then builds the
// bridge. A step that fails returns null with the reason in `error`. The frame drops the local
// references made on the way.
std::unique_ptr<JavaBridge> makeJniJavaBridge(const JniBridgeConfig& config, std::string* error) {
    auto fail = [&](const std::string& why) -> std::unique_ptr<JavaBridge> {
        if (error) *error = why;
        return nullptr;
    };
    if (!config.vm) return fail("java bridge: no Java VM");
    JNIEnv* env = envFor(config.vm);
    if (!env) return fail("java bridge: this thread cannot be attached to the Java VM");
    LocalFrame frame(env, 16);
    if (env->ExceptionCheck() || !frame.ok()) {
        env->ExceptionClear();
        return fail("java bridge: no local frame");
    }

    jmethodID loadClass = nullptr;
    jclass helper = nullptr;
    if (config.classLoader) {
        jclass loaderClass = env->FindClass("java/lang/ClassLoader");
        if (!env->ExceptionCheck() && loaderClass)
            loadClass = env->GetMethodID(loaderClass, "loadClass", "(Ljava/lang/String;)Ljava/lang/Class;");
        if (env->ExceptionCheck() || !loadClass) {
            env->ExceptionClear();
            return fail("java bridge: ClassLoader.loadClass is missing");
        }
        jstring name = env->NewStringUTF(config.helperClass.c_str());
        // On failure `helper` stays null and the shared check below clears the exception, the same
        // as for the FindClass branch.
        if (!env->ExceptionCheck() && name)
            helper = static_cast<jclass>(env->CallObjectMethod(config.classLoader, loadClass, name));
    } else {
        helper = env->FindClass(slashed(config.helperClass).c_str());
    }
    if (env->ExceptionCheck() || !helper) {
        env->ExceptionClear();
        return fail("java bridge: the proxy helper class " + config.helperClass + " cannot be loaded");
    }
    jmethodID create = env->GetStaticMethodID(helper, "create", "(Ljava/lang/Class;J)Ljava/lang/Object;");
    if (env->ExceptionCheck() || !create) {
        env->ExceptionClear();
        return fail("java bridge: " + config.helperClass + ".create is missing");
    }
    // Must come before the first proxy: its invoke and release are native methods and cannot run
    // until they are bound. bindNatives fills `error` itself.
    if (!bindNatives(env, helper, error)) return nullptr;

    // The bridge outlives this frame, so it gets global references of its own and deletes them in
    // its destructor. The reference in config.classLoader stays with the caller.
    auto helperGlobal = static_cast<jclass>(env->NewGlobalRef(helper));
    jobject loaderGlobal = config.classLoader ? env->NewGlobalRef(config.classLoader) : nullptr;
    return std::make_unique<JniJavaBridge>(config.vm, loaderGlobal, loadClass, helperGlobal, create);
}

}  // namespace rs::jni
