// Points, sizes, rectangles, affine transforms and colours of the 2D engine.
#pragma once

#include <cmath>
#include <cstdint>

namespace eng {

// Equality compares both floats exactly, with no tolerance, so two points that reach the same
// place by different arithmetic can differ by rounding and compare unequal.
struct Vec2 {
    float x = 0.f;
    float y = 0.f;
    constexpr Vec2() = default;
    constexpr Vec2(float x_, float y_) : x(x_), y(y_) {}
    constexpr Vec2 operator+(Vec2 o) const { return {x + o.x, y + o.y}; }
    constexpr Vec2 operator-(Vec2 o) const { return {x - o.x, y - o.y}; }
    constexpr Vec2 operator*(float s) const { return {x * s, y * s}; }
    // Needs a non-zero s for a finite result, since the divisor goes in unchecked.
    constexpr Vec2 operator/(float s) const { return {x / s, y / s}; }
    constexpr Vec2 operator-() const { return {-x, -y}; }
    Vec2& operator+=(Vec2 o) {
        x += o.x;
        y += o.y;
        return *this;
    }
    Vec2& operator-=(Vec2 o) {
        x -= o.x;
        y -= o.y;
        return *this;
    }
    constexpr bool operator==(const Vec2&) const = default;
    float length() const { return std::sqrt(x * x + y * y); }
    float distance(Vec2 o) const { return (*this - o).length(); }
};

struct Size {
    float width = 0.f;
    float height = 0.f;
    constexpr Size() = default;
    constexpr Size(float w, float h) : width(w), height(h) {}
    constexpr bool operator==(const Size&) const = default;
};

// Stored as a corner and a size; the max edges are derived on each call, so moving origin moves
// the whole rectangle. Sizes are expected to be 0 or more: with a negative width maxX() falls
// below minX() and containsPoint() accepts no point.
struct Rect {
    Vec2 origin;
    Size size;
    constexpr Rect() = default;
    constexpr Rect(float x, float y, float w, float h) : origin(x, y), size(w, h) {}
    constexpr Rect(Vec2 o, Size s) : origin(o), size(s) {}
    constexpr float minX() const { return origin.x; }
    constexpr float minY() const { return origin.y; }
    constexpr float maxX() const { return origin.x + size.width; }
    constexpr float maxY() const { return origin.y + size.height; }
    constexpr float midX() const { return origin.x + size.width * 0.5f; }
    constexpr float midY() const { return origin.y + size.height * 0.5f; }
    // A point on the edge counts as inside.
    constexpr bool containsPoint(Vec2 p) const {
        return p.x >= minX() && p.x <= maxX() && p.y >= minY() && p.y <= maxY();
    }
    constexpr bool intersectsRect(const Rect& r) const {
        // Looks for a gap on either axis and negates the result. The strict comparisons make
        // touching edges count as an overlap: x ranges 0..10 and 10..20 intersect.
        return !(maxX() < r.minX() || r.maxX() < minX() || maxY() < r.minY() || r.maxY() < minY());
    }
    constexpr bool operator==(const Rect&) const = default;
};

// Column-vector affine transform: x' = a*x + c*y + tx, y' = b*x + d*y + ty.
struct Affine {
    // The defaults form the identity, which is why identity() can return {}. The braced
    // initialisers below depend on this member order.
    float a = 1.f, b = 0.f, c = 0.f, d = 1.f, tx = 0.f, ty = 0.f;

    static constexpr Affine identity() { return {}; }
    static constexpr Affine translation(float x, float y) { return {1.f, 0.f, 0.f, 1.f, x, y}; }
    static constexpr Affine scaling(float sx, float sy) { return {sx, 0.f, 0.f, sy, 0.f, 0.f}; }
    // Positive degrees turn clockwise on screen (y up), as nodes rotate.
    static Affine rotationClockwise(float degrees) {
        const float r = degrees * 0.017453292519943295f;
        const float cs = std::cos(r), sn = std::sin(r);
        // At 90 degrees cs is about 0 and sn is 1, so (1, 0) maps to (0, -1): right turns to down.
        return {cs, -sn, sn, cs, 0.f, 0.f};
    }
    // this * o: apply o first, then this.
    constexpr Affine operator*(const Affine& o) const {
        // Order matters: translation(10, 0) * scaling(2, 2) takes (1, 0) to (12, 0), while the
        // swapped product gives (22, 0).
        return {a * o.a + c * o.b, b * o.a + d * o.b,        a * o.c + c * o.d,
                b * o.c + d * o.d, a * o.tx + c * o.ty + tx, b * o.tx + d * o.ty + ty};
    }
    constexpr Vec2 apply(Vec2 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    Affine inverse() const {
        const float det = a * d - b * c;
        // A transform that flattens the plane, such as a scale of 0, has no inverse. The all-zero
        // result avoids dividing by zero and sends every point to (0, 0).
        if (det == 0.f || !std::isfinite(det)) return {0.f, 0.f, 0.f, 0.f, 0.f, 0.f};
        const float id = 1.f / det;
        // The last two terms are the negated translation run through the inverted 2x2 part. For
        // scale 2 and tx 10, det is 4, a becomes 0.5 and tx becomes -5, so 12 maps back to 1.
        return {d * id, -b * id, -c * id, a * id, (c * ty - d * tx) * id, (b * tx - a * ty) * id};
    }
    // Axis-aligned bounds of r after this transform.
    Rect applyToRect(const Rect& r) const;
};

struct Color3B {
    uint8_t r = 255, g = 255, b = 255;
    constexpr bool operator==(const Color3B&) const = default;
    static constexpr Color3B white() { return {255, 255, 255}; }
    static constexpr Color3B black() { return {0, 0, 0}; }
};

struct Color4B {
    uint8_t r = 255, g = 255, b = 255, a = 255;
    constexpr bool operator==(const Color4B&) const = default;
};

// Full intensity is 1 here, against 255 in Color4B; values are neither clamped nor converted
// between the two.
struct Color4F {
    float r = 1.f, g = 1.f, b = 1.f, a = 1.f;
    constexpr bool operator==(const Color4F&) const = default;
};

}  // namespace eng
