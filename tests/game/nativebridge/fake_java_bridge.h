#pragma once
// An in-process stand-in for the Java side: records every static call, answers int and string
// calls from tables, keeps the proxies it was given (as Java would) and lets a test call them
// from any thread.
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/javabridge/javabridge.h"

namespace bridgetest {

class FakeObject final : public rs::JavaObject {
public:
    explicit FakeObject(std::shared_ptr<rs::JavaProxy> p)
        : proxy(std::move(p)), type_(proxy->interfaceName()) {}
    const std::string& javaType() const override { return type_; }
    std::shared_ptr<rs::JavaProxy> proxy;

private:
    std::string type_;
};

struct FakeCall {
    std::string className;
    std::string method;
    std::vector<std::string> argTypes;     // javaType of objects, "String", "int"
    std::shared_ptr<rs::JavaProxy> proxy;  // the first proxy argument, if any
};

class FakeJavaBridge final : public rs::JavaBridge {
public:
    bool android = true;
    bool failCalls = false;    // every static call fails (a Java exception)
    bool failProxies = false;  // proxies cannot be made
    std::optional<int> intAnswer = 0;
    std::optional<std::string> stringAnswer;
    std::vector<FakeCall> calls;

    bool isAndroid() const override { return android; }
    bool callStaticVoid(const std::string& c, const std::string& m, const rs::JavaArgs& a) override {
        record(c, m, a);
        return !failCalls;
    }
    std::optional<int> callStaticInt(const std::string& c, const std::string& m,
                                     const rs::JavaArgs& a) override {
        record(c, m, a);
        return failCalls ? std::nullopt : intAnswer;
    }
    std::optional<std::string> callStaticString(const std::string& c, const std::string& m,
                                                const rs::JavaArgs& a) override {
        record(c, m, a);
        return failCalls ? std::nullopt : stringAnswer;
    }
    rs::JavaObjectPtr createProxy(std::shared_ptr<rs::JavaProxy> proxy) override {
        if (failProxies) return nullptr;
        return std::make_shared<FakeObject>(std::move(proxy));
    }

private:
    void record(const std::string& c, const std::string& m, const rs::JavaArgs& args) {
        FakeCall call{c, m, {}, nullptr};
        for (const rs::JavaArg& a : args) {
            if (auto* o = std::get_if<rs::JavaObjectPtr>(&a)) {
                call.argTypes.push_back((*o)->javaType());
                if (auto* f = dynamic_cast<FakeObject*>(o->get()); f && !call.proxy) call.proxy = f->proxy;
            } else if (std::holds_alternative<std::string>(a)) {
                call.argTypes.push_back("String");
            } else {
                call.argTypes.push_back("int");
            }
        }
        calls.push_back(std::move(call));
    }
};

// Installs a fake for one test and restores the null backend afterwards.
struct ScopedFakeBridge {
    FakeJavaBridge* fake;
    ScopedFakeBridge() {
        auto owned = std::make_unique<FakeJavaBridge>();
        fake = owned.get();
        rs::setJavaBridge(std::move(owned));
    }
    ~ScopedFakeBridge() { rs::setJavaBridge(nullptr); }
    FakeJavaBridge* operator->() { return fake; }
};

}  // namespace bridgetest
