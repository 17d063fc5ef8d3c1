#pragma once
// The Java bridge: what the game needs of the Java side of an Android phone. The game asks
// whether it runs on Android, calls static methods of Java classes by name, and hands Java code
// proxy objects that implement a Java interface and forward its calls back into C++.
//
// One bridge serves the whole process (an Android process has one Java VM). The default is the
// null backend: isAndroid() is false and no Java is ever touched, which is what the desktop game
// runs with. The JNI backend (platform/backend/jni) is installed by the Android entry point with
// the activity's VM, and by the JVM-embedding tests.
//
// Threads: static calls and proxy creation happen on the engine's main thread. Proxy calls arrive
// on whatever thread the Java side uses; a JavaProxy must hand them over itself.
//
// Failures never throw: a pending Java exception is cleared, reported as one log line, and the
// call answers as failed (false / nullopt / null object).
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace rs {

class Log;

// A Java object held by C++ (a global reference in the JNI backend). Released when the last
// pointer goes; the Java side may keep its own references longer.
class JavaObject {
public:
    virtual ~JavaObject() = default;
    // The Java type the object is passed as in a method signature, dotted
    // ("com.example.Listener" for a proxy of that interface).
    virtual const std::string& javaType() const = 0;
};
using JavaObjectPtr = std::shared_ptr<JavaObject>;

// The C++ side of a Java interface proxy. Subclasses receive the interface's calls: the method
// name and its first int argument (0 when the method takes none). toString, hashCode and equals
// are answered by the backend (identity semantics) and never reach invoke().
class JavaProxy {
public:
    explicit JavaProxy(std::string interfaceName) : interfaceName_(std::move(interfaceName)) {}
    virtual ~JavaProxy() = default;
    JavaProxy(const JavaProxy&) = delete;
    JavaProxy& operator=(const JavaProxy&) = delete;

    // Dotted name of the Java interface this proxy implements.
    const std::string& interfaceName() const { return interfaceName_; }

    // Called on the Java side's thread, possibly several at once; must not throw.
    virtual void invoke(const std::string& method, int arg) = 0;

private:
    std::string interfaceName_;
};

// An argument of a static call: a Java object (passed as its javaType()), a string
// (java.lang.String) or an int (the primitive int).
using JavaArg = std::variant<JavaObjectPtr, std::string, int>;
using JavaArgs = std::vector<JavaArg>;

class JavaBridge {
public:
    virtual ~JavaBridge() = default;

    // True when the game runs on Android with its Java side reachable.
    virtual bool isAndroid() const = 0;

    // Calls the static method `method` of the class `className` (dotted). The signature is made
    // from the arguments and the result type. False when the class or method is missing or the
    // call threw.
    virtual bool callStaticVoid(const std::string& className, const std::string& method,
                                const JavaArgs& args) = 0;
    // A Java int result; nullopt on a failure.
    virtual std::optional<int> callStaticInt(const std::string& className, const std::string& method,
                                             const JavaArgs& args) = 0;
    // A java.lang.String result; nullopt on a failure or a null answer.
    virtual std::optional<std::string> callStaticString(const std::string& className,
                                                        const std::string& method, const JavaArgs& args) = 0;

    // Creates a Java object implementing proxy->interfaceName() whose calls go to proxy->invoke.
    // The bridge keeps the C++ proxy alive as long as the Java object is reachable from Java or
    // from the returned pointer. Null when the interface cannot be found or Java is absent.
    virtual JavaObjectPtr createProxy(std::shared_ptr<JavaProxy> proxy) = 0;
};

// The process's bridge (the null backend until another is installed).
JavaBridge& javaBridge();
// Installs a backend; null restores the null backend. Returns the previous one. Main thread,
// and not while a call through the bridge is running.
std::unique_ptr<JavaBridge> setJavaBridge(std::unique_ptr<JavaBridge> bridge);
std::unique_ptr<JavaBridge> makeNullJavaBridge();

// Where backends write their one-line diagnostics. Lines written on the thread that set the log
// go to it; lines from other threads (Java callbacks) go to stderr, since the engine log is
// main-thread only. Null: stderr only.
void setJavaBridgeLog(Log* log);
Log* javaBridgeLog();
void javaBridgeError(const std::string& line);

}  // namespace rs
