// The generated pack agrees with its manifest, and the pictures the games rely on show what they must.
#include <cairo.h>
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <pugixml.hpp>
#include <set>
#include <sstream>

#include "eng/assets.h"
#include "manifest.h"
#include "pack_files.h"

namespace fs = std::filesystem;
using assetgen::Entry;
using namespace pack_files;

namespace {

// Counts MPEG audio frames that follow each other from the first sync word.
int mp3Frames(const std::string& bytes) {
    // Bitrates in kbit/s, indexed by the four-bit field of the frame header: rates1 serves MPEG1,
    // rates2 both MPEG2 and MPEG2.5. The zeros at both ends stand for index values that the loop
    // refuses.
    static const int rates1[] = {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0};
    static const int rates2[] = {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0};
    static const int srates[3][3] = {{44100, 48000, 32000}, {22050, 24000, 16000}, {11025, 12000, 8000}};
    size_t pos = 0;
    // An ID3 tag stores its size in four bytes of seven bits each, not counting its ten-byte
    // header. Size bytes 0, 0, 2, 1 mean 2 * 128 + 1 = 257, so the audio starts at 267.
    if (bytes.size() > 10 && bytes.compare(0, 3, "ID3") == 0)
        pos = 10 + ((bytes[6] & 0x7f) << 21 | (bytes[7] & 0x7f) << 14 | (bytes[8] & 0x7f) << 7 |
                    (bytes[9] & 0x7f));
    int frames = 0;
    while (pos + 4 <= bytes.size()) {
        auto b = [&](size_t i) { return static_cast<unsigned char>(bytes[pos + i]); };
        // A frame starts with eleven set bits. Stopping at the first mismatch means that a wrong
        // frame length ends the run instead of being skipped over.
        if (b(0) != 0xff || (b(1) & 0xe0) != 0xe0) break;
        int ver = (b(1) >> 3) & 3;  // 3 = MPEG1, 2 = MPEG2, 0 = MPEG2.5
        int layer = (b(1) >> 1) & 3;
        int br = b(2) >> 4, sr = (b(2) >> 2) & 3, pad = (b(2) >> 1) & 1;
        // Layer value 1 means Layer III. The other refused values are free-format or invalid
        // bitrates, the reserved sample rate and the reserved version; sr 3 would also index past
        // the end of srates.
        if (layer != 1 || br == 0 || br == 15 || sr == 3 || ver == 1) break;
        int vi = ver == 3 ? 0 : ver == 2 ? 1 : 2;
        int kbps = ver == 3 ? rates1[br] : rates2[br];
        // MPEG1 Layer III frames hold twice as many samples as the lower versions, hence 144
        // against 72. For 128 kbit/s at 44100 Hz the length is 18432000 / 44100 = 417 bytes, or
        // 418 with padding, and the next sync word must lie exactly there.
        int len = (ver == 3 ? 144 : 72) * kbps * 1000 / srates[vi][sr] + pad;
        if (len < 4) break;
        pos += size_t(len);
        // Counted as soon as the header is accepted, so a last frame cut short by the end of the
        // data still counts.
        ++frames;
    }
    return frames;
}

std::vector<unsigned char> gunzip(const std::string& in) {
    z_stream z{};
    // Adding 16 to the window bits makes zlib expect a gzip header and trailer rather than its own
    // format.
    if (inflateInit2(&z, 15 + 16) != Z_OK) return {};
    // The output has a fixed limit of 1 MiB. A stream that unpacks to more does not reach
    // Z_STREAM_END, so the result is empty, just as for damaged data.
    std::vector<unsigned char> out(1 << 20);
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
    z.avail_in = uInt(in.size());
    z.next_out = out.data();
    z.avail_out = uInt(out.size());
    int rc = inflate(&z, Z_FINISH);
    out.resize(z.total_out);
    inflateEnd(&z);
    return rc == Z_STREAM_END ? out : std::vector<unsigned char>{};
}

std::string unbase64(const std::string& s) {
    std::string out;
    // bits is the number of unread bits in val minus eight, so a byte is ready once it reaches
    // zero. For "TW" the values are 19 and 22: val becomes 19 * 64 + 22 = 1238, bits becomes 4,
    // and 1238 >> 4 = 77 gives 'M'.
    int val = 0, bits = -8;
    for (char c : s) {
        const char* tbl = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
        const char* p = std::strchr(tbl, c);
        // Line breaks and '=' padding are skipped, which lets wrapped text from the plist decode.
        // The test for zero is needed because strchr also finds the terminating null of the table.
        if (!p || c == 0) continue;
        val = (val << 6) + int(p - tbl);
        bits += 6;
        if (bits >= 0) {
            out.push_back(char((val >> bits) & 0xff));
            bits -= 8;
        }
    }
    return out;
}

std::set<std::string> names(const nlohmann::json& arr) {
    std::set<std::string> out;
    for (auto& x : arr) out.insert(x["name"].get<std::string>());
    return out;
}

}  // namespace

TEST(AssetPack, EveryManifestEntryIsInThePackWithItsKind) {
    // Guards against an almost empty manifest, with which the loop below would pass having checked
    // very little.
    ASSERT_GT(manifest().size(), 400u);
    for (const Entry& e : manifest()) {
        SCOPED_TRACE(e.name);
        if (e.kind == "image") {
            Png p(pack(e.name));
            ASSERT_TRUE(p.ok()) << "PNG does not decode";
            // The size is compared as text, so the manifest must spell it as width, a lower-case x
            // and height, such as 120x120.
            EXPECT_EQ(std::to_string(p.w()) + "x" + std::to_string(p.h()), e.get("size"));
        } else if (e.kind == "sound") {
            std::string bytes = slurp(pack(e.name));
            // Three frames in a row make a chance match of the sync bits in other data unlikely.
            EXPECT_GE(mp3Frames(bytes), 3) << "no run of MP3 frames";
        } else if (e.kind == "font") {
            std::string bytes = slurp(pack(e.name));
            ASSERT_GT(bytes.size(), 1000u);
            // The explicit length 4 matters: built from the literal alone, the string would end at
            // its leading null byte and be empty. The two signatures belong to TrueType outlines
            // and to OpenType fonts with CFF outlines.
            EXPECT_TRUE(bytes.compare(0, 4, std::string("\0\1\0\0", 4)) == 0 ||
                        bytes.compare(0, 4, "OTTO") == 0);
            // The font's extension is replaced, not extended: A.ttf needs A.LICENSE.txt beside it.
            fs::path lic = fs::path(pack(e.name)).replace_extension(".LICENSE.txt");
            EXPECT_TRUE(fs::exists(lic)) << "licence text missing beside the font";
        } else if (e.kind == "particles") {
            pugi::xml_document doc;
            ASSERT_TRUE(doc.load_file(pack(e.name).c_str()));
            auto dict = doc.child("plist").child("dict");
            std::map<std::string, std::string> kv;
            // A plist dict is a flat run of key and value elements. The value is the sibling right
            // after its key, and next_sibling("key") then steps over it.
            for (auto k = dict.child("key"); k; k = k.next_sibling("key"))
                kv[k.text().get()] = k.next_sibling().text().get();
            for (const char* key :
                 {"maxParticles", "particleLifespan", "duration", "emitterType", "angle", "speed", "gravityx",
                  "gravityy", "startParticleSize", "finishParticleSize", "startColorRed", "finishColorAlpha",
                  "blendFuncSource", "blendFuncDestination", "textureFileName"})
                EXPECT_TRUE(kv.count(key)) << key;
            // The texture is either embedded in the plist, as base64 around gzip around a PNG, or
            // a separate picture in the pack. A failed unpacking yields an empty vector, which the
            // size check catches before the signature is read.
            if (kv.count("textureImageData")) {
                auto png = gunzip(unbase64(kv["textureImageData"]));
                ASSERT_GT(png.size(), 8u);
                EXPECT_EQ(std::string(png.begin(), png.begin() + 4), "\x89PNG");
            } else {
                EXPECT_TRUE(Png(pack(kv["textureFileName"])).ok()) << kv["textureFileName"];
            }
        } else if (e.kind == "skeleton") {
            auto j = skeletonJson(e.name);
            EXPECT_EQ(j["skeleton"]["spine"], "3.8.99");
            std::string atlas = slurp(pack(e.name + ".atlas"));
            ASSERT_FALSE(atlas.empty());
            // rfind with position 0 tests for a prefix: the atlas must open with a blank line,
            // then its page name and the size line.
            EXPECT_EQ(atlas.rfind("\n" + e.name + ".png\nsize: ", 0), 0u);
            EXPECT_TRUE(Png(pack(e.name + ".png")).ok());
            // every attachment names a region of the atlas, every slot's bone exists
            auto bones = names(j["bones"]);
            for (auto& s : j["slots"]) EXPECT_TRUE(bones.count(s["bone"].get<std::string>()));
            // The search text includes the line breaks around the name, so a region whose name
            // merely contains the attachment's name does not match. Regions must also be stored
            // unrotated.
            for (auto& [slot, atts] : j["skins"][0]["attachments"].items())
                for (auto& [att, v] : atts.items())
                    EXPECT_NE(atlas.find("\n" + att + "\n  rotate: false"), std::string::npos) << att;
            // every animation moves something and lasts 0.5 to 3 s
            for (auto& [anim, a] : j["animations"].items()) {
                // Becomes the latest key time over the bone and slot timelines. An animation
                // without keys there stays at 0 and fails the lower limit.
                double end = 0;
                for (auto& tl :
                     {a.value("bones", nlohmann::json::object()), a.value("slots", nlohmann::json::object())})
                    for (auto& [n, kinds] : tl.items())
                        for (auto& [k, keys] : kinds.items())
                            for (auto& key : keys) end = std::max(end, key["time"].get<double>());
                EXPECT_GE(end, 0.5) << anim;
                EXPECT_LE(end, 3.0) << anim;
            }
        }
    }
}

TEST(AssetPack, SkeletonsHoldTheAnimationsAndSlotsTheScreensName) {
    std::vector<std::string> childAnims = {"Idle_eb_happy", "Laugh", "Look_down", "Look_left", "Look_right",
                                           "Look_up",       "Idle",  "Idle_eb",   "Idle_happy"};
    struct Need {
        std::string skeleton;
        std::vector<std::string> anims, slots;
    };
    // Names are compared letter for letter with the generated JSON, Ramdom included, so a spelling
    // changed here must change in the skeleton too.
    std::vector<Need> needs = {
        {"VTQ250122_main",
         {"Fluit_idle", "Fluit_idle_eb", "Fluit_s_2", "Fluit_s_3", "Fluit_s_4"},
         {"Moon", "Group-1"}},
        {"VTQ250122_mini", {"Idle_eb_n_hend", "Random"}, {}},
        {"VTQ250122_V5Char",
         {"Idle_eb_happy", "Fluit_idle_eb", "Fluit_s_1", "Fluit_s_2", "Fluit_s_3", "Fluit_s_4"},
         {}},
        {"VTQ250122_V5Cow", {"Walk", "Random", "Idle_eb"}, {}},
        {"VTQ250122_V5Peacock", {"Walk", "Feather_1", "Feather_2", "Ramdom", "Idle_normal"}, {}},
    };
    // A trailing % marks a family of five numbered slots, which expand() below spells out.
    std::vector<std::string> boy = {"Crown_%",        "Tilak_%",        "Iball_%",        "Short_n_%",
                                    "Long_n_%",       "Earings_%",      "bajuband_l_h_%", "bajuband_r_h_%",
                                    "Bracelet_l_h_%", "Bracelet_r_h_%", "Dhoti_%",        "Dupatta_l_%",
                                    "Dupatta_r_%",    "Flower_mala_%"};
    std::vector<std::string> girl = {
        "Crown_%",        "Bindi_%", "Iball_%", "Short_n_%", "Long_n_%",  "Earings_%", "Bracelet_l_h_%",
        "Bracelet_r_h_%", "N_r_%",   "Top_%",   "Gagro_%",   "Dupatta_%", "Chunri_%",  "Flower_mala_%"};
    // Replaces the final % with 1 to 5, so "Crown_%" adds Crown_1 to Crown_5. The defaults arrive
    // by value and the families are appended to that copy: 14 families and 9 defaults make 79
    // slots.
    auto expand = [](const std::vector<std::string>& fams, std::vector<std::string> defaults) {
        for (auto& f : fams)
            for (int i = 1; i <= 5; ++i) defaults.push_back(f.substr(0, f.size() - 1) + std::to_string(i));
        return defaults;
    };
    for (int c = 1; c <= 3; ++c) {
        // A fresh copy, so the V3 additions do not leak into the V4 list or into the next round.
        auto v3 = childAnims;
        for (auto a : {"Random_1", "Random_2", "Walk"}) v3.push_back(a);
        // Character 2 takes the girl's outfit, 1 and 3 the boy's. The _0 slots are passed
        // separately because several families, such as Crown, have none required here.
        needs.push_back(
            {"VTQ250122_V3Char" + std::to_string(c), v3,
             c == 2 ? expand(girl, {"Bindi_0", "Iball_0", "Short_n_0", "Earings_0", "Bracelet_r_h_0",
                                    "Bracelet_l_h_0", "Gagro_0", "Top_0", "Dupatta_0"})
                    : expand(boy, {"Tilak_0", "Iball_0", "Short_n_0", "Earings_0", "bajuband_r_h_0",
                                   "bajuband_l_h_0", "Bracelet_l_h_0", "Bracelet_r_h_0", "Dhoti_0"})});
        auto v4 = childAnims;
        for (auto a : {"Swing", "Swing_Idle", "Swing_Idle_eb"}) v4.push_back(a);
        needs.push_back(
            {"VTQ250122_V4Char" + std::to_string(c), v4, expand({"Base_%", "L_r_%", "R_r_%"}, {})});
    }
    for (auto& n : needs) {
        SCOPED_TRACE(n.skeleton);
        auto j = skeletonJson(n.skeleton);
        auto slots = names(j["slots"]);
        for (auto& a : n.anims) EXPECT_TRUE(j["animations"].contains(a)) << a;
        for (auto& s : n.slots) EXPECT_TRUE(slots.count(s)) << s;
    }
}

// The hero plays the flute on the start and title screens and in the garden: the flute's end must
// be at the lips and both hands on the flute, or the pose reads as a stick poking the chest.
TEST(AssetPack, FlutePlayersHoldTheFluteToTheirLips) {
    for (const char* name : {"VTQ250122_main", "VTQ250122_mini", "VTQ250122_V5Char"}) {
        SCOPED_TRACE(name);
        auto j = skeletonJson(name);
        const auto bone = bonePositions(j);
        auto& skin = j["skins"][0]["attachments"];
        // Finds the slot's default attachment, copies its data into att and returns its centre:
        // bone position plus attachment offset. Plain addition is right only while the bones are
        // unrotated, as bonePositions() assumes.
        auto place = [&](const std::string& slot, nlohmann::json& att) {
            for (auto& s : j["slots"])
                if (s["name"] == slot) {
                    att = skin[slot][s["attachment"].get<std::string>()];
                    auto b = bone.at(s["bone"].get<std::string>());
                    return std::pair<double, double>{b.first + att["x"].get<double>(),
                                                     b.second + att["y"].get<double>()};
                }
            ADD_FAILURE() << "no slot " << slot;
            return std::pair<double, double>{0, 0};
        };
        nlohmann::json flute, mouth, hand;
        auto [fx, fy] = place("flute", flute);
        auto [mx, my] = place("mouth", mouth);
        // The flute picture lies along its width, so width is the length, height the thickness,
        // and rotation, given in degrees, the direction.
        double len = flute["width"], thick = flute["height"],
               a = flute["rotation"].get<double>() * M_PI / 180;
        double dx = std::cos(a), dy = std::sin(a);
        // The lip end is half a length back from the centre against the flute's direction. With
        // centre (100, 50), length 80 and no rotation it is (60, 50). Turning the flute by 180
        // degrees would therefore put the wrong end at the mouth.
        double lipX = fx - dx * len / 2, lipY = fy - dy * len / 2;
        EXPECT_LT(std::hypot(lipX - mx, lipY - my), len * 0.12) << "the flute's end is not at the mouth";
        // dy is the sine of the angle, so the limit allows a tilt of about 20 degrees either way.
        EXPECT_LT(std::abs(dy), 0.35) << "the flute is held across, not up or down";
        for (const char* h : {"hand_l", "hand_r"}) {
            auto [hx, hy] = place(h, hand);
            // Splits the offset from lip to hand into a part along the flute and a distance from
            // its axis. In the example above a hand at (90, 53) gives 30 along and 3 across; along
            // must lie between 12 and 80.
            double along = (hx - lipX) * dx + (hy - lipY) * dy;
            double across = std::abs(-(hx - lipX) * dy + (hy - lipY) * dx);
            EXPECT_GT(along, len * 0.15) << h;
            EXPECT_LT(along, len) << h;
            EXPECT_LT(across, thick * 1.5) << h << " is off the flute";
        }
    }
}

TEST(AssetPack, OutfitVariantsStartHiddenAndShowWhenTheirAlphaIsSet) {
    auto j = skeletonJson("VTQ250122_V3Char1");
    for (auto& s : j["slots"]) {
        std::string n = s["name"], col = s["color"];
        // True for names ending in _1 to _5, so Crown_3 is a variant and Dhoti_0 is not. Names
        // starting with L_r are left out although they may end the same way.
        bool variant = n.size() > 2 && n[n.size() - 2] == '_' && n.back() >= '1' && n.back() <= '5' &&
                       n.rfind("L_r", 0) != 0;
        if (n.rfind("Crown_", 0) == 0 || n.rfind("Dhoti_", 0) == 0) {
            // Slot colours are rrggbbaa in hex, so the text from position 6 is the alpha: "00"
            // hidden, "ff" shown.
            EXPECT_EQ(col.substr(6), variant ? "00" : "ff") << n;
        }
        // a variant has a real picture, not a blank one
        if (variant) {
            auto att = j["skins"][0]["attachments"][n][s["attachment"].get<std::string>()];
            // The area must exceed 100, so a 1 x 1 placeholder fails, and so would 10 x 10.
            EXPECT_GT(att["width"].get<double>() * att["height"].get<double>(), 100.0) << n;
        }
    }
}

// The path puzzle is solvable only if every block shows exactly the edges its type joins.
TEST(AssetPack, PuzzleBlocksShowTheirJoinedEdges) {
    struct Case {
        int type;
        bool left, right, top, bottom;
    };
    for (auto c : {Case{1, true, false, false, true}, Case{2, true, true, false, true},
                   Case{3, true, true, false, false}, Case{5, false, false, false, false},
                   Case{0, false, false, true, false}, Case{4, false, false, false, true}}) {
        SCOPED_TRACE("V6Block" + std::to_string(c.type));
        Png p(pack("V6Block" + std::to_string(c.type) + ".png"));
        ASSERT_TRUE(p.ok());
        EXPECT_LE(p.w(), 122);
        EXPECT_LE(p.h(), 122);
        EXPECT_GE(p.w(), 110);
        auto open = [&](int x, int y) {
            auto px = p.at(x, y);
            // Nearly opaque, with the channels averaging above 215: (230, 220, 200) sums to 650
            // and passes the limit of 645.
            return px[3] > 200 && px[0] + px[1] + px[2] > 3 * 215;  // the light path colour
        };
        // Samples the middle of the four sides, six pixels in from the border. A 120 x 120 block
        // is read at (6, 60), (113, 60), (60, 6) and (60, 113), with y counted from the top.
        int m = 6, W = p.w(), H = p.h();
        EXPECT_EQ(open(m, H / 2), c.left);
        EXPECT_EQ(open(W - 1 - m, H / 2), c.right);
        EXPECT_EQ(open(W / 2, m), c.top);
        EXPECT_EQ(open(W / 2, H - 1 - m), c.bottom);
    }
}

TEST(AssetPack, SnakesAndPotsLookLikeWhatTheyAre) {
    // Averages r, g and b over every third pixel in both directions, ignoring those with alpha
    // below 200. The fourth value is the number of pixels used, a rough measure of the shape's
    // area. With none used the averages are NaN and the comparisons below fail.
    auto mean = [](const std::string& file) {
        Png p(pack(file));
        double r = 0, g = 0, b = 0, n = 0;
        for (int y = 0; y < p.h(); y += 3)
            for (int x = 0; x < p.w(); x += 3) {
                auto px = p.at(x, y);
                if (px[3] < 200) continue;
                r += px[0];
                g += px[1];
                b += px[2];
                ++n;
            }
        return std::array<double, 4>{r / n, g / n, b / n, n};
    };
    auto yellow = mean("V10Snake1.png"), black = mean("V10Snake2.png");
    EXPECT_GT(yellow[0], 180);
    EXPECT_GT(yellow[1], 150);
    EXPECT_LT(yellow[2], 120);
    EXPECT_LT(black[0] + black[1] + black[2], 3 * 80);
    // whole, broken and lost-life pots differ
    auto whole = mean("V7MainPot1.png"), broken = mean("V7MainPot2.png");
    // Adds the change in red to the change in pixel count, so a different colour or a different
    // outline can be enough.
    EXPECT_GT(std::abs(whole[0] - broken[0]) + std::abs(whole[3] - broken[3]), 20);
    auto full = mean("V7TopPot.png"), lost = mean("V7TopPotShd.png");
    EXPECT_GT(std::abs(full[0] - lost[0]) + std::abs(full[1] - lost[1]), 30);
}

TEST(AssetPack, AnimatedFramesDiffer) {
    for (auto group : std::vector<std::vector<std::string>>{
             {"LSNameAn1.png", "LSNameAn2.png", "LSNameAn3.png", "LSNameAn4.png"},
             {"NewTag_1.png", "NewTag_2.png", "NewTag_3.png"},
             {"load_loading_ani_1.png", "load_loading_ani_2.png", "load_loading_ani_3.png"},
             {"V5ButterFly1.png", "V5ButterFly2.png"},
             {"V5Pigeon1.png", "V5Pigeon2.png", "V5Pigeon3.png"}}) {
        // Equal files collapse into one set element: four frames with two alike leave 3 against 4.
        // Whole files are compared, not decoded pixels.
        std::set<std::string> contents;
        for (auto& f : group) contents.insert(slurp(pack(f)));
        EXPECT_EQ(contents.size(), group.size()) << group[0];
    }
}

TEST(AssetManifest, BadEntriesStopWithTheEntryNamed) {
    struct Case {
        const char* text;
        const char* mustSay;
    };
    // The x%i case shows that duplicates are looked for after ranges are expanded: 1..2 yields
    // x2.png, which the next line repeats. The tile and beep cases cover both directions of a
    // mismatch between ranges and placeholders.
    for (auto c :
         {Case{"image a.png size=2x2 art=dot\npicture b.png\n", "unknown kind 'picture'"},
          Case{"image a.png size=2x2 art=dot\nimage a.png size=2x2 art=dot\n", "duplicate name 'a.png'"},
          Case{"image x%i.png 1..2\nimage x2.png\n", "duplicate name 'x2.png'"},
          Case{"image tile%i_%i.png 1..3 size=2x2\n",
               "tile%i_%i.png: pattern has 2 placeholder(s) but 1 range(s)"},
          Case{"sound beep.mp3 1..3\n", "beep.mp3: 1 range(s) for 0 placeholder(s)"},
          Case{"image \"open.png size=2x2\n", "unterminated quote"},
          Case{"image z%d.png 5..2\n", "bad range '5..2'"}}) {
        SCOPED_TRACE(c.text);
        try {
            assetgen::parseManifest(c.text, "m.txt");
            // Reached only when the parser accepts the text. An exception of another type passes
            // the catch below and is reported by the test framework as a failure.
            ADD_FAILURE() << "no error";
        } catch (const assetgen::ManifestError& e) {
            EXPECT_NE(std::string(e.what()).find(c.mustSay), std::string::npos) << e.what();
            // Messages must begin with the source name given to parseManifest, followed by a
            // colon.
            EXPECT_EQ(std::string(e.what()).rfind("m.txt:", 0), 0u) << e.what();
        }
    }
}

TEST(AssetManifest, RangesExpandInOrderAndFillValues) {
    // Covers a range next to a list, both placeholder spellings, and $1 and $2 taking the values
    // of the first and second range.
    auto v = assetgen::parseManifest("# c\n\nimage \"A %i-%d.png\" 1..2 3,5 art=x c=$1 k=$2\n");
    ASSERT_EQ(v.size(), 4u);
    // The last placeholder varies fastest: 1-3, 1-5, 2-3, 2-5.
    EXPECT_EQ(v[0].name, "A 1-3.png");
    EXPECT_EQ(v[1].name, "A 1-5.png");
    EXPECT_EQ(v[3].name, "A 2-5.png");
    EXPECT_EQ(v[3].get("c"), "2");
    EXPECT_EQ(v[3].getInt("k"), 5);
    // Comment and blank lines count towards the line number.
    EXPECT_EQ(v[3].line, 3);
}

// The generator itself refuses a broken manifest and writes the same bytes on every run.
TEST(AssetGenerator, StopsOnBadManifestAndIsDeterministic) {
    // The process id keeps test processes running at the same time out of each other's folder.
    fs::path tmp = fs::temp_directory_path() / ("florimbo_assetgen_test_" + std::to_string(::getpid()));
    fs::create_directories(tmp);
    auto run = [&](const std::string& manifest, const fs::path& out) {
        // The temporary stream is destroyed at the end of this statement, which writes out and
        // closes the manifest before the generator starts. m.txt and err.txt are overwritten by
        // each run, so errors must be read before the next call.
        std::ofstream(tmp / "m.txt") << manifest;
        std::string cmd = std::string("\"") + FLORIMBO_ASSETGEN + "\" --jobs 2 --manifest \"" +
                          (tmp / "m.txt").string() + "\" --out \"" + out.string() + "\" 2> \"" +
                          (tmp / "err.txt").string() + "\" > /dev/null";
        return std::system(cmd.c_str());
    };
    EXPECT_NE(run("image a.png size=4x4 art=dot\nimage a.png size=4x4 art=dot\n", tmp / "bad"), 0);
    EXPECT_NE(slurp(tmp / "err.txt").find("duplicate name 'a.png'"), std::string::npos);
    // An unknown art name must also fail the run, and the message must name the entry concerned.
    EXPECT_NE(run("image a.png size=4x4 art=nosuchart\n", tmp / "bad"), 0);
    EXPECT_NE(slurp(tmp / "err.txt").find("a.png"), std::string::npos);

    std::string small =
        "image V6Block%i.png 1..3 size=120x120 art=block t=$1\n"
        "image par_star.png size=32x32 art=ptex t=star\n"
        "particles P.plist look=stars tex=par_star.png embed=1\n"
        "sound \"Tap Button.mp3\" synth=tap\n"
        "skeleton VTQ250122_V5Cow rig=cow\n";
    // The same manifest goes into two separate folders, so the second run cannot reuse output of
    // the first.
    ASSERT_EQ(run(small, tmp / "one"), 0) << slurp(tmp / "err.txt");
    ASSERT_EQ(run(small, tmp / "two"), 0) << slurp(tmp / "err.txt");
    int files = 0;
    for (auto& f : fs::directory_iterator(tmp / "one")) {
        ++files;
        // Files are looked up by name in the second folder; one absent there reads as empty and so
        // differs from a first copy with content.
        EXPECT_EQ(slurp(f.path()), slurp(tmp / "two" / f.path().filename())) << f.path().filename();
    }
    // Three blocks, the star, the plist and the sound make six; the skeleton adds its JSON, atlas
    // and PNG.
    EXPECT_EQ(files, 9);
    fs::remove_all(tmp);
}
