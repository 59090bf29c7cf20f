// A copy of the asset pack made of links to the real files, where one file at a time can be
// swapped for a damaged one and put back. The engine reads from it while it lives.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace eng {
class Node;
}

namespace damaged_pack {

enum class Damage {
    Missing,    // the file is gone
    Empty,      // zero bytes
    Truncated,  // the first part of the real file
    Garbage,    // bytes that are no format at all
    Tiny,       // an image of 1 x 1 pixels (other kinds: the first bytes only)
    Huge,       // an image of 4000 x 4000 pixels (other kinds: garbage)
};
const char* nameOf(Damage d);
inline constexpr Damage kAllDamages[] = {Damage::Missing, Damage::Empty, Damage::Truncated,
                                         Damage::Garbage, Damage::Tiny,  Damage::Huge};

class Pack {
public:
    // Links every file of the real pack under `dir` and points the engine at it.
    explicit Pack(const std::filesystem::path& dir);
    // Points the engine back at the real pack.
    ~Pack();
    Pack(const Pack&) = delete;
    Pack& operator=(const Pack&) = delete;

    void damage(const std::string& name, Damage d);
    void repair(const std::string& name);
    bool has(const std::string& name) const;
    const std::filesystem::path& dir() const { return dir_; }

private:
    std::filesystem::path dir_;
};

// Where each node showing an image is on the screen: "image#n" (the n-th node showing it, in
// drawing order) and the middle of its box in screen points. Nodes showing `skip` are left out
// (a damaged image's own box may rightly differ), what lies in them is not.
struct Place {
    std::string key;
    float x, y;
};
std::vector<Place> layoutOf(const eng::Node* root, const std::string& skip = "");
// The places of `got` that differ from `want` by more than `tolerance` points, or are missing.
std::vector<std::string> moved(const std::vector<Place>& want, const std::vector<Place>& got,
                               float tolerance = 0.5f);

}  // namespace damaged_pack
