// One frame step of a scene of 10,000 animated nodes, against the same tree standing still.
#include <benchmark/benchmark.h>

#include "eng/action.h"
#include "eng/director.h"
#include "eng/headless.h"
#include "eng/node.h"
#include "eng/scene.h"

namespace {

constexpr int kNodes = 10000;

// Builds the scene on a fresh director and runs it; `animate` gives each node its loop.
eng::Ref<eng::Scene> buildScene(bool animate) {
    eng::Director& d = eng::Director::get();
    d.setDesignSize(eng::Size(768, 1024));
    eng::Ref<eng::Scene> scene = eng::Scene::create("Bench");
    // A few holders, as screens group their sprites.
    for (int h = 0; h < 10; ++h) {
        eng::Ref<eng::Node> holder = eng::Node::create();
        scene->addChild(holder, h);
        for (int i = 0; i < kNodes / 10; ++i) {
            eng::Ref<eng::Node> n = eng::Node::create();
            n->setContentSize(eng::Size(32, 32));
            n->setAnchorPoint({0.5f, 0.5f});
            n->setPosition(float(i % 700), float(h * 100));
            holder->addChild(n, i % 3);
            if (animate) {
                // Staggered lengths so the parts change on different frames.
                const double len = 0.5 + 0.001 * (i % 500);
                n->runAction(eng::repeatForever(eng::sequence(eng::moveBy(len, {40, 0}),
                                                              eng::scaleTo(len, 1.5f), eng::fadeTo(len, 128),
                                                              eng::jumpBy(len, {-40, 0}, 30, 2))));
            }
        }
    }
    d.runWithScene(scene);
    d.step(eng::HeadlessDriver::kFrame);  // applies the scene
    return scene;
}

void frameStep(benchmark::State& state, bool animate) {
    eng::HeadlessDriver drv;
    eng::Director::get().setRenderer(nullptr);  // stepping only, nothing drawn
    eng::Ref<eng::Scene> scene = buildScene(animate);
    for (auto _ : state) eng::Director::get().step(eng::HeadlessDriver::kFrame);
    state.SetItemsProcessed(state.iterations() * kNodes);
    state.counters["nodes"] = kNodes;
}

void BM_FrameStep_10kAnimatedNodes(benchmark::State& s) { frameStep(s, true); }
void BM_FrameStep_10kStillNodes(benchmark::State& s) { frameStep(s, false); }

}  // namespace

BENCHMARK(BM_FrameStep_10kAnimatedNodes)->Unit(benchmark::kMicrosecond)->Repetitions(7);
BENCHMARK(BM_FrameStep_10kStillNodes)->Unit(benchmark::kMicrosecond)->Repetitions(7);

BENCHMARK_MAIN();
