/*
 * Builds two scenes: a demo that turns through pages, and a still one with a picture and a line of
 * text. The demo puts the showcase page first, then lists the asset folder and lays its skeleton
 * and particle files out in grids, one gallery page after another. A file is judged by counting
 * the asset errors in the trace before and after its load, and the result goes to the log, the
 * trace and the caption. Pager, shared by the page timer and the touch listener, shows one page
 * and restarts its animations and bursts. The pages and the footer must be in place before the
 * first show. Nodes are owned by the scene tree, and the helper structs keep plain pointers into
 * it.
 */
#include "demo_scene.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "eng/action.h"
#include "eng/assets.h"
#include "eng/director.h"
#include "eng/input.h"
#include "eng/label.h"
#include "eng/log.h"
#include "eng/particles.h"
#include "eng/progress_bar.h"
#include "eng/skeleton.h"
#include "eng/sprite.h"
#include "eng/texture.h"
#include "eng/trace.h"

namespace app {

namespace {

constexpr const char* kTag = "demo";
constexpr const char* kPackFont = "ARCO for OSX.ttf";

// Images drawn in memory so the demo runs without the asset pack.
eng::Texture* disc(const char* name, int size, eng::Color4B c) {
    // The name alone is the key: a second call with the same name gets the first picture, whatever
    // size or colour it asks for.
    if (auto* t = eng::TextureCache::get().find(name)) return t;
    std::vector<uint8_t> px(size_t(size) * size_t(size) * 4u);
    const float r = size * 0.5f;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            // Distance from the pixel's centre to the disc's centre, hence the half added to both
            // coordinates.
            const float d = std::hypot(x + 0.5f - r, y + 0.5f - r);
            // Turns the last pixel before the rim into a soft edge. At size 64, r is 32; pixel (0,
            // 32) lies 31.504 from the centre, so a is 0.496 and an opaque colour gets alpha 126.
            // In the corners d exceeds r and a is 0.
            const float a = std::clamp(r - d, 0.f, 1.f);
            uint8_t* p = &px[(size_t(y) * size_t(size) + size_t(x)) * 4u];
            // Full colour in row 0, falling to about three quarters of it in the last row. The
            // colour is not multiplied by alpha, so pixels outside the disc keep theirs and are
            // merely transparent.
            const float shade = 0.75f + 0.25f * (1.f - float(y) / float(size));
            p[0] = uint8_t(c.r * shade);
            p[1] = uint8_t(c.g * shade);
            p[2] = uint8_t(c.b * shade);
            p[3] = uint8_t(a * c.a);
        }
    return eng::TextureCache::get().add(name, eng::make<eng::Texture>(name, size, size, std::move(px)));
}

eng::Texture* box(const char* name, int w, int h, eng::Color4B c) {
    // Same rule as in disc: the name decides, so callers sharing a name must agree on size and
    // colour. Both scenes ask for "demo:bg" with the same arguments.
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

// ---------------- the engine showcase (first page) ----------------

void buildShowcase(eng::Node* page, eng::Size vs, eng::Sprite*& sunOut) {
    using namespace eng;
    Ref<Label> title = Label::createWithSystemFont("Florimbo engine demo\ntap to move the sun", "DejaVu Sans",
                                                   40, Size(), HAlign::Center);
    title->setPosition(vs.width / 2, vs.height - 110);
    title->enableOutline(Color4B{20, 20, 60, 255}, 3);
    page->addChild(title, 5);

    Ref<Sprite> sun = Sprite::createWithTexture(disc("demo:sun", 120, {255, 210, 60, 255}));
    sun->setPosition(vs.width / 2, vs.height / 2 + 60);
    sun->runAction(repeatForever(rotateBy(4.0, 360.f)));
    // Runs alongside the rotation above: the two change different properties, so neither disturbs
    // the other. One swell and shrink takes two seconds.
    sun->runAction(
        repeatForever(sequence(easeSineInOut(scaleTo(1.0, 1.2f)), easeSineInOut(scaleTo(1.0, 1.f)))));
    page->addChild(sun, 1);
    // A plain pointer for the touch handler; it stays good after the local Ref is gone because the
    // page holds the sprite as a child.
    sunOut = sun.get();

    const Color4B colours[3] = {{230, 80, 90, 255}, {90, 200, 120, 255}, {140, 110, 230, 255}};
    const char* names[3] = {"demo:red", "demo:green", "demo:violet"};
    for (int i = 0; i < 3; ++i) {
        Ref<Sprite> s = Sprite::createWithTexture(disc(names[i], 64, colours[i]));
        s->setPosition(vs.width * (0.25f + 0.25f * float(i)), vs.height * 0.3f);
        s->setOpacity(200);
        // A jump with no displacement lands where it began. The pauses of 0, 0.3 and 0.6 seconds
        // give periods of 1.2, 1.5 and 1.8 seconds, so the discs start together and drift out of
        // step.
        s->runAction(repeatForever(sequence(jumpBy(1.2, Vec2(0, 0), 80.f, 1), delay(0.3 * i))));
        page->addChild(s, 2);
    }

    Ref<ProgressBar> bar =
        ProgressBar::create(Sprite::createWithTexture(box("demo:bar", 400, 30, {250, 160, 40, 255})));
    // With the midpoint on the left edge and change allowed along x alone, the bar fills from left
    // to right at full height.
    bar->setMidpoint(Vec2(0.f, 0.5f));
    bar->setBarChangeRate(Vec2(1.f, 0.f));
    bar->setPosition(vs.width / 2, 120);
    Ref<Sprite> frame = Sprite::createWithTexture(box("demo:barbg", 408, 38, {20, 20, 30, 200}));
    // A child is placed in the bar's own coordinates, so this is the bar's centre, (200, 15). The
    // frame is 8 larger both ways and shows as a border of 4 around the bar.
    frame->setPosition(bar->getContentSize().width / 2, bar->getContentSize().height / 2);
    bar->addChild(frame, -1);
    page->addChild(bar, 3);
    // The callback is held by the bar itself; a Ref captured there would make the bar keep itself
    // alive.
    ProgressBar* barp = bar.get();
    bar->schedule(
        [barp](float) {
            // One percent every 0.05 seconds, so about five seconds to fill. 100 is still shown;
            // the step to 101 wraps to 0.
            const float p = barp->getPercentage() + 1.f;
            barp->setPercentage(p > 100.f ? 0.f : p);
        },
        "fill", 0.05f);
}

// ---------------- the pack gallery ----------------

struct PackFiles {
    std::vector<std::string> skeletons;  // "name.json", each with a "name.atlas" beside it
    std::vector<std::string> particles;  // "name.plist"
};

// Names relative to the asset folder, sorted, so the pages come out the same on every machine.
PackFiles listPack(const std::string& root) {
    namespace fs = std::filesystem;
    PackFiles out;
    std::error_code ec;
    const fs::path base(root);
    fs::recursive_directory_iterator it(base, fs::directory_options::skip_permission_denied, ec), end;
    // A folder that cannot be opened gives an empty list, and the demo then has no gallery pages.
    if (ec) {
        eng::logf(eng::LogPriority::Warn, kTag, "cannot list the asset folder \"%s\": %s", root.c_str(),
                  ec.message().c_str());
        return out;
    }
    for (; it != end; it.increment(ec)) {
        if (ec) break;
        // Kept apart from ec, so trouble with a single file skips that file without ending the
        // walk or being reported as a failed listing.
        std::error_code fe;
        if (!it->is_regular_file(fe)) continue;
        const fs::path& p = it->path();
        // Forward slashes on every platform, so the names sort and read the same in captions, log
        // and trace.
        const std::string rel = p.lexically_relative(base).generic_string();
        if (p.extension() == ".plist") {
            out.particles.push_back(rel);
        } else if (p.extension() == ".json") {
            // A .json file counts as a skeleton when an atlas of the same name lies beside it;
            // other JSON files are passed over silently.
            fs::path atlas = p;
            atlas.replace_extension(".atlas");
            if (fs::is_regular_file(atlas, fe)) out.skeletons.push_back(rel);
        }
    }
    // What was found before the error is still sorted and returned.
    if (ec)
        eng::logf(eng::LogPriority::Warn, kTag, "listing the asset folder \"%s\" stopped: %s", root.c_str(),
                  ec.message().c_str());
    std::sort(out.skeletons.begin(), out.skeletons.end());
    std::sort(out.particles.begin(), out.particles.end());
    return out;
}

// Drops the folders and the last extension: "rigs/hero.json" gives "hero".
std::string stem(const std::string& file) { return std::filesystem::path(file).stem().string(); }

// The skeleton's box from its header, to scale it into a cell: its lower-left corner relative to
// the origin and its size. When the header gives no corner, the origin is taken to be between the
// feet (character rigs); when it gives no size either, a square is guessed (a broken file has
// already been reported by the loader).
eng::Rect skeletonExtent(const std::string& jsonFile) {
    const eng::Rect guess(eng::Vec2(-200.f, 0.f), eng::Size(400.f, 400.f));
    const auto bytes = eng::Assets::read(jsonFile);
    if (!bytes) return guess;
    // With exceptions turned off, malformed text yields a discarded value, which the object test
    // below rejects.
    const nlohmann::json doc = nlohmann::json::parse(bytes->begin(), bytes->end(), nullptr, false);
    if (!doc.is_object()) return guess;
    const auto sk = doc.find("skeleton");
    if (sk == doc.end() || !sk->is_object()) return guess;
    // Reads one header number; a missing key, a value of another type, or one that is not finite
    // or reaches 100000 in size gives the fallback.
    const auto num = [&](const char* key, float fallback) {
        const auto v = sk->find(key);
        const float f = v != sk->end() && v->is_number() ? v->get<float>() : fallback;
        return std::isfinite(f) && std::fabs(f) < 1e5f ? f : fallback;
    };
    const float w = num("width", 0.f), h = num("height", 0.f);
    // Sizes of 1 or less, including the 0 of a missing key, go to the guess. The caller divides by
    // this width and height, so they must stay above zero.
    if (!(w > 1.f && h > 1.f)) return guess;
    // Without "x" the box is centred on the origin: a width of 300 gives a left edge of -150.
    // Without "y" it stands on the origin.
    return eng::Rect(eng::Vec2(num("x", -w / 2), num("y", 0.f)), eng::Size(w, h));
}

// Counts by matching the text of the trace lines, so it depends on the exact spelling the trace
// gives this event. Callers compare two counts taken around a load; the total itself means nothing
// to them.
size_t assetErrorCount() {
    size_t n = 0;
    for (const std::string& l : eng::Trace::get().lines())
        if (l.find("\"ev\":\"asset-error\"") != std::string::npos) ++n;
    return n;
}

void reportLoad(const char* kind, const std::string& file, bool ok, const std::string& detail) {
    if (ok)
        eng::logf(eng::LogPriority::Info, kTag, "loaded %s %s%s", kind, file.c_str(), detail.c_str());
    else
        eng::logf(eng::LogPriority::Error, kTag, "FAILED to load %s %s%s", kind, file.c_str(),
                  detail.c_str());
    eng::Trace::get().emit(
        "demo-load",
        {{"kind", eng::jsonString(kind)}, {"file", eng::jsonString(file)}, {"ok", eng::jsonBool(ok)}});
}

struct Grid {
    // Both must be at least 1, since they are used as divisors.
    int cols = 1, rows = 1;
    eng::Rect area;
    eng::Size cell() const {
        return eng::Size(area.size.width / float(cols), area.size.height / float(rows));
    }
    // Lower-left corner of cell i, filled row by row from the top.
    eng::Vec2 corner(int i) const {
        // For 4 columns and 2 rows over an 800x600 area at (0, 56), a cell is 200x300. Cell 0 has
        // its corner at (0, 356); cell 5 is column 1 of the second row, at (200, 56).
        const eng::Size c = cell();
        return eng::Vec2(area.origin.x + c.width * float(i % cols),
                         area.origin.y + area.size.height - c.height * float(i / cols + 1));
    }
};

eng::Ref<eng::Label> caption(const std::string& text, float size) {
    eng::Ref<eng::Label> l =
        eng::Label::createWithTTF(text, kPackFont, size, eng::Size(), eng::HAlign::Center);
    l->enableOutline(eng::Color4B{20, 20, 50, 255}, 2);
    return l;
}

eng::Ref<eng::Sprite> cellBacking(eng::Size cell) {
    eng::Ref<eng::Sprite> s = eng::Sprite::createWithTexture(box("demo:cell", 8, 8, {255, 255, 255, 255}));
    // Leaves a margin of 4 on each side: a cell 200 wide scales the 8-pixel picture by 24, to 192.
    // Neighbouring backings are thus 8 apart.
    s->setScale((cell.width - 8.f) / 8.f, (cell.height - 8.f) / 8.f);
    s->setOpacity(28);
    s->setPosition(cell.width / 2, cell.height / 2);
    return s;
}

// Plays every animation of one skeleton in turn, for its length (at least a second), round and round.
struct AnimationCycle {
    // Plain pointers: the callback that ticks this struct is held by the node, and an owning
    // reference back would keep the node alive for good.
    eng::SkeletonNode* node = nullptr;
    eng::Label* label = nullptr;
    std::string name;
    std::vector<std::string> animations;
    // The animation advance will play on its next call, not the one playing now.
    size_t next = 0;
    float left = 0.f;

    void restart() {
        next = 0;
        advance();
    }
    // Starts the animation at next, moves the index on with wrap-around and resets the countdown.
    // With no animations it returns at once, leaving the caption as it was, so a rig without
    // animations can be ticked harmlessly.
    void advance() {
        if (animations.empty()) return;
        const std::string& a = animations[next];
        next = (next + 1) % animations.size();
        node->setAnimation(0, a, true);
        // The floor of one second keeps a single-pose animation, whose length may be 0, from being
        // replaced at the very next tick.
        left = std::max(node->animationDuration(a), 1.f);
        label->setString(name + "\n" + a);
    }
};

// Emitters that stop by themselves (bursts, showers) start again at a steady beat, so whenever
// a page is looked at every one of them shows something.
struct BurstLoop {
    eng::ParticleSystem* ps = nullptr;
    float period = 1.f;
    float since = 0.f;

    // Used when the page is opened: resets the system and counts a full period from now, whereas
    // tick starts it anew without a reset.
    void restart() {
        ps->reset();
        since = 0.f;
    }
    void tick(float dt) {
        since += dt;
        if (since < period) return;
        ps->start();  // the particles still flying finish their life
        since = 0.f;
    }
};

struct Page {
    eng::Node* node = nullptr;
    std::string title;
    std::vector<std::string> files;
    // Shared with the scheduled callbacks, so a restart from Pager and the ticks act on the same
    // state, and moving a Page into the pager leaves them connected.
    std::vector<std::shared_ptr<AnimationCycle>> cycles;
    std::vector<std::shared_ptr<BurstLoop>> bursts;
};

void addSkeletonCell(Page& page, const std::string& file, eng::Vec2 corner, eng::Size cell) {
    using namespace eng;
    Ref<Node> holder = Node::create();
    holder->setPosition(corner.x, corner.y);
    holder->addChild(cellBacking(cell), -1);
    page.node->addChild(holder);

    // Cuts the five characters of ".json"; file must end that way, which listPack sees to.
    std::string atlas = file.substr(0, file.size() - 5) + ".atlas";
    // Must be taken before the load, so that a new error line can be put down to this file.
    const size_t errorsBefore = assetErrorCount();
    Ref<SkeletonNode> sk = SkeletonNode::create(file, atlas);
    // A skeleton that reports itself loaded still counts as failed if an asset error was traced on
    // the way.
    const bool ok = sk->isLoaded() && assetErrorCount() == errorsBefore;
    const std::vector<std::string> anims = sk->animationNames();
    reportLoad("skeleton", file, ok, ok ? " (" + std::to_string(anims.size()) + " animations)" : "");

    // The second line is left empty on success; advance below writes the animation's name into it.
    Ref<Label> label = caption(stem(file) + "\n" + (ok ? "" : "failed to load"), 14);
    label->setPosition(cell.width / 2, 26);
    holder->addChild(label, 2);

    // The box centred in the room above the caption; rigs reach a little past their headers' boxes.
    const Rect ext = skeletonExtent(file);
    // Margins of 8 at the sides and the top, and 56 below for the caption: 56 plus the room's
    // height ends 8 short of the cell's top.
    const float roomW = cell.width - 16.f, roomH = cell.height - 64.f, roomBottom = 56.f;
    // The tighter direction decides, with a tenth to spare. A 200x300 cell has room for 184x236; a
    // 400x400 box fits by 0.46 in width and 0.59 in height, so the scale is 0.414.
    const float s = 0.9f * std::min(roomW / ext.size.width, roomH / ext.size.height);
    sk->setScale(s);
    // Shifts the origin so that the box's centre, not the origin, lands in the middle of the room.
    // For that cell and a box starting at (-200, 0) the position is (100, 91.2), and the box spans
    // 91.2 to 256.8 around 174.
    sk->setPosition(cell.width / 2 - (ext.origin.x + ext.size.width / 2) * s,
                    roomBottom + roomH / 2 - (ext.origin.y + ext.size.height / 2) * s);
    holder->addChild(sk, 1);

    auto cycle = std::make_shared<AnimationCycle>();
    page.cycles.push_back(cycle);
    cycle->node = sk.get();
    cycle->label = label.get();
    cycle->name = stem(file);
    cycle->animations = anims;
    // Sets the first animation and its countdown before the timer starts.
    cycle->advance();
    // Scheduled on the skeleton itself, so the callback goes when the node its cycle points to
    // goes. The countdown is checked every 0.1 seconds, so a change can come slightly late.
    sk->schedule(
        [cycle](float dt) {
            cycle->left -= dt;
            if (cycle->left <= 0.f) cycle->advance();
        },
        "demo:cycle", 0.1f);
}

void addParticleCell(Page& page, const std::string& file, eng::Vec2 corner, eng::Size cell, eng::Size vs) {
    using namespace eng;
    Ref<Node> holder = Node::create();
    holder->setPosition(corner.x, corner.y);
    holder->addChild(cellBacking(cell), -1);
    page.node->addChild(holder);

    const size_t errorsBefore = assetErrorCount();
    Ref<ParticleSystem> ps = ParticleSystem::create(file);
    // Here the traced errors are the sole test of success.
    const bool ok = assetErrorCount() == errorsBefore;
    reportLoad("particles", file, ok, "");

    Ref<Label> label = caption(stem(file) + (ok ? "" : "\nfailed to load"), 14);
    label->setPosition(cell.width / 2, 18);
    holder->addChild(label, 2);

    // Emitters are made for the whole screen (rain falls across it): shrink the screen into the cell.
    Ref<Node> stage = Node::create();
    // One scale for both directions keeps the effect's proportions. On a 1280x720 screen with
    // 320x198 cells the ratios are 0.25 and 0.275, so 0.25 is used.
    stage->setScale(std::min(cell.width / vs.width, cell.height / vs.height));
    stage->setPosition(cell.width / 2, cell.height * 0.55f);
    holder->addChild(stage, 1);
    stage->addChild(ps);
    // A negative duration marks an endless emitter, which needs no restarting.
    if (ps->getDuration() >= 0.f) {
        auto loop = std::make_shared<BurstLoop>();
        loop->ps = ps.get();
        // Half a second of pause after the emission ends, but never a beat under a second: a
        // duration of 0.1 gives 1, a duration of 3 gives 3.5.
        loop->period = std::max(1.f, ps->getDuration() + 0.5f);
        page.bursts.push_back(loop);
        holder->schedule([loop](float dt) { loop->tick(dt); }, "demo:burst", 0.1f);
    }
}

// Shows one page at a time; the others keep animating unseen so a page is never caught starting up.
struct Pager {
    // Must hold at least one page before show is called, which takes the index modulo the size.
    std::vector<Page> pages;
    eng::Label* footer = nullptr;
    size_t current = 0;

    // Accepts an index past the end, so callers pass current + 1 and the last page is followed by
    // the first.
    void show(size_t i) {
        current = i % pages.size();
        for (size_t k = 0; k < pages.size(); ++k) pages[k].node->setVisible(k == current);
        const Page& p = pages[current];
        // Each page opens on its skeletons' first animations and fresh bursts.
        for (const auto& c : p.cycles) c->restart();
        for (const auto& b : p.bursts) b->restart();
        // Builds the trace's JSON array by hand, with the quoting left to jsonString, and a plain
        // list for the log beside it.
        std::string files = "[", names;
        for (const std::string& f : p.files) {
            // A length of 1 means just the opening bracket is there, so the first name gets no
            // comma before it.
            if (files.size() > 1) files += ',';
            files += eng::jsonString(f);
            names += ' ';
            names += f;
        }
        files += ']';
        // Pages are counted from 0 inside and from 1 in the trace, the log and the footer.
        eng::Trace::get().emit("demo-page", {{"page", eng::jsonNumber(double(current + 1))},
                                             {"pages", eng::jsonNumber(double(pages.size()))},
                                             {"title", eng::jsonString(p.title)},
                                             {"files", files}});
        eng::logf(eng::LogPriority::Info, kTag, "page %zu/%zu: %s%s", current + 1, pages.size(),
                  p.title.c_str(), names.c_str());
        if (footer)
            footer->setString(
                std::to_string(current + 1) + " / " + std::to_string(pages.size()) +
                (current == 0 ? "   pages turn every few seconds" : "   tap for the next page"));
    }
};

void addGalleryPages(eng::Node* root, Pager& pager, eng::Size vs) {
    const PackFiles pack = listPack(eng::Assets::root());
    eng::logf(eng::LogPriority::Info, kTag, "%zu skeletons and %zu particle files in \"%s\"",
              pack.skeletons.size(), pack.particles.size(), eng::Assets::root().c_str());
    const bool landscape = vs.width > vs.height;
    // Leaves room for the page title above and the footer below.
    const eng::Rect area(eng::Vec2(0.f, 56.f), eng::Size(vs.width, vs.height - 56.f - 70.f));

    auto paginate = [&](const std::vector<std::string>& files, Grid grid, const char* what, bool skeletons) {
        const size_t perPage = size_t(grid.cols * grid.rows);
        // Rounds up: 23 files at 10 a page make 3 pages, the last with 3 cells filled. No files
        // make no page, so an empty kind leaves nothing to turn to.
        const size_t count = (files.size() + perPage - 1) / perPage;
        for (size_t p = 0; p < count; ++p) {
            eng::Ref<eng::Layer> layer = eng::Layer::create();
            root->addChild(layer);
            Page page;
            page.node = layer.get();
            page.title = std::string(what) +
                         (count > 1 ? " " + std::to_string(p + 1) + "/" + std::to_string(count) : "");
            eng::Ref<eng::Label> title = caption(page.title, 34);
            title->setPosition(vs.width / 2, vs.height - 36);
            layer->addChild(title, 5);
            for (size_t i = p * perPage; i < std::min(files.size(), (p + 1) * perPage); ++i) {
                // The cell index starts again at 0 on each page.
                const eng::Vec2 corner = grid.corner(int(i - p * perPage));
                if (skeletons)
                    addSkeletonCell(page, files[i], corner, grid.cell());
                else
                    addParticleCell(page, files[i], corner, grid.cell(), vs);
                page.files.push_back(files[i]);
            }
            pager.pages.push_back(std::move(page));
        }
    };
    // Ten skeletons a page in landscape and eight otherwise; for particles, twelve and nine.
    paginate(pack.skeletons, Grid{landscape ? 5 : 4, 2, area}, "Skeletons", true);
    paginate(pack.particles, Grid{landscape ? 4 : 3, 3, area}, "Particles", false);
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

    auto pager = std::make_shared<Pager>();
    Ref<Layer> showcase = Layer::create();
    layer->addChild(showcase);
    Sprite* sunp = nullptr;
    buildShowcase(showcase.get(), vs, sunp);
    Page first;
    first.node = showcase.get();
    first.title = "Engine showcase";
    // Has to be the first page pushed: the touch handler takes index 0 to be the showcase, where a
    // tap moves the sun instead of turning the page.
    pager->pages.push_back(std::move(first));
    addGalleryPages(layer.get(), *pager, vs);

    Ref<Label> footer = caption("", 18);
    footer->setPosition(vs.width / 2, 24);
    // Added to the common layer above the pages, so it stays in view whichever page is shown.
    layer->addChild(footer, 20);
    pager->footer = footer.get();
    // Comes after the gallery and the footer are set up, because it hides the other pages, which
    // were added visible, and writes the page count.
    pager->show(0);

    // Pager is held by the layer's own callbacks only, so it goes with the scene.
    auto turn = [pager](float) { pager->show(pager->current + 1); };
    // A lone showcase gets no timer, since turning would only reopen the same page.
    if (pager->pages.size() > 1) layer->schedule(turn, "demo:page", kDemoPageSeconds);

    // The layer holds the listener, so the listener refers back to it by plain pointer.
    Layer* layerp = layer.get();
    TouchListener tl;
    tl.onBegan = [sunp, pager, layerp, turn](const Touch& t) {
        if (pager->current != 0) {
            // Turning by hand starts the page's full time again.
            layerp->unschedule("demo:page");
            pager->show(pager->current + 1);
            layerp->schedule(turn, "demo:page", kDemoPageSeconds);
            return true;
        }
        // The tag singles out the move begun by an earlier tap, so two moves never pull at the sun
        // together while its spin and pulse carry on.
        sunp->stopActionByTag(7);
        Action* a = sunp->runAction(easeBackOut(moveTo(0.6, t.location)));
        if (a) a->setTag(7);
        return true;
    };
    layer->addTouchListener(tl);
    KeyListener kl;
    kl.onReleased = [](int code) {
        // Acts when the key is let go, not when it goes down.
        if (code == keys::kBack) Director::get().end();
    };
    layer->addKeyListener(kl);
    return scene;
}

// Runs no actions, timers or listeners, so nothing in the scene changes after it is built. It
// shares the "demo:bg" picture with the demo and stretches it the same way.
eng::Ref<eng::Scene> createOnePictureScene() {
    using namespace eng;
    Ref<Scene> scene = Scene::create("OnePictureScene");
    const Size vs = Director::get().getVisibleSize();
    Ref<Sprite> bg = Sprite::createWithTexture(box("demo:bg", 8, 8, {40, 70, 120, 255}));
    bg->setScale(vs.width / 8.f, vs.height / 8.f);
    bg->setPosition(vs.width / 2, vs.height / 2);
    scene->addChild(bg);
    Ref<Label> text = Label::createWithSystemFont(kOnePictureText, kOnePictureFont, kOnePictureTextSize);
    text->setPosition(vs.width / 2, vs.height / 2);
    scene->addChild(text);
    return scene;
}

}  // namespace app
