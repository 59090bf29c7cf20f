/*
 * Builds a folder of links to the real asset files, points the engine's asset root at it, and
 * swaps single links for broken files, so that a screen's layout can be compared with and without
 * the damage. Broken content is made from the real pack or from scratch, never from the folder's
 * own copy, so one file can be damaged several times without a repair in between. layoutOf turns a
 * node tree into keyed screen positions, and moved matches two such lists by key.
 */
#include "damaged_pack.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <map>
#include <stdexcept>
#include <vector>

#include "eng/assets.h"
#include "eng/node.h"

namespace damaged_pack {

namespace fs = std::filesystem;

const char* nameOf(Damage d) {
    switch (d) {
        case Damage::Missing:
            return "missing";
        case Damage::Empty:
            return "empty";
        case Damage::Truncated:
            return "truncated";
        case Damage::Garbage:
            return "garbage";
        case Damage::Tiny:
            return "tiny";
        case Damage::Huge:
            return "huge";
    }
    return "?";
}

namespace {

const fs::path& realPack() {
    static const fs::path p = FLORIMBO_ASSET_DIR;
    return p;
}

std::vector<char> readAll(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

void writeBytes(const fs::path& p, const std::vector<char>& bytes) {
    std::ofstream f(p, std::ios::binary);
    f.write(bytes.data(), std::streamsize(bytes.size()));
}

// The bytes depend only on their index, so each run gets the same file: it begins 13, 252, 235,
// going down by 17 modulo 256.
std::vector<char> garbage(size_t n) {
    std::vector<char> out(n);
    for (size_t i = 0; i < n; ++i) out[i] = char((i * 7919 + 13) & 0xff);
    return out;
}

void writeImage(const fs::path& p, int side) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, side, side, 32, SDL_PIXELFORMAT_RGBA32);
    if (s == nullptr) throw std::runtime_error("no surface");
    SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, 200, 40, 160, 255));
    // The result is kept until the surface is freed, so a failed save throws without leaking it.
    const int rc = IMG_SavePNG(s, p.c_str());
    SDL_FreeSurface(s);
    if (rc != 0) throw std::runtime_error("cannot write " + p.string());
}

}  // namespace

Pack::Pack(const fs::path& dir) : dir_(dir) {
    fs::create_directories(dir_);
    // A directory is visited before its contents, so the folder for a link already exists.
    // create_symlink throws when the name is taken, so `dir` must not hold an earlier copy, and a
    // link target is stored as given, so the real pack's path has to be absolute.
    for (const auto& e : fs::recursive_directory_iterator(realPack())) {
        const fs::path rel = fs::relative(e.path(), realPack());
        if (e.is_directory())
            fs::create_directories(dir_ / rel);
        else
            fs::create_symlink(e.path(), dir_ / rel);
    }
    eng::Assets::setRoot(dir_.string());
}

Pack::~Pack() { eng::Assets::setRoot(realPack().string()); }

// Looks in the real pack, so a file counts as present even while its copy here is damaged or
// missing. The error code turns a failed lookup into false instead of an exception.
bool Pack::has(const std::string& name) const {
    std::error_code ec;
    return fs::is_regular_file(realPack() / name, ec);
}

void Pack::damage(const std::string& name, Damage d) {
    const fs::path p = dir_ / name;
    const bool image = p.extension() == ".png";
    const std::vector<char> real = readAll(realPack() / name);
    // The link has to go before anything is written: opening it for output would follow it and
    // overwrite the real asset.
    fs::remove(p);
    switch (d) {
        case Damage::Missing:
            return;
        case Damage::Empty:
            writeBytes(p, {});
            return;
        case Damage::Truncated:
            writeBytes(p, std::vector<char>(real.begin(), real.begin() + std::ptrdiff_t(real.size() / 2)));
            return;
        case Damage::Garbage:
            writeBytes(p, garbage(4096));
            return;
        case Damage::Tiny:
            if (image)
                writeImage(p, 1);
            else
                writeBytes(p, std::vector<char>(real.begin(), real.begin() + std::ptrdiff_t(std::min<size_t>(
                                                                                 real.size(), 7))));
            return;
        case Damage::Huge:
            if (image)
                writeImage(p, 4000);
            else
                writeBytes(p, garbage(1 << 20));
            return;
    }
}

void Pack::repair(const std::string& name) {
    fs::remove(dir_ / name);
    fs::create_symlink(realPack() / name, dir_ / name);
}

namespace {

// Parents come before their children, and each image has its own counter, so the first two nodes
// showing a.png become a.png#0 and a.png#1. A node without a parent gets no place, because its box
// is measured in its parent's space.
void collect(const eng::Node* n, const std::string& skip, std::map<std::string, int>& seen,
             std::vector<Place>& out) {
    const std::string image(n->imageFileName());
    if (!image.empty() && image != skip && n->getParent() != nullptr) {
        const eng::Rect box = n->getBoundingBox();
        const eng::Vec2 mid = n->getParent()->convertToWorldSpace({box.midX(), box.midY()});
        out.push_back({image + "#" + std::to_string(seen[image]++), mid.x, mid.y});
    }
    for (const auto& c : n->getChildren()) collect(c.get(), skip, seen, out);
}

}  // namespace

std::vector<Place> layoutOf(const eng::Node* root, const std::string& skip) {
    std::vector<Place> out;
    std::map<std::string, int> seen;
    if (root != nullptr) collect(root, skip, seen, out);
    return out;
}

std::vector<std::string> moved(const std::vector<Place>& want, const std::vector<Place>& got,
                               float tolerance) {
    std::map<std::string, const Place*> byKey;
    for (const Place& p : got) byKey[p.key] = &p;
    std::vector<std::string> out;
    for (const Place& w : want) {
        // Matching is by number, not by node: if the first of three a.png nodes vanishes, the
        // other two are compared as #0 and #1, and #2 is reported gone. Places found only in `got`
        // are not reported.
        auto it = byKey.find(w.key);
        if (it == byKey.end()) {
            out.push_back(w.key + " is gone");
            continue;
        }
        const Place& g = *it->second;
        // Written as a negated "within tolerance" so that a NaN coordinate, which fails each
        // comparison, counts as moved.
        if (!(std::fabs(g.x - w.x) <= tolerance && std::fabs(g.y - w.y) <= tolerance))
            out.push_back(w.key + " moved from (" + std::to_string(w.x) + ", " + std::to_string(w.y) +
                          ") to (" + std::to_string(g.x) + ", " + std::to_string(g.y) + ")");
    }
    return out;
}

}  // namespace damaged_pack
