#include "demo_scene.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "eng/action.h"
#include "eng/director.h"
#include "eng/input.h"
#include "eng/label.h"
#include "eng/progress_bar.h"
#include "eng/sprite.h"
#include "eng/texture.h"

namespace app {

namespace {

// Images drawn in memory so the demo runs without the asset pack.
eng::Texture* disc(const char* name, int size, eng::Color4B c) {
    if (auto* t = eng::TextureCache::get().find(name)) return t;
    std::vector<uint8_t> px(size_t(size) * size_t(size) * 4u);
    const float r = size * 0.5f;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const float d = std::hypot(x + 0.5f - r, y + 0.5f - r);
            const float a = std::clamp(r - d, 0.f, 1.f);
            uint8_t* p = &px[(size_t(y) * size_t(size) + size_t(x)) * 4u];
            const float shade = 0.75f + 0.25f * (1.f - float(y) / float(size));
            p[0] = uint8_t(c.r * shade);
            p[1] = uint8_t(c.g * shade);
            p[2] = uint8_t(c.b * shade);
            p[3] = uint8_t(a * c.a);
        }
    return eng::TextureCache::get().add(name, eng::make<eng::Texture>(name, size, size, std::move(px)));
}

eng::Texture* box(const char* name, int w, int h, eng::Color4B c) {
    if (auto* t = eng::TextureCache::get().find(name)) return t;
    std::vector<uint8_t> px(size_t(w) * size_t(h) * 4u);
    for (size_t i = 0; i < px.size(); i += 4) {
        px[i] = c.r;
        px[i + 1] = c.g;
        px[i + 2] = c.b;
        px[i + 3] = c.a;
    }
    return eng::TextureCache::get().add(name, eng::make<eng::Texture>(name, w, h, std::move(px)));
}

}  // namespace

eng::Ref<eng::Scene> createDemoScene() {
    using namespace eng;
    Ref<Scene> scene = Scene::create("DemoScene");
    const Size vs = Director::get().getVisibleSize();
    Ref<Layer> layer = Layer::create();
    scene->addChild(layer);

    Ref<Sprite> bg = Sprite::createWithTexture(box("demo:bg", 8, 8, {40, 70, 120, 255}));
    bg->setScale(vs.width / 8.f, vs.height / 8.f);
    bg->setPosition(vs.width / 2, vs.height / 2);
    layer->addChild(bg, -10);

    Ref<Label> title = Label::createWithSystemFont("Florimbo engine demo\ntap to move the sun", "DejaVu Sans",
                                                   40, Size(), HAlign::Center);
    title->setPosition(vs.width / 2, vs.height - 110);
    title->enableOutline(Color4B{20, 20, 60, 255}, 3);
    layer->addChild(title, 5);

    Ref<Sprite> sun = Sprite::createWithTexture(disc("demo:sun", 120, {255, 210, 60, 255}));
    sun->setPosition(vs.width / 2, vs.height / 2 + 60);
    sun->runAction(repeatForever(rotateBy(4.0, 360.f)));
    sun->runAction(
        repeatForever(sequence(easeSineInOut(scaleTo(1.0, 1.2f)), easeSineInOut(scaleTo(1.0, 1.f)))));
    layer->addChild(sun, 1);

    const Color4B colours[3] = {{230, 80, 90, 255}, {90, 200, 120, 255}, {140, 110, 230, 255}};
    const char* names[3] = {"demo:red", "demo:green", "demo:violet"};
    for (int i = 0; i < 3; ++i) {
        Ref<Sprite> s = Sprite::createWithTexture(disc(names[i], 64, colours[i]));
        s->setPosition(vs.width * (0.25f + 0.25f * float(i)), vs.height * 0.3f);
        s->setOpacity(200);
        s->runAction(repeatForever(sequence(jumpBy(1.2, Vec2(0, 0), 80.f, 1), delay(0.3 * i))));
        layer->addChild(s, 2);
    }

    Ref<ProgressBar> bar =
        ProgressBar::create(Sprite::createWithTexture(box("demo:bar", 400, 30, {250, 160, 40, 255})));
    bar->setMidpoint(Vec2(0.f, 0.5f));
    bar->setBarChangeRate(Vec2(1.f, 0.f));
    bar->setPosition(vs.width / 2, 120);
    Ref<Sprite> frame = Sprite::createWithTexture(box("demo:barbg", 408, 38, {20, 20, 30, 200}));
    frame->setPosition(bar->getContentSize().width / 2, bar->getContentSize().height / 2);
    bar->addChild(frame, -1);
    layer->addChild(bar, 3);
    ProgressBar* barp = bar.get();
    bar->schedule(
        [barp](float) {
            const float p = barp->getPercentage() + 1.f;
            barp->setPercentage(p > 100.f ? 0.f : p);
        },
        "fill", 0.05f);

    Sprite* sunp = sun.get();
    TouchListener tl;
    tl.onBegan = [sunp](const Touch& t) {
        sunp->stopActionByTag(7);
        Action* a = sunp->runAction(easeBackOut(moveTo(0.6, t.location)));
        if (a) a->setTag(7);
        return true;
    };
    layer->addTouchListener(tl);
    KeyListener kl;
    kl.onReleased = [](int code) {
        if (code == keys::kBack) Director::get().end();
    };
    layer->addKeyListener(kl);
    return scene;
}

}  // namespace app
