// The engine demo: sprites, a label, a progress bar and actions on its first page, then a gallery
// of every skeleton and particle file found in the asset folder, a page every few seconds.
#pragma once

#include "eng/scene.h"

namespace app {

// Seconds each demo page stays up before the next one (a tap on a gallery page turns it sooner).
inline constexpr float kDemoPageSeconds = 5.f;

eng::Ref<eng::Scene> createDemoScene();

// The --start name of the smallest scene that draws an image and a text: one 8x8 picture stretched
// over the screen and one short line. What the window holds on it is its baseline: the GL driver's
// share, paged in by textured drawing, and the font engine's, paged in by the first label.
inline constexpr const char* kOnePictureStart = "one-picture";
inline constexpr const char* kOnePictureText = "0 %";
inline constexpr const char* kOnePictureFont = "Arial";  // a system font
inline constexpr float kOnePictureTextSize = 50.f;
eng::Ref<eng::Scene> createOnePictureScene();

}  // namespace app
