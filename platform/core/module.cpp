/*
 * Collects the module installers that registrars add during static initialisation, and runs them
 * for an engine in an order that does not depend on registration.
 */
#include "platform/core/module.h"

#include <algorithm>

namespace rs {
namespace {
struct Installer {
    int order;
    std::string name;
    ModuleInstaller fn;
};
// Process-wide like the type registry: filled before main, read-only afterwards.
std::vector<Installer>& installers() {
    static std::vector<Installer> list;
    return list;
}
}  // namespace

ModuleInstallerRegistrar::ModuleInstallerRegistrar(int order, const char* name, ModuleInstaller installer) {
    installers().push_back({order, name, installer});
}

void installModules(Engine& engine, const ModuleOptions& options) {
    std::vector<Installer> sorted = installers();
    // Static initialisation across source files has no fixed order, so equal orders are settled by
    // name: (10, "b") registered before (10, "a") still runs second.
    std::stable_sort(sorted.begin(), sorted.end(), [](const Installer& a, const Installer& b) {
        return a.order != b.order ? a.order < b.order : a.name < b.name;
    });
    for (const Installer& i : sorted) i.fn(engine, options);
}

std::vector<std::string> moduleInstallerNames() {
    std::vector<std::string> names;
    for (const Installer& i : installers()) names.push_back(i.name);
    return names;
}

}  // namespace rs
