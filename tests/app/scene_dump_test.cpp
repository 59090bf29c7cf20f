// Scene dumps read back: every node type's own fields, positions and boxes in the space of the
// runner's taps (so a tap at a box's centre hits the node), the stack order, and that dumping
// changes nothing.
#include "eng/scene_dump.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "eng/action.h"
#include "eng/director.h"
#include "eng/headless.h"
#include "eng/label.h"
#include "eng/particles.h"
#include "eng/progress_bar.h"
#include "eng/random.h"
#include "eng/scene.h"
#include "eng/skeleton.h"
#include "eng/sprite.h"
#include "eng/widgets.h"

namespace {

using Json = nlohmann::ordered_json;

// Every node of a dumped subtree, in dump order.
void collect(const Json& n, std::vector<const Json*>& out) {
    // A parent goes in before its children. The pointers lead into the caller's document, which
    // must outlive the vector, and each node must have a "children" array, even an empty one,
    // because a const operator[] cannot add the key.
    out.push_back(&n);
    for (const Json& c : n["children"]) collect(c, out);
}

// Gives each test a running scene with one squeezed layer, built afresh on the Director that all
// tests share. Tests hang their nodes on that layer, run frames with driver, then read the dump
// back through byName() or dumpScenes().
class SceneDumpTest : public ::testing::Test {
protected:
    void SetUp() override {
        eng::Director::get().setDesignSize(eng::Size(768, 1024));
        scene = eng::Scene::create("DumpScreen");
        // The game's portrait compensation: 0.8 in height, pivot on the bottom edge, lifted to 100.
        layer = eng::Layer::create();
        layer->setAnchorPoint({0.5f, 0.f});
        // With the pivot on the bottom edge a layer height y lands at 100 + 0.8 * y on the screen,
        // so y = 1024 comes out at 919.2. Screen and layer coordinates thus differ, and a dump
        // that mixed them up would fail the position test.
        layer->setScaleY(0.8f);
        layer->setPositionY(100.f);
        scene->addChild(layer.get());
        eng::Director::get().runWithScene(scene);
        driver.frames(1);
    }
    // The Director is a singleton, so a scene left on its stack would leak into the next test.
    void TearDown() override { eng::Director::get().reset(); }

    // The dumped node of that name (null when there is none).
    static Json byName(const std::string& name) {
        // Kept in a local because found points into it. The return below copies the node out
        // before the document goes away.
        const Json all = eng::dumpScenes();
        std::vector<const Json*> found;
        for (const Json& s : all["scenes"]) collect(s["root"], found);
        // Scenes are searched from the bottom of the stack and parents before children, and the
        // first match wins, so names must be unique within a test.
        for (const Json* n : found)
            if ((*n)["name"] == name) return *n;
        // Becomes a JSON null, which is why callers assert is_object() before reading any field.
        return nullptr;
    }

    eng::HeadlessDriver driver;
    eng::Ref<eng::Scene> scene;
    eng::Ref<eng::Layer> layer;
};

// Game classes as the screens make them: they name themselves but dump as their engine type.
struct GameScreen : eng::Layer {
    const char* className() const override { return "GameScreen"; }
};
struct GameBubble : eng::Sprite {
    const char* className() const override { return "GameBubble"; }
};

TEST_F(SceneDumpTest, EachNodeTypeNamesItselfAndAddsItsOwnFields) {
    // Takes a raw pointer because the parent keeps the child: several calls below pass a temporary
    // Ref that is gone when the statement ends, and the node is still found in the dump later.
    auto add = [&](eng::Node* n, const char* name, eng::Node* parent = nullptr) {
        (parent ? parent : layer.get())->addChild(n, 0, name);
        return n;
    };
    auto sprite = eng::Sprite::create("V1BG1.png");
    add(sprite.get(), "sprite");
    sprite->setImage("V1Bubble.png");  // the dump shows the image of the moment
    auto hidden = eng::Sprite::create("V1SoapU.png");
    hidden->setVisible(false);
    hidden->setOpacity(40);
    add(hidden.get(), "hidden");
    add(eng::Label::createWithSystemFont("Hello", "Arial", 24).get(), "label");
    auto bar = eng::ProgressBar::create("Cmn_ProgressF.png");
    bar->setPercentage(40.f);
    add(bar.get(), "bar");
    auto hero = eng::SkeletonNode::create("VTQ250122_main.json", "VTQ250122_main.atlas");
    ASSERT_TRUE(hero->isLoaded());
    hero->setAnimation(0, "Idle", true);
    // Track 1 is left unset on purpose. The dump fills the gap with an empty string, so an
    // animation's place in the list is its track number.
    hero->setAnimation(2, "Laugh", false);
    // Only alpha differs from full white. The dump gives one number per slot and it is this alpha:
    // 0 for skirt, 1 for the untouched body.
    hero->setSlotColor("skirt", {1.f, 1.f, 1.f, 0.f});
    add(hero.get(), "hero");
    auto emitting = eng::ParticleSystem::create("V1SoapPar.plist");
    add(emitting.get(), "emitting");
    auto stopped = eng::ParticleSystem::create("V1SoapPar.plist");
    stopped->stop();
    add(stopped.get(), "stopped");
    add(eng::Button::create("UI_Next.png").get(), "button");
    auto list = eng::ScrollList::create();
    list->setViewSize({200, 300});
    list->setInnerContainerSize({200, 900});
    // The bottom end gives offset 0 and the top would give 300 - 900 = -600, so the expected [0,
    // 0] does not mean an unscrolled list at its top.
    list->jumpToBottom();
    add(list.get(), "list");
    auto pages = eng::PageView::create();
    pages->setContentSize({300, 200});
    for (int i = 0; i < 3; ++i) pages->addPage(eng::Node::create().get());
    // Page 2 counts from 0. With pages 300 wide the offset becomes -2 * 300 = -600.
    pages->setCurrentPageIndex(2);
    add(pages.get(), "pages");
    auto mover = eng::Node::create();
    // Neither action can end within the two frames run below, one repeating forever and the other
    // lasting 5 seconds, so the dump must count both.
    mover->runAction(eng::repeatForever(eng::moveBy(1.0, {10, 0})));
    mover->runAction(eng::delay(5.0));
    add(mover.get(), "mover");
    add(eng::make<eng::Widget>().get(), "widget");
    add(eng::make<GameScreen>().get(), "screen");
    auto bubble = eng::make<GameBubble>();
    bubble->setImage("V1Bubble.png");
    add(bubble.get(), "bubble");
    driver.frames(2);

    struct Case {
        const char* name;
        const char* type;
        // The type's own fields, in order, between "actions" and "children".
        std::vector<std::string> own;
        // Null where the type has no fields of its own; the type and the key order are still
        // checked.
        std::function<void(const Json&)> check;
    } cases[] = {
        {"sprite", "Sprite", {"image"}, [](const Json& j) { EXPECT_EQ(j["image"], "V1Bubble.png"); }},
        {"hidden",
         "Sprite",
         {"image"},
         [](const Json& j) {
             EXPECT_EQ(j["visible"], false);
             EXPECT_EQ(j["opacity"], 40);
             EXPECT_EQ(j["image"], "V1SoapU.png");
         }},
        // A label is a sprite inside, but its text is all it shows.
        {"label", "Label", {"text"}, [](const Json& j) { EXPECT_EQ(j["text"], "Hello"); }},
        {"bar",
         "ProgressBar",
         {"percent", "image"},
         [](const Json& j) {
             EXPECT_EQ(j["percent"], 40.0);
             EXPECT_EQ(j["image"], "Cmn_ProgressF.png");
         }},
        {"hero",
         "Skeleton",
         {"skeleton", "animations", "slots"},
         [](const Json& j) {
             EXPECT_EQ(j["skeleton"], "VTQ250122_main");
             EXPECT_EQ(j["animations"], Json::parse(R"(["Idle", "", "Laugh"])"));
             ASSERT_TRUE(j["slots"].contains("skirt"));
             EXPECT_EQ(j["slots"]["skirt"], 0.0);
             EXPECT_EQ(j["slots"]["body"], 1.0);
         }},
        {"emitting",
         "Particles",
         {"file", "active"},
         [](const Json& j) {
             EXPECT_EQ(j["file"], "V1SoapPar.plist");
             EXPECT_EQ(j["active"], true);
         }},
        {"stopped", "Particles", {"file", "active"}, [](const Json& j) { EXPECT_EQ(j["active"], false); }},
        {"button", "Button", {"image"}, [](const Json& j) { EXPECT_EQ(j["image"], "UI_Next.png"); }},
        // The inner container (900 high in a 300 view) sits at 0 at the bottom end, -600 at the top.
        {"list",
         "ScrollList",
         {"offset"},
         [](const Json& j) { EXPECT_EQ(j["offset"], Json::parse("[0, 0]")); }},
        {"pages",
         "PageView",
         {"offset", "page"},
         [](const Json& j) {
             EXPECT_EQ(j["page"], 2);
             EXPECT_EQ(j["offset"], Json::parse("[-600, 0]"));
         }},
        {"mover", "Node", {}, [](const Json& j) { EXPECT_EQ(j["actions"], 2); }},
        {"widget", "Widget", {}, nullptr},
        {"screen", "Layer", {}, nullptr},
        {"bubble", "Sprite", {"image"}, [](const Json& j) { EXPECT_EQ(j["image"], "V1Bubble.png"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Json j = byName(c.name);
        ASSERT_TRUE(j.is_object());
        EXPECT_EQ(j["type"], c.type);
        // The exact key sequence is compared, which works because ordered_json keeps insertion
        // order. A sprite must end in "actions", "image", "children"; a new common field has to be
        // added here at its place.
        std::vector<std::string> keys{"type", "tag", "name",     "z",      "visible", "opacity", "x",
                                      "y",    "box", "rotation", "scaleX", "scaleY",  "actions"};
        keys.insert(keys.end(), c.own.begin(), c.own.end());
        keys.push_back("children");
        std::vector<std::string> got;
        for (const auto& [key, value] : j.items()) got.push_back(key);
        EXPECT_EQ(got, keys);
        if (c.check) c.check(j);
    }
    const Json all = eng::dumpScenes();
    ASSERT_EQ(all["scenes"].size(), 1u);
    EXPECT_EQ(all["scenes"][0]["name"], "DumpScreen");
    EXPECT_EQ(all["scenes"][0]["root"]["type"], "Scene");
    EXPECT_EQ(all["scenes"][0]["root"]["children"][0]["type"], "Layer");
}

TEST_F(SceneDumpTest, PositionsAndBoxesAreInTapSpaceAndATapAtTheBoxCentreHits) {
    // A child sprite under parents that scale, turn and nest, below the compensated layer.
    struct Case {
        const char* what;
        // Builds the holders under the layer and returns the node the target hangs from. The raw
        // pointer stays valid because the layer keeps the holders until removeAllChildren().
        std::function<eng::Node*(eng::Node* layer)> parent;
    } cases[] = {
        {"on the layer", [](eng::Node* l) { return l; }},
        {"scaled holder",
         [](eng::Node* l) {
             // Worked through: the target's (120, 140) becomes (100 + 2 * 120, 200 + 0.5 * 140) =
             // (340, 270) on the layer, and (340, 100 + 0.8 * 270) = (340, 316) on the screen.
             auto n = eng::Node::create();
             n->setPosition(100, 200);
             n->setScale(2.f, 0.5f);
             l->addChild(n.get());
             return n.get();
         }},
        {"turned holder",
         [](eng::Node* l) {
             auto n = eng::Sprite::create("V1Bubble.png");
             n->setPosition(400, 500);
             n->setRotation(30.f);
             l->addChild(n.get());
             return static_cast<eng::Node*>(n.get());
         }},
        {"nested holders",
         [](eng::Node* l) {
             auto a = eng::Node::create();
             a->setPosition(50, 60);
             a->setScale(1.5f);
             auto b = eng::Node::create();
             b->setPosition(20, -30);
             b->setRotation(-90.f);
             a->addChild(b.get());
             l->addChild(a.get());
             return b.get();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Clears the previous case's target, which byName() would otherwise find first.
        layer->removeAllChildren();
        eng::Node* parent = c.parent(layer.get());
        auto target = eng::Sprite::create("V1SoapU.png");
        target->setPosition(120, 140);
        parent->addChild(target.get(), 0, "target");
        int hits = 0;
        // Hit-tested as the game's screens do: the touch in the parent's space against the box.
        eng::TouchListener hitTest;
        hitTest.onBegan = [&, t = target.get()](const eng::Touch& touch) {
            // The bounding box is in the parent's space, so the touch is converted there and not
            // into the target's own space. The listener claims the touch even on a miss, so only
            // hits tells whether the point was inside.
            if (t->getBoundingBox().containsPoint(t->getParent()->convertToNodeSpace(touch.location))) ++hits;
            return true;
        };
        hitTest.swallow = true;
        target->addTouchListener(hitTest);
        driver.frames(1);
        const Json j = byName("target");
        ASSERT_TRUE(j.is_object());
        // The expected place comes from the node's own transform and not from the dump, so the two
        // check each other.
        const eng::Vec2 anchor = parent->convertToWorldSpace({120, 140});
        EXPECT_NEAR(j["x"].get<double>(), anchor.x, 1e-3);
        EXPECT_NEAR(j["y"].get<double>(), anchor.y, 1e-3);
        // Holds left, bottom, right and top in screen coordinates, not a corner with a width and
        // height; the middle is therefore half the sum of opposite edges.
        const Json& box = j["box"];
        const eng::Vec2 middle(float(box[0].get<double>() + box[2].get<double>()) / 2.f,
                               float(box[1].get<double>() + box[3].get<double>()) / 2.f);
        // The box holds the anchor and the node's middle, so a tap there is a tap on the node.
        EXPECT_NEAR(middle.x, anchor.x, 1e-2);
        EXPECT_NEAR(middle.y, anchor.y, 1e-2);
        driver.tap(middle);
        EXPECT_EQ(hits, 1);
    }
    // On the layer alone a layer point (x, y) is the screen point (x, 100 + 0.8 y).
    layer->removeAllChildren();
    auto soap = eng::Sprite::create("V1SoapU.png");
    soap->setPosition(379, 468);
    layer->addChild(soap.get(), 0, "soap");
    const Json j = byName("soap");
    ASSERT_TRUE(j.is_object());
    EXPECT_EQ(j["x"], 379.0);
    // 100 + 0.8 * 468 = 474.4, compared exactly. A float of that value widened to double would not
    // be equal, so the dump must give the decimal number itself. The runner scripts press at this
    // same point.
    EXPECT_EQ(j["y"], 474.4);
    const float w = soap->getContentSize().width, h = soap->getContentSize().height;
    // The layer squeezes height only, so half the height counts 0.8 times while half the width in
    // the next check counts in full.
    EXPECT_NEAR(j["box"][1].get<double>(), 474.4 - 0.8 * h / 2, 1e-3);
    EXPECT_NEAR(j["box"][2].get<double>(), 379 + w / 2, 1e-3);
    EXPECT_EQ(j["scaleY"], 1.0);  // its own scale, not the layer's
}

TEST_F(SceneDumpTest, StackRunsBottomFirstWithThoseBelowPaused) {
    eng::Director& d = eng::Director::get();
    d.pushScene(eng::Scene::create("PopupScreen"));
    // The pushed scene is looked for only after a frame has run. The newest scene comes last in
    // the dump and is the one not paused.
    driver.frames(1);
    const Json all = eng::dumpScenes();
    ASSERT_EQ(all["scenes"].size(), 2u);
    EXPECT_EQ(all["scenes"][0]["name"], "DumpScreen");
    EXPECT_EQ(all["scenes"][0]["paused"], true);
    EXPECT_EQ(all["scenes"][1]["name"], "PopupScreen");
    EXPECT_EQ(all["scenes"][1]["paused"], false);
    EXPECT_NEAR(all["t"].get<double>(), d.getTime(), 1e-6);
}

TEST_F(SceneDumpTest, DumpingRunsNoFrameAndDrawsNoRandomNumber) {
    // An emitter and an action in progress give the dump something it could disturb if it advanced
    // the scene.
    auto emitter = eng::ParticleSystem::create("V1SoapPar.plist");
    layer->addChild(emitter.get());
    layer->runAction(eng::sequence(eng::delay(0.1), eng::moveBy(1.0, {5, 5})));
    driver.frames(3);
    eng::Director& d = eng::Director::get();
    // Seeded after the frames above, so whatever they drew does not matter and only the two dumps
    // lie between this seed and the draw below.
    eng::Random::shared().seed(7);
    const uint64_t frame = d.getFrame();
    const eng::Vec2 at = layer->getPosition();
    const Json first = eng::dumpScenes();
    const Json second = eng::dumpScenes();
    EXPECT_EQ(first, second);
    EXPECT_EQ(d.getFrame(), frame);
    EXPECT_EQ(layer->getPosition(), at);
    // This must be the first number after seed 7. Had a dump drawn even one, it would be a later
    // number of the sequence and differ from the one drawn after seeding again; the wide range
    // makes a chance match very unlikely.
    const int drawn = eng::Random::shared().intIn(0, 1 << 30);
    eng::Random::shared().seed(7);
    EXPECT_EQ(eng::Random::shared().intIn(0, 1 << 30), drawn);
}

}  // namespace
