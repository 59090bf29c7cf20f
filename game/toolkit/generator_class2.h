// The shared toolkit behind the global `Gen`: node factories, hint animations and effects. It is a
// layer only so screens can treat it like one of their own; it holds no state and is never shown.
#pragma once

#include <string_view>

#include "eng/geometry.h"
#include "eng/label.h"
#include "eng/particles.h"
#include "eng/progress_bar.h"
#include "eng/scene.h"
#include "eng/skeleton.h"
#include "eng/sprite.h"

// Where a node waits while it is not shown or not placed yet: far outside every screen.
inline constexpr eng::Vec2 kHiddenPosition{100000.f, 100000.f};

class GeneratorClass2 : public eng::Layer {
public:
    static constexpr int kHintTag = 101;
    static constexpr int kHintZ = 100;
    static constexpr int kParticleTag = 369;

    GeneratorClass2();
    const char* className() const override { return "GeneratorClass2"; }

    // ---- node factory: every form attaches first, then sets what it lists, in that order ----
    // attach with z; scale; position
    eng::Sprite* GetSprite(eng::Node* parent, float scale, std::string_view file, eng::Vec2 pos, int z);
    // attach; scale; position
    eng::Sprite* GetSprite(eng::Node* parent, float scale, std::string_view file, eng::Vec2 pos);
    // attach; scale; hidden position
    eng::Sprite* GetSprite(eng::Node* parent, float scale, std::string_view file);
    // attach with z; position; scale; opacity (clamped to 0..255)
    eng::Sprite* GetSprite(eng::Node* parent, float scale, std::string_view file, eng::Vec2 pos, int z,
                           int opacity);
    // attach; hidden position
    eng::Sprite* GetSprite(eng::Node* parent, std::string_view file);
    // empty sprite: attach with z; position; scale
    eng::Sprite* GetSprite(eng::Node* parent, float scale, eng::Vec2 pos, int z);
    // empty sprite: attach; position
    eng::Sprite* GetSprite(eng::Node* parent, eng::Vec2 pos);
    // empty sprite: attach; scale
    eng::Sprite* GetSprite(eng::Node* parent, float scale);
    // empty sprite: attach
    eng::Sprite* GetSprite(eng::Node* parent);

    // The node's own centre in its own space: half its content size.
    eng::Vec2 GetCenter(const eng::Node* node) const;

    // "<name>.json" + "<name>.atlas" at scale 1, `animation` looping on track 0, then scale and
    // position; attached with the default z.
    eng::SkeletonNode* GetSpineAnimation(eng::Node* parent, float scale, std::string_view name, eng::Vec2 pos,
                                         std::string_view animation);

    // Bar progress from the bottom up (vertical) or left to right (horizontal), starting at 0 %,
    // with the background sprite centred behind the fill (z -1 on the bar).
    eng::ProgressBar* GetVerticalProgress(eng::Node* parent, float scale, std::string_view backgroundFile,
                                          std::string_view barFile, eng::Vec2 pos);
    eng::ProgressBar* GetHorizontalProgress(eng::Node* parent, float scale, std::string_view backgroundFile,
                                            std::string_view barFile, eng::Vec2 pos);
    // The same without a background.
    eng::ProgressBar* GetVerticalProgress(eng::Node* parent, float scale, std::string_view barFile,
                                          eng::Vec2 pos);
    eng::ProgressBar* GetHorizontalProgress(eng::Node* parent, float scale, std::string_view barFile,
                                            eng::Vec2 pos);

    // TrueType label sized to its text, left/top aligned; position, colour, then attach with z.
    eng::Label* createLabel(eng::Node* parent, std::string_view text, std::string_view fontFile,
                            eng::Vec2 pos, float size, eng::Color3B colour, int z);
    // The same with a named system font.
    eng::Label* createLabelSystem(eng::Node* parent, std::string_view text, std::string_view fontName,
                                  eng::Vec2 pos, float size, eng::Color3B colour, int z);

    // ---- hints: a pointing sprite under a tag, z 100, looping for ever until cleared ----
    // Delays are double so that a real literal picks the delay form and an int the tag form.
    eng::Sprite* SetMoveInstruction(eng::Node* parent, eng::Vec2 from, eng::Vec2 to, double delay);
    eng::Sprite* SetMoveInstruction(eng::Node* parent, eng::Vec2 from, eng::Vec2 to, int tag);
    eng::Sprite* SetDoubleMoveInstruction(eng::Node* parent, eng::Vec2 a, eng::Vec2 b, eng::Vec2 c,
                                          double delay);
    eng::Sprite* SetScaleInstruction(eng::Node* parent, eng::Vec2 pos, double delay);
    eng::Sprite* SetScaleInstruction(eng::Node* parent, eng::Vec2 pos, int tag);
    eng::Sprite* SetArrowInstruction(eng::Node* parent, eng::Vec2 pos, int tag, double delay);
    eng::Sprite* SetRoundInstruction(eng::Node* parent, eng::Vec2 pos, int tag);
    eng::Sprite* SetJumpInstruction(eng::Node* parent, eng::Vec2 pos, double delay);
    // Removes the first child with the tag and stops its actions; nothing when there is none.
    void ClearInstruction(eng::Node* parent);
    void ClearInstruction(eng::Node* parent, int tag);
    void hide_indication(eng::Node* parent);
    void show_indication(eng::Node* parent);

    // ---- effects ----
    // A random "EventParticle%d.plist" (1..2) at z 50, a random "EventCompleteSFX%d.mp3" (1..12)
    // and, with `voice`, a random "vac_snd_%d.mp3" (1..15), all at volume MUSIC.
    void PlayCompPar(eng::Node* parent, eng::Vec2 pos, bool voice);
    // A particle system from `file`, tag 369; `relative`: particles follow the emitter.
    eng::ParticleSystem* PlayParAny(eng::Node* parent, std::string_view file, eng::Vec2 pos, bool relative,
                                    int z, float duration, int rotation);
    // Directions: 1 left, 2 right, 3 top, 4 bottom (beyond the edge by ToolPosI5).
    void ObjEntryEffect(eng::Node* node, eng::Vec2 target, int direction, float duration, float delay,
                        bool sound);
    void ObjExitEffect(eng::Node* node, int direction, float duration, float delay, bool sound);
};

// The one toolkit instance (also declared with the other globals).
extern GeneratorClass2 Gen;
