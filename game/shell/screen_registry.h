// Screens register their scene factory under their class name, so the scene flow and the
// program's --start reach every screen without knowing its header.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "eng/scene.h"

using ScreenFactory = eng::Ref<eng::Scene> (*)();

struct ScreenRegistrar {
    ScreenRegistrar(const char* className, ScreenFactory factory);
};

// Null, with one log line, when no screen of that name exists.
eng::Ref<eng::Scene> makeScreen(std::string_view className);
bool hasScreen(std::string_view className);
std::vector<std::string> registeredScreens();
// Puts `factory` under the name (null removes the name) and answers the factory it replaces
// (null if none). Tests use it to stand in for screens; swap the old one back afterwards.
ScreenFactory swapScreenFactory(std::string_view className, ScreenFactory factory);

// In the screen's .cpp: FLORIMBO_SCREEN(View1); the class has `static eng::Ref<eng::Scene> createScene();`
#define FLORIMBO_SCREEN(Class) \
    static const ScreenRegistrar kScreenRegistrar_##Class(#Class, &Class::createScene)
