// Particle property lists in the common particle-designer key layout.
#include <zlib.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <stdexcept>

#include "canvas.h"
#include "gen.h"

namespace fs = std::filesystem;

namespace assetgen {

namespace {

// Writes one particle effect as an XML property list. makeParticles asks look for a full set of
// numbers, finds the texture among the manifest's image entries, and prints each number under its
// key. With embed=1 it also draws the texture, packs the PNG through gzip and then base64, and
// stores the text in the list itself. The entry list is reached through the shared pointer
// gEntries, which must be set before makeParticles runs. Fields that a look leaves alone keep the
// defaults given in P.
struct P {
    int maxParticles = 100;
    double life = 1, lifeVar = 0.2, duration = -1;
    int emitterType = 0;
    double angle = 90, angleVar = 10, speed = 100, speedVar = 20, gx = 0, gy = 0;
    double radial = 0, radialVar = 0, tangential = 0, tangentialVar = 0;
    double posVarX = 0, posVarY = 0;
    double startSize = 20, startSizeVar = 5, endSize = 10, endSizeVar = 2;
    double rotStart = 0, rotStartVar = 0, rotEnd = 0, rotEndVar = 0;
    double sr = 1, sg = 1, sb = 1, sa = 1, svr = 0, svg = 0, svb = 0, sva = 0;
    double er = 1, eg = 1, eb = 1, ea = 0, evr = 0, evg = 0, evb = 0, eva = 0;
    double maxRadius = 0, maxRadiusVar = 0, minRadius = 0, minRadiusVar = 0, rotPerSec = 0, rotPerSecVar = 0;
    int blendSrc = 770, blendDst = 771;
};

// Starts from the defaults in P and overwrites what makes each look different, so a changed
// default reaches each look that does not set that field. The colour col is used by pour alone;
// the other looks ignore it. An unknown or empty name throws.
P look(const std::string& name, RGB col) {
    P p;
    if (name == "confetti") {
        p.maxParticles = 120;
        // confetti, stars, the two rains, burst and shards set a duration; the other looks keep
        // the default of -1.
        p.duration = 0.3;
        p.life = 1.8;
        p.lifeVar = 0.5;
        p.angle = 90;
        p.angleVar = 70;
        p.speed = 450;
        p.speedVar = 150;
        p.gy = -650;
        p.posVarX = 20;
        p.posVarY = 20;
        p.startSize = 22;
        p.startSizeVar = 8;
        p.endSize = 16;
        p.endSizeVar = 4;
        p.rotStartVar = 180;
        p.rotEnd = 720;
        p.rotEndVar = 360;
        p.sr = 0.9;
        p.sg = 0.5;
        p.sb = 0.5;
        p.svr = 0.3;
        p.svg = 0.5;
        p.svb = 0.5;
        p.er = 0.9;
        p.eg = 0.6;
        p.eb = 0.6;
        p.ea = 0.6;
        p.evr = 0.3;
        p.evg = 0.4;
        p.evb = 0.4;
    } else if (name == "stars") {
        p.maxParticles = 60;
        p.duration = 0.35;
        p.life = 1.2;
        p.lifeVar = 0.3;
        // The one look that changes emitterType. It fills the radius and rotation-per-second
        // fields and leaves speed and gy at their defaults.
        p.emitterType = 1;
        p.maxRadius = 260;
        p.maxRadiusVar = 60;
        p.minRadius = 0;
        p.rotPerSec = 120;
        p.rotPerSecVar = 60;
        p.angleVar = 180;
        p.startSize = 36;
        p.startSizeVar = 10;
        p.endSize = 10;
        p.rotStartVar = 180;
        p.rotEnd = 360;
        p.sr = 1;
        p.sg = 0.9;
        p.sb = 0.3;
        p.svg = 0.1;
        p.svb = 0.3;
        p.er = 1;
        p.eg = 0.6;
        p.eb = 0.2;
        p.ea = 0;
        // stars and burst replace the destination blend factor; blendSrc keeps its default in all
        // the looks.
        p.blendDst = 1;
    } else if (name == "rainleft" || name == "rainright") {
        p.maxParticles = 160;
        p.duration = 2.5;
        p.life = 4;
        p.lifeVar = 1;
        // The two rains differ in this value alone: 280 and 260 lie 10 to either side of 270, and
        // angleVar adds a spread of 25 to both.
        p.angle = name == "rainleft" ? 280 : 260;
        p.angleVar = 25;
        p.speed = 200;
        p.speedVar = 80;
        p.gy = -220;
        // Half-width of the strip the drops start in: the source position is written as 0, so they
        // spread from -384 to 384.
        p.posVarX = 384;
        p.posVarY = 10;
        p.startSize = 24;
        p.startSizeVar = 8;
        p.endSize = 20;
        p.rotStartVar = 180;
        p.rotEnd = 540;
        p.rotEndVar = 360;
        p.sr = 0.8;
        p.sg = 0.6;
        p.sb = 0.6;
        p.svr = 0.2;
        p.svg = 0.4;
        p.svb = 0.4;
        p.er = 1;
        p.eg = 1;
        p.eb = 1;
        p.ea = 0.4;
        p.evr = 0.3;
        p.evg = 0.3;
        p.evb = 0.3;
    } else if (name == "burst") {
        p.maxParticles = 150;
        p.duration = 0.5;
        p.life = 2;
        p.lifeVar = 0.5;
        p.angle = 90;
        p.angleVar = 180;
        p.speed = 520;
        p.speedVar = 160;
        p.gy = -300;
        p.startSize = 40;
        p.startSizeVar = 14;
        p.endSize = 12;
        p.rotStartVar = 180;
        p.rotEnd = 360;
        p.rotEndVar = 180;
        p.sr = 1;
        p.sg = 0.85;
        p.sb = 0.3;
        p.svr = 0.1;
        p.svg = 0.3;
        p.svb = 0.6;
        p.er = 1;
        p.eg = 0.4;
        p.eb = 0.7;
        p.ea = 0;
        p.blendDst = 1;
    } else if (name == "tubpetals") {
        p.maxParticles = 40;
        p.life = 4;
        p.lifeVar = 1;
        p.angle = 90;
        p.angleVar = 180;
        p.speed = 20;
        p.speedVar = 10;
        p.posVarX = 260;
        p.posVarY = 40;
        p.startSize = 30;
        p.startSizeVar = 8;
        p.endSize = 28;
        p.rotStartVar = 180;
        p.rotEnd = 180;
        p.rotEndVar = 180;
        // Start and end colours stay at the white default, as in petalpour and petalfall; just the
        // alpha changes, here from 1 to 0.2.
        p.sa = 1;
        p.ea = 0.2;
    } else if (name == "petalpour") {
        p.maxParticles = 80;
        p.life = 1.4;
        p.lifeVar = 0.3;
        p.angle = 270;
        p.angleVar = 25;
        p.speed = 160;
        p.speedVar = 50;
        p.gy = -400;
        p.posVarX = 10;
        p.posVarY = 5;
        p.startSize = 28;
        p.startSizeVar = 6;
        p.endSize = 24;
        p.rotStartVar = 180;
        p.rotEnd = 360;
        p.rotEndVar = 180;
        p.ea = 0.6;
    } else if (name == "pour") {
        p.maxParticles = 160;
        p.life = 1.0;
        p.lifeVar = 0.2;
        p.angle = 270;
        p.angleVar = 6;
        p.speed = 160;
        p.speedVar = 30;
        p.gy = -700;
        p.posVarX = 4;
        p.posVarY = 2;
        p.startSize = 20;
        p.startSizeVar = 4;
        p.endSize = 10;
        // Start and end get the same colour and no variance, so the stream keeps the tint from the
        // entry's col while its alpha goes from 1 to 0.7.
        p.sr = col.r;
        p.sg = col.g;
        p.sb = col.b;
        p.er = col.r;
        p.eg = col.g;
        p.eb = col.b;
        p.ea = 0.7;
    } else if (name == "shower") {
        p.maxParticles = 200;
        p.life = 0.8;
        p.lifeVar = 0.15;
        p.angle = 280;
        p.angleVar = 14;
        p.speed = 320;
        p.speedVar = 60;
        p.gy = -500;
        p.posVarX = 12;
        p.posVarY = 4;
        p.startSize = 16;
        p.startSizeVar = 4;
        p.endSize = 10;
        p.sr = 0.6;
        p.sg = 0.85;
        p.sb = 1;
        p.sa = 0.9;
        p.er = 0.8;
        p.eg = 0.95;
        p.eb = 1;
        p.ea = 0.3;
    } else if (name == "smoke") {
        p.maxParticles = 50;
        p.life = 2;
        p.lifeVar = 0.5;
        p.angle = 90;
        p.angleVar = 30;
        p.speed = 60;
        p.speedVar = 20;
        p.posVarX = 6;
        p.posVarY = 6;
        p.startSize = 40;
        p.startSizeVar = 10;
        // The size grows from 40 to 110 while alpha goes from 0.6 to 0. soap is the other look
        // that ends larger than it starts, 22 to 28; the rest shrink.
        p.endSize = 110;
        p.endSizeVar = 20;
        p.rotStartVar = 180;
        p.rotEnd = 90;
        p.sr = 1;
        p.sg = 0.75;
        p.sb = 0.95;
        p.sa = 0.6;
        p.svr = 0.1;
        p.svb = 0.05;
        p.er = 0.9;
        p.eg = 0.8;
        p.eb = 1;
        p.ea = 0;
    } else if (name == "soap") {
        p.maxParticles = 60;
        p.life = 1.2;
        p.lifeVar = 0.4;
        p.angle = 90;
        p.angleVar = 180;
        p.speed = 60;
        p.speedVar = 30;
        p.gy = 40;
        p.posVarX = 40;
        p.posVarY = 20;
        p.startSize = 22;
        p.startSizeVar = 10;
        p.endSize = 28;
        p.sr = 0.9;
        p.sg = 0.95;
        p.sb = 1;
        p.sa = 0.9;
        p.er = 1;
        p.eg = 1;
        p.eb = 1;
        p.ea = 0;
    } else if (name == "drips") {
        p.maxParticles = 40;
        p.life = 0.8;
        p.lifeVar = 0.2;
        p.angle = 270;
        p.angleVar = 10;
        p.speed = 50;
        p.speedVar = 20;
        p.gy = -500;
        p.posVarX = 70;
        p.posVarY = 10;
        p.startSize = 16;
        p.startSizeVar = 4;
        p.endSize = 12;
        p.sr = 0.55;
        p.sg = 0.8;
        p.sb = 1;
        p.sa = 0.95;
        p.er = 0.7;
        p.eg = 0.9;
        p.eb = 1;
        p.ea = 0.2;
    } else if (name == "petalfall") {
        p.maxParticles = 50;
        p.life = 6;
        p.lifeVar = 1;
        p.angle = 270;
        p.angleVar = 20;
        p.speed = 60;
        p.speedVar = 20;
        p.gy = -60;
        p.posVarX = 300;
        p.posVarY = 20;
        p.startSize = 30;
        p.startSizeVar = 8;
        p.endSize = 26;
        p.rotStartVar = 180;
        p.rotEnd = 360;
        p.rotEndVar = 180;
        p.ea = 0.5;
    } else if (name == "shards") {
        p.maxParticles = 40;
        p.duration = 0.2;
        p.life = 1.0;
        p.lifeVar = 0.2;
        p.angle = 90;
        p.angleVar = 80;
        p.speed = 320;
        p.speedVar = 80;
        p.gy = -900;
        p.startSize = 16;
        p.startSizeVar = 6;
        p.endSize = 10;
        p.rotStartVar = 180;
        p.rotEnd = 540;
        p.sr = 0.78;
        p.sg = 0.4;
        p.sb = 0.2;
        p.svr = 0.1;
        p.svg = 0.1;
        p.er = 0.6;
        p.eg = 0.3;
        p.eb = 0.15;
        p.ea = 0.4;
    } else {
        throw std::runtime_error("unknown particle look '" + name + "'");
    }
    return p;
}

// Each three bytes become four letters of six bits. The bytes 4D 61 6E give the indexes 19, 22, 5,
// 46 and so TWFu. Empty input gives an empty string.
std::string base64(const std::vector<unsigned char>& in) {
    static const char* tbl = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    size_t i = 0;
    // Written as i + 2 < size and not as i < size - 2, because size is unsigned and the
    // subtraction would wrap for inputs of fewer than two bytes.
    for (; i + 2 < in.size(); i += 3) {
        unsigned v = (in[i] << 16) | (in[i + 1] << 8) | in[i + 2];
        out += tbl[(v >> 18) & 63];
        out += tbl[(v >> 12) & 63];
        out += tbl[(v >> 6) & 63];
        out += tbl[v & 63];
    }
    // One byte is left over. Its 8 bits fill one letter and the top of a second, and two = signs
    // complete the group: 4D alone gives TQ==.
    if (i + 1 == in.size()) {
        unsigned v = in[i] << 16;
        out += tbl[(v >> 18) & 63];
        out += tbl[(v >> 12) & 63];
        out += "==";
    } else if (i + 2 == in.size()) {
        // Two bytes are left over. Their 16 bits need three letters and one = sign: 4D 61 gives
        // TWE=.
        unsigned v = (in[i] << 16) | (in[i + 1] << 8);
        out += tbl[(v >> 18) & 63];
        out += tbl[(v >> 12) & 63];
        out += tbl[(v >> 6) & 63];
        out += '=';
    }
    return out;
}

// Compresses the whole input in one deflate call. That works because the output buffer is sized
// for the worst case beforehand, so there is no loop to refill it.
std::vector<unsigned char> gzip(const std::vector<unsigned char>& in) {
    z_stream z{};
    // 15 is the largest window and the added 16 makes zlib write a gzip header and trailer instead
    // of its own.
    if (deflateInit2(&z, 9, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        throw std::runtime_error("deflateInit2");
    // deflateBound needs the initialised stream, so it comes after deflateInit2; its answer
    // depends on the settings chosen there.
    std::vector<unsigned char> out(deflateBound(&z, uLong(in.size())) + 32);
    // zlib's next_in may be declared without const, hence the cast; deflate does not write to the
    // input.
    z.next_in = const_cast<unsigned char*>(in.data());
    z.avail_in = uInt(in.size());
    z.next_out = out.data();
    z.avail_out = uInt(out.size());
    int rc = deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    // Frees the stream before rc is tested, so the throw below does not leak it.
    deflateEnd(&z);
    // With Z_FINISH, Z_STREAM_END is the one result that means all input was taken and the trailer
    // was written.
    if (rc != Z_STREAM_END) throw std::runtime_error("gzip failed");
    return out;
}

// Write callback for cairo, which may deliver the PNG in several pieces. Each piece is appended,
// so the vector that closure points to must start empty and outlive the write call.
cairo_status_t toVector(void* closure, const unsigned char* data, unsigned int len) {
    auto* v = static_cast<std::vector<unsigned char>*>(closure);
    v->insert(v->end(), data, data + len);
    return CAIRO_STATUS_SUCCESS;
}

}  // namespace

// A borrowed pointer to the expanded manifest. While it is null no texture can be found, and
// makeParticles throws for each entry.
extern const std::vector<Entry>* gEntries;

void makeParticles(const Entry& e, const std::string& packDir) {
    RGB col = hex(e.get("col", "ffffff"));
    // A missing look= arrives here as an empty name and makes look throw, so nothing has been
    // written by then.
    P p = look(e.get("look"), col);
    std::string tex = e.get("tex");
    if (tex.empty()) throw std::runtime_error("particle entry without tex=");
    const Entry* texEntry = nullptr;
    if (gEntries)
        for (auto& t : *gEntries)
            if (t.kind == "image" && t.name == tex) texEntry = &t;
    // tex must equal the expanded name of an image entry, not its pattern: a name written with %i
    // in the manifest has to be given here with its number.
    if (!texEntry) throw std::runtime_error("texture '" + tex + "' is not an image of the manifest");

    std::string texFile = tex, data;
    // The value must read as 1; any other number, or no embed at all, leaves data empty and the
    // list refers to the texture by its file name.
    if (e.getInt("embed") == 1) {
        // Draws the picture again from its manifest entry, so no PNG file has to exist yet and the
        // order in which entries are made does not matter here.
        auto [w, h] = parseSize(*texEntry);
        Canvas c(w, h);
        drawImage(*texEntry, c);
        std::vector<unsigned char> png;
        cairo_surface_flush(c.surface());
        cairo_surface_write_to_png_stream(c.surface(), toVector, &png);
        // The order matters to whoever decodes it: undo base64 first, then gzip, and a complete
        // PNG file is left.
        data = base64(gzip(png));
        // A name that is not shipped, so the picture comes from the embedded data.
        texFile = fs::path(e.name).stem().string() + "_embedded.png";
    }

    std::string x =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
        "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
        "<plist version=\"1.0\">\n<dict>\n";
    // Four decimals for each real, so 0.35 is written as 0.3500 and anything finer is rounded
    // away.
    auto real = [&](const char* k, double v) {
        char buf[64];
        std::snprintf(buf, sizeof buf, "%.4f", v);
        x += std::string("\t<key>") + k + "</key>\n\t<real>" + buf + "</real>\n";
    };
    auto integer = [&](const char* k, int v) {
        x += std::string("\t<key>") + k + "</key>\n\t<integer>" + std::to_string(v) + "</integer>\n";
    };
    auto str = [&](const char* k, const std::string& v) {
        x += std::string("\t<key>") + k + "</key>\n\t<string>" + v + "</string>\n";
    };
    // The keys go out in alphabetical order; a property list dictionary is looked up by key, so
    // the order carries no meaning.
    real("angle", p.angle);
    real("angleVariance", p.angleVar);
    integer("blendFuncDestination", p.blendDst);
    integer("blendFuncSource", p.blendSrc);
    real("duration", p.duration);
    integer("emitterType", p.emitterType);
    real("finishColorAlpha", p.ea);
    real("finishColorBlue", p.eb);
    real("finishColorGreen", p.eg);
    real("finishColorRed", p.er);
    real("finishColorVarianceAlpha", p.eva);
    real("finishColorVarianceBlue", p.evb);
    real("finishColorVarianceGreen", p.evg);
    real("finishColorVarianceRed", p.evr);
    real("finishParticleSize", p.endSize);
    real("finishParticleSizeVariance", p.endSizeVar);
    real("gravityx", p.gx);
    real("gravityy", p.gy);
    integer("maxParticles", p.maxParticles);
    real("maxRadius", p.maxRadius);
    real("maxRadiusVariance", p.maxRadiusVar);
    real("minRadius", p.minRadius);
    real("minRadiusVariance", p.minRadiusVar);
    real("particleLifespan", p.life);
    real("particleLifespanVariance", p.lifeVar);
    real("radialAccelVariance", p.radialVar);
    real("radialAcceleration", p.radial);
    real("rotatePerSecond", p.rotPerSec);
    real("rotatePerSecondVariance", p.rotPerSecVar);
    real("rotationEnd", p.rotEnd);
    real("rotationEndVariance", p.rotEndVar);
    real("rotationStart", p.rotStart);
    real("rotationStartVariance", p.rotStartVar);
    real("sourcePositionVariancex", p.posVarX);
    real("sourcePositionVariancey", p.posVarY);
    // The source point is fixed at 0,0; the two variance values above spread the particles around
    // it.
    real("sourcePositionx", 0);
    real("sourcePositiony", 0);
    real("speed", p.speed);
    real("speedVariance", p.speedVar);
    real("startColorAlpha", p.sa);
    real("startColorBlue", p.sb);
    real("startColorGreen", p.sg);
    real("startColorRed", p.sr);
    real("startColorVarianceAlpha", p.sva);
    real("startColorVarianceBlue", p.svb);
    real("startColorVarianceGreen", p.svg);
    real("startColorVarianceRed", p.svr);
    real("startParticleSize", p.startSize);
    real("startParticleSizeVariance", p.startSizeVar);
    real("tangentialAccelVariance", p.tangentialVar);
    real("tangentialAcceleration", p.tangential);
    str("textureFileName", texFile);
    // The key is left out altogether when nothing was embedded, rather than written with an empty
    // value.
    if (!data.empty()) str("textureImageData", data);
    x += "</dict>\n</plist>\n";
    // The entry's name is used whole as the file name, so the manifest has to include the
    // extension.
    writeFile((fs::path(packDir) / e.name).string(), x);
}

}  // namespace assetgen
