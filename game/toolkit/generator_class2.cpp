// The toolkit instance and its node factories.
#include "toolkit/generator_class2.h"

#include <algorithm>
#include <string>

#include "eng/action.h"
#include "toolkit/design_sizes.h"

// Built when the library loads and never attached to a tree.
GeneratorClass2 Gen;

// The check keeps a decoded size only when both sides lie between half and twice the design's.
// V1Bubble.png is 70 x 70 by design: 100 x 100 is kept, as 100 lies in 35..140, while 1 x 1 is
// laid out at 70 x 70. Files outside the table keep their decoded size.
GeneratorClass2::GeneratorClass2() {
    // A static object must never be deleted through its reference count: hold one for good.
    retain();
    // Sprites showing a picture whose size places something are laid out at the design's size
    // when theirs is missing or absurd.
    eng::Sprite::setSizeCheck(&checkedImageSize);
}

namespace {

// The factories below rule out a null parent before calling, because they use the returned pointer
// straight away.
eng::Sprite* attach(eng::Node* parent, eng::Ref<eng::Sprite> sprite) {
    if (parent != nullptr) parent->addChild(sprite.get());
    return sprite.get();  // kept alive by the parent; a parentless sprite would die here
}

eng::Sprite* attach(eng::Node* parent, eng::Ref<eng::Sprite> sprite, int z) {
    if (parent != nullptr) parent->addChild(sprite.get(), z);
    return sprite.get();
}

}  // namespace

// The pointer handed back is borrowed and lasts as long as the parent, or another owner, holds the
// sprite. All GetSprite forms answer null for a null parent and create nothing, so a caller unsure
// of its parent tests the result.
eng::Sprite* GeneratorClass2::GetSprite(eng::Node* parent, float scale, std::string_view file, eng::Vec2 pos,
                                        int z) {
    if (parent == nullptr) return nullptr;
    eng::Sprite* s = attach(parent, eng::Sprite::create(file), z);
    s->setScale(scale);
    s->setPosition(pos);
    return s;
}

eng::Sprite* GeneratorClass2::GetSprite(eng::Node* parent, float scale, std::string_view file,
                                        eng::Vec2 pos) {
    if (parent == nullptr) return nullptr;
    eng::Sprite* s = attach(parent, eng::Sprite::create(file));
    s->setScale(scale);
    s->setPosition(pos);
    return s;
}

// The sprite is attached and visible but stands at kHiddenPosition, so nothing shows until the
// caller gives it a position.
eng::Sprite* GeneratorClass2::GetSprite(eng::Node* parent, float scale, std::string_view file) {
    if (parent == nullptr) return nullptr;
    eng::Sprite* s = attach(parent, eng::Sprite::create(file));
    s->setScale(scale);
    s->setPosition(kHiddenPosition);
    return s;
}

eng::Sprite* GeneratorClass2::GetSprite(eng::Node* parent, float scale, std::string_view file, eng::Vec2 pos,
                                        int z, int opacity) {
    if (parent == nullptr) return nullptr;
    eng::Sprite* s = attach(parent, eng::Sprite::create(file), z);
    s->setPosition(pos);
    s->setScale(scale);
    // Clamping comes before the narrowing cast, which would wrap: 300 would turn into 44, where
    // the clamp gives 255.
    s->setOpacity(static_cast<uint8_t>(std::clamp(opacity, 0, 255)));
    return s;
}

// No scale is set in this form, so the sprite keeps the one it was created with.
eng::Sprite* GeneratorClass2::GetSprite(eng::Node* parent, std::string_view file) {
    if (parent == nullptr) return nullptr;
    eng::Sprite* s = attach(parent, eng::Sprite::create(file));
    s->setPosition(kHiddenPosition);
    return s;
}

// This form and the three after it take no file name and start from an empty sprite; whatever a
// form does not take as an argument stays as created.
eng::Sprite* GeneratorClass2::GetSprite(eng::Node* parent, float scale, eng::Vec2 pos, int z) {
    if (parent == nullptr) return nullptr;
    eng::Sprite* s = attach(parent, eng::Sprite::createEmpty(), z);
    s->setPosition(pos);
    s->setScale(scale);
    return s;
}

eng::Sprite* GeneratorClass2::GetSprite(eng::Node* parent, eng::Vec2 pos) {
    if (parent == nullptr) return nullptr;
    eng::Sprite* s = attach(parent, eng::Sprite::createEmpty());
    s->setPosition(pos);
    return s;
}

eng::Sprite* GeneratorClass2::GetSprite(eng::Node* parent, float scale) {
    if (parent == nullptr) return nullptr;
    eng::Sprite* s = attach(parent, eng::Sprite::createEmpty());
    s->setScale(scale);
    return s;
}

eng::Sprite* GeneratorClass2::GetSprite(eng::Node* parent) {
    if (parent == nullptr) return nullptr;
    return attach(parent, eng::Sprite::createEmpty());
}

// The result is in the node's own space, so it suits the position of a child, not of a sibling. A
// node of 240 x 130 gives (120, 65); null gives a default Vec2.
eng::Vec2 GeneratorClass2::GetCenter(const eng::Node* node) const {
    if (node == nullptr) return {};
    const eng::Size s = node->getContentSize();
    return {s.width * 0.5f, s.height * 0.5f};
}

// Both files must share the base name: "cow" loads cow.json and cow.atlas. The skeleton is created
// at scale 1 and the requested scale is set on the node, so the two do not multiply.
eng::SkeletonNode* GeneratorClass2::GetSpineAnimation(eng::Node* parent, float scale, std::string_view name,
                                                      eng::Vec2 pos, std::string_view animation) {
    if (parent == nullptr) return nullptr;
    // A string_view cannot be joined to a literal with +, hence the string.
    const std::string base(name);
    eng::Ref<eng::SkeletonNode> skeleton = eng::SkeletonNode::create(base + ".json", base + ".atlas", 1.0f);
    skeleton->setAnimation(0, animation, true);
    skeleton->setScale(scale);
    skeleton->setPosition(pos);
    parent->addChild(skeleton.get());
    return skeleton.get();
}

namespace {

// Which edge the bar grows from; makeBar turns it into a midpoint and a change rate.
enum class Fill { BottomUp, LeftToRight };

// Needs a non-null parent: the public progress methods check it before they come here.
eng::ProgressBar* makeBar(eng::Node* parent, float scale, std::string_view barFile, eng::Vec2 pos,
                          Fill fill) {
    eng::Ref<eng::ProgressBar> bar = eng::ProgressBar::create(barFile);
    if (fill == Fill::BottomUp) {
        // The midpoint is a fraction of the bar that stays fixed, here the middle of the bottom
        // edge. The change rate lets only the height vary, so at 50 % the lower half shows.
        bar->setMidpoint({0.5f, 0.0f});
        bar->setBarChangeRate({0.f, 1.f});
    } else {
        // Here the left edge stays fixed and only the width varies.
        bar->setMidpoint({0.0f, 0.5f});
        bar->setBarChangeRate({1.f, 0.f});
    }
    bar->setPercentage(0.f);
    bar->setPosition(pos);
    bar->setScale(scale);
    parent->addChild(bar.get());
    return bar.get();
}

// The background is a child of the bar, not of the parent, so it moves, scales and goes away with
// the bar. The caller gets the bar alone and sets its percentage.
eng::ProgressBar* makeBarWithBackground(const GeneratorClass2& gen, eng::Node* parent, float scale,
                                        std::string_view backgroundFile, std::string_view barFile,
                                        eng::Vec2 pos, Fill fill) {
    eng::ProgressBar* bar = makeBar(parent, scale, barFile, pos, fill);
    eng::Ref<eng::Sprite> background = eng::Sprite::create(backgroundFile);
    // The centre is taken in the bar's space because the background lives there: a 200 x 40 bar
    // puts it at (100, 20).
    background->setPosition(gen.GetCenter(bar));
    // The negative z draws it before the bar's own picture; at 0 or above it would cover the fill.
    bar->addChild(background.get(), -1);
    return bar;
}

}  // namespace

eng::ProgressBar* GeneratorClass2::GetVerticalProgress(eng::Node* parent, float scale,
                                                       std::string_view backgroundFile,
                                                       std::string_view barFile, eng::Vec2 pos) {
    if (parent == nullptr) return nullptr;
    return makeBarWithBackground(*this, parent, scale, backgroundFile, barFile, pos, Fill::BottomUp);
}

eng::ProgressBar* GeneratorClass2::GetHorizontalProgress(eng::Node* parent, float scale,
                                                         std::string_view backgroundFile,
                                                         std::string_view barFile, eng::Vec2 pos) {
    if (parent == nullptr) return nullptr;
    return makeBarWithBackground(*this, parent, scale, backgroundFile, barFile, pos, Fill::LeftToRight);
}

eng::ProgressBar* GeneratorClass2::GetVerticalProgress(eng::Node* parent, float scale,
                                                       std::string_view barFile, eng::Vec2 pos) {
    if (parent == nullptr) return nullptr;
    return makeBar(parent, scale, barFile, pos, Fill::BottomUp);
}

eng::ProgressBar* GeneratorClass2::GetHorizontalProgress(eng::Node* parent, float scale,
                                                         std::string_view barFile, eng::Vec2 pos) {
    if (parent == nullptr) return nullptr;
    return makeBar(parent, scale, barFile, pos, Fill::LeftToRight);
}

// Unlike the sprite factories, this sets position and colour before attaching; the local Ref keeps
// the label alive until the parent holds it. The empty Size gives the text no fixed box.
eng::Label* GeneratorClass2::createLabel(eng::Node* parent, std::string_view text, std::string_view fontFile,
                                         eng::Vec2 pos, float size, eng::Color3B colour, int z) {
    if (parent == nullptr) return nullptr;
    eng::Ref<eng::Label> label =
        eng::Label::createWithTTF(text, fontFile, size, eng::Size(), eng::HAlign::Left, eng::VAlign::Top);
    label->setPosition(pos);
    label->setColor(colour);
    parent->addChild(label.get(), z);
    return label.get();
}

// fontName is the name of an installed font, not a file as in createLabel; the steps are otherwise
// the same.
eng::Label* GeneratorClass2::createLabelSystem(eng::Node* parent, std::string_view text,
                                               std::string_view fontName, eng::Vec2 pos, float size,
                                               eng::Color3B colour, int z) {
    if (parent == nullptr) return nullptr;
    eng::Ref<eng::Label> label = eng::Label::createWithSystemFont(text, fontName, size, eng::Size(),
                                                                  eng::HAlign::Left, eng::VAlign::Top);
    label->setPosition(pos);
    label->setColor(colour);
    parent->addChild(label.get(), z);
    return label.get();
}
