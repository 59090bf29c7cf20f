/*
 * Maps class names to factory functions and builds a scene on request. Registrars and
 * swapScreenFactory write to the one shared map, and the other functions read it. Scenes are not
 * cached here: each successful lookup in makeScreen calls the factory again.
 */
#include "shell/screen_registry.h"

#include <map>
#include <string>

#include "eng/log.h"
#include "eng/texture.h"

namespace {

// Function-local so registrations from other files' static initialisers find it built.
std::map<std::string, ScreenFactory, std::less<>>& registry() {
    // std::less<> lets find take a string_view without building a std::string first.
    static std::map<std::string, ScreenFactory, std::less<>> screens;
    return screens;
}

}  // namespace

ScreenRegistrar::ScreenRegistrar(const char* className, ScreenFactory factory) {
    // Null factories are kept out here and in swapScreenFactory, so makeScreen can call what it
    // finds without a test.
    if (className == nullptr || factory == nullptr) return;
    // A second registration under the same name replaces the first.
    registry()[className] = factory;
}

eng::Ref<eng::Scene> makeScreen(std::string_view className) {
    const auto& screens = registry();
    const auto it = screens.find(className);
    if (it == screens.end()) {
        eng::logf(eng::LogPriority::Warn, "florimbo", "no screen named \"%.*s\"",
                  static_cast<int>(className.size()), className.data());
        return nullptr;
    }
    // A screen's images decode side by side while it builds; all are there when it is built.
    eng::ParallelDecodeScope decoding;
    // The scene is built before decoding is destroyed, so the scope covers the whole factory call.
    return it->second();
}

bool hasScreen(std::string_view className) { return registry().find(className) != registry().end(); }

std::vector<std::string> registeredScreens() {
    std::vector<std::string> names;
    names.reserve(registry().size());
    for (const auto& [name, factory] : registry()) names.push_back(name);
    return names;
}

ScreenFactory swapScreenFactory(std::string_view className, ScreenFactory factory) {
    auto& screens = registry();
    ScreenFactory previous = nullptr;
    if (const auto it = screens.find(className); it != screens.end()) {
        // Read before the erase, which invalidates the iterator.
        previous = it->second;
        if (factory == nullptr) {
            screens.erase(it);
            return previous;
        }
        it->second = factory;
        return previous;
    }
    if (factory != nullptr) screens.emplace(std::string(className), factory);
    return previous;
}
