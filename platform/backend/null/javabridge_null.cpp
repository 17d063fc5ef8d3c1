// The Java bridge off Android: there is no Java side. Nothing here starts or needs a JVM.
#include "platform/javabridge/javabridge.h"

namespace rs {
namespace {
class NullJavaBridge final : public JavaBridge {
public:
    bool isAndroid() const override { return false; }
    bool callStaticVoid(const std::string&, const std::string&, const JavaArgs&) override { return false; }
    std::optional<int> callStaticInt(const std::string&, const std::string&, const JavaArgs&) override {
        return std::nullopt;
    }
    std::optional<std::string> callStaticString(const std::string&, const std::string&,
                                                const JavaArgs&) override {
        return std::nullopt;
    }
    JavaObjectPtr createProxy(std::shared_ptr<JavaProxy>) override { return nullptr; }
};
}  // namespace

std::unique_ptr<JavaBridge> makeNullJavaBridge() {
    return std::make_unique<NullJavaBridge>();
}

}  // namespace rs
