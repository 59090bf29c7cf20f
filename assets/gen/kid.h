// The festival hero in its three looks, drawn flat with cairo (y grows downwards).
#pragma once

#include "canvas.h"

namespace assetgen {

struct Look {
    RGB skin, hair, top, bottom, accent;
    bool girl = false;
    bool turban = false;
    bool feather = false;
};
Look lookOf(int c);

enum class Pose { Stand, Seat, Hang, Jump, Flute };
enum class Layer { Full, Lids, Tint, Dirt, Hand, Leg };

struct Kid {
    int c = 1;
    double cx = 0, headY = 0, headR = 50;  // head centre and radius
    double feetY = 0;                      // bottom of the feet
    Pose pose = Pose::Stand;
    Layer layer = Layer::Full;
    RGB tint{1, 1, 1};
    double coat = 0.5;  // how thick the tint's even coat is; its drips and streaks come on top
    bool happy = true;
};

void drawKid(cairo_t* cr, const Kid& k);
// Head only (hair, face, crown), used by close-ups and icons.
void drawHead(cairo_t* cr, const Look& L, double cx, double cy, double r, bool lids, bool happy);
void drawLids(cairo_t* cr, const Look& L, double cx, double cy, double r);

}  // namespace assetgen
