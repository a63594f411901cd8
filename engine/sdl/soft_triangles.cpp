#include "engine/sdl/soft_triangles.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/sdl/pixel_rows.h"

namespace mz {

namespace {
// SDL works the texel sums out in 32 bits: beyond this its texels go wrong
// (and it reads outside the picture), so such triangles stay its own.
constexpr int64_t kMaxSum = (int64_t{1} << 31) - 1;

// Boxes wider than this follow their edges row by row rather than test
// pixel after pixel from the box's left.
constexpr int kScanLimit = 4;

// The engine's RGBA texel as 0xAARRGGBB.
inline uint32_t argbOf(const uint8_t* p) {
    uint32_t v;
    std::memcpy(&v, p, 4);  // R, G, B, A from the lowest byte up
    return (v & 0xff00ff00u) | ((v & 0xffu) << 16) | ((v >> 16) & 0xffu);
}

// floor(n / area) and the remainder, given 1 / area: for |n| < 2^52 the
// product is within one of the quotient, and the remainder puts it right.
struct Quotient {
    int64_t q, r;  // n = q * area + r, 0 <= r < area
};
inline Quotient quotient(int64_t n, int64_t area, double inverse) {
    int64_t q = static_cast<int64_t>(static_cast<double>(n) * inverse);
    int64_t r = n - q * area;
    if (r < 0) --q, r += area;
    else if (r >= area) ++q, r -= area;
    return {q, r};
}

// floor((start + k * step) / d) for k = 0, 1, 2, ..., without dividing
// after the first: the whole part and the remainder of a step are added.
struct Stepper {
    int64_t q = 0, r = 0, dq = 0, dr = 0, d = 1;
    void start(int64_t n, int64_t step, int64_t divisor) {
        const double inverse = 1.0 / static_cast<double>(divisor);
        const Quotient at = quotient(n, divisor, inverse), by = quotient(step, divisor, inverse);
        q = at.q, r = at.r, dq = by.q, dr = by.r, d = divisor;
    }
    void next() {
        r += dr;
        const int64_t carry = r >= d;
        r -= d & -carry;
        q += dq + carry;
    }
};

// One pixel of SDL's blended fill of a one-colour triangle: its own sums,
// not the copy's (shifts by 8 where the copy divides by 255), and an
// opaque colour mixed is stored as it is.
inline void fillPixel(uint32_t* to, Color4B c, bool additive) {
    if (!additive && c.a == 255) {
        *to = 0xff000000u | (uint32_t{c.r} << 16) | (uint32_t{c.g} << 8) | c.b;
        return;
    }
    const uint32_t d = *to;
    uint32_t dr = (d >> 16) & 0xff, dg = (d >> 8) & 0xff, db = d & 0xff, da = d >> 24;
    if (additive) {
        dr = std::min(dr + c.r * c.a / 255u, 255u);
        dg = std::min(dg + c.g * c.a / 255u, 255u);
        db = std::min(db + c.b * c.a / 255u, 255u);
    } else {
        const uint32_t k = 255u - c.a;
        dr = ((c.r * c.a) >> 8) + ((dr * k) >> 8);
        dg = ((c.g * c.a) >> 8) + ((dg * k) >> 8);
        db = ((c.b * c.a) >> 8) + ((db * k) >> 8);
        da = ((255u * c.a) >> 8) + ((da * k) >> 8);
    }
    *to = (da << 24) | (dr << 16) | (dg << 8) | db;
}
} // namespace

namespace {
template <class T>
T max3(T a, T b, T c) {
    return std::max(a, std::max(b, c));
}
template <class T>
T min3(T a, T b, T c) {
    return std::min(a, std::min(b, c));
}
inline bool uvInRange(float t) { return t >= -1.0f && t <= 2.0f; }  // false for NaN
} // namespace

bool SoftTriangle::setUp(const Vertex& a, const Vertex& b, const Vertex& c, int pictureWidth, int pictureHeight,
                         SDL_Point origin) {
    area_ = 0;
    if (!(a.color == b.color && b.color == c.color)) return false;  // SDL mixes the colours across it
    const float far = kMaxCoordinate;
    if (!(std::fabs(a.x) <= far && std::fabs(a.y) <= far && std::fabs(b.x) <= far && std::fabs(b.y) <= far &&
          std::fabs(c.x) <= far && std::fabs(c.y) <= far))
        return false;
    // Corners in half pixels, so pixel centres fall on whole numbers.
    const int64_t ox = origin.x, oy = origin.y;
    const int64_t x[3] = {2 * (ox + static_cast<int>(a.x)), 2 * (ox + static_cast<int>(b.x)),
                          2 * (ox + static_cast<int>(c.x))};
    const int64_t y[3] = {2 * (oy + static_cast<int>(a.y)), 2 * (oy + static_cast<int>(b.y)),
                          2 * (oy + static_cast<int>(c.y))};
    int64_t largest = 255;  // SDL's sums for the colour
    if (pictureWidth > 0 || pictureHeight > 0) {
        if (pictureWidth <= 0 || pictureHeight <= 0) return false;
        if (!(uvInRange(a.u) && uvInRange(a.v) && uvInRange(b.u) && uvInRange(b.v) && uvInRange(c.u) &&
              uvInRange(c.v)))
            return false;
        const float w = static_cast<float>(pictureWidth), h = static_cast<float>(pictureHeight);
        // In float, as SDL works them out.
        int s0 = static_cast<int>(a.u * w), s1 = static_cast<int>(b.u * w), s2 = static_cast<int>(c.u * w);
        int t0 = static_cast<int>(a.v * h), t1 = static_cast<int>(b.v * h), t2 = static_cast<int>(c.v * h);
        int sMax = max3(s0, s1, s2), tMax = max3(t0, t1, t2);
        const int sMin = min3(s0, s1, s2), tMin = min3(t0, t1, t2);
        if (sMax > sMin) s0 -= s0 == sMax, s1 -= s1 == sMax, s2 -= s2 == sMax, --sMax;
        if (tMax > tMin) t0 -= t0 == tMax, t1 -= t1 == tMax, t2 -= t2 == tMax, --tMax;
        // Texels off the picture: SDL reads beyond it (or its next row).
        if (sMin < 0 || tMin < 0 || sMax >= pictureWidth || tMax >= pictureHeight) return false;
        s_[0] = s0, s_[1] = s1, s_[2] = s2;
        t_[0] = t0, t_[1] = t1, t_[2] = t2;
        largest = max3<int64_t>(largest, sMax, tMax);
    } else {
        s_[0] = s_[1] = s_[2] = t_[0] = t_[1] = t_[2] = 0;
    }
    int64_t area = (x[1] - x[0]) * (y[2] - y[0]) - (y[1] - y[0]) * (x[2] - x[0]);
    const int64_t sign = area < 0 ? -1 : 1;
    area *= sign;
    if (area * largest > kMaxSum) return false;
    color_ = a.color;
    x0_ = static_cast<int>(min3(x[0], x[1], x[2]) / 2);
    x1_ = static_cast<int>(max3(x[0], x[1], x[2]) / 2);
    y0_ = static_cast<int>(min3(y[0], y[1], y[2]) / 2);
    y1_ = static_cast<int>(max3(y[0], y[1], y[2]) / 2);
    if (area == 0 || x0_ == x1_ || y0_ == y1_) return true;  // nothing to draw, as with SDL
    const int64_t px = 2 * int64_t{x0_} + 1, py = 2 * int64_t{y0_} + 1;
    auto edge = [&](int i, int j, int k) {
        // The edge opposite corner i, turned so the inside is positive.
        const int64_t dx = sign * (x[k] - x[j]), dy = sign * (y[k] - y[j]);
        threshold_[i] = (dy < 0 || (dy == 0 && dx > 0)) ? 0 : 1;
        edge_[i] = dx * (py - y[j]) - dy * (px - x[j]) - threshold_[i];
        stepX_[i] = -2 * dy;
        stepY_[i] = 2 * dx;
    };
    edge(0, 1, 2);
    edge(1, 2, 0);
    edge(2, 0, 1);
    area_ = area;
    return true;
}

void SoftTriangle::draw(const SoftTarget& target, const SDL_Rect& clip, const SoftPicture* picture,
                        SoftMode mode) const {
    if (area_ == 0) return;
    const int cx0 = std::max({x0_, clip.x, 0}), cx1 = std::min({x1_, clip.x + clip.w, target.width});
    const int cy0 = std::max({y0_, clip.y, 0}), cy1 = std::min({y1_, clip.y + clip.h, target.height});
    if (cx0 >= cx1 || cy0 >= cy1) return;
    const bool textured = picture && picture->rgba;
    if (!textured && (mode == SoftMode::Lay || color_.a == 0)) return;
    const bool additive = mode == SoftMode::Additive;
    const double inverse = 1.0 / static_cast<double>(area_);
    // The texel sums: sum over corners of (edge + threshold) * texel corner,
    // divided by the area. A pixel right they change by a whole number of
    // texels and a remainder, so along a row they are stepped, not divided.
    int64_t baseS = 0, baseT = 0, stepS = 0, stepT = 0;
    for (int i = 0; i < 3; ++i) {
        baseS += threshold_[i] * s_[i];
        baseT += threshold_[i] * t_[i];
        stepS += stepX_[i] * s_[i];
        stepT += stepX_[i] * t_[i];
    }
    const Quotient byS = quotient(stepS, area_, inverse), byT = quotient(stepT, area_, inverse);
    const int64_t stride = textured ? picture->width : 0;
    const int64_t texelStep = byT.q * stride + byS.q;  // in the texel index a pixel right, before carries
    int64_t row[3];
    for (int i = 0; i < 3; ++i)
        row[i] = edge_[i] + int64_t{cx0 - x0_} * stepX_[i] + int64_t{cy0 - y0_} * stepY_[i];
    const bool scan = cx1 - cx0 <= kScanLimit;
    // Else each edge bounds the row's span from one side: a pixel is inside
    // it when edge + k * stepX >= 0, k pixels from cx0, so the bound is a
    // quotient that changes by a fixed amount a row.
    Stepper bound[3];
    enum Side : uint8_t { Left, Right, Flat } side[3] = {Flat, Flat, Flat};
    if (!scan)
        for (int i = 0; i < 3; ++i) {
            if (stepX_[i] > 0) {  // k >= ceil(-edge / stepX)
                side[i] = Left;
                bound[i].start(-row[i] + stepX_[i] - 1, -stepY_[i], stepX_[i]);
            } else if (stepX_[i] < 0) {  // k <= floor(edge / -stepX)
                side[i] = Right;
                bound[i].start(row[i], stepY_[i], -stepX_[i]);
            }
        }
    constexpr int kChunk = 64;
    uint32_t texels[kChunk];
    auto* base = reinterpret_cast<uint8_t*>(target.pixels);
    // The texel sums at cx0 on the row, and their change a row down.
    int64_t rowS = baseS, rowT = baseT, downS = 0, downT = 0;
    for (int i = 0; i < 3; ++i) {
        rowS += row[i] * s_[i];
        rowT += row[i] * t_[i];
        downS += stepY_[i] * s_[i];
        downT += stepY_[i] * t_[i];
    }
    for (int y = cy0; y < cy1;
         ++y, row[0] += stepY_[0], row[1] += stepY_[1], row[2] += stepY_[2], rowS += downS, rowT += downT) {
        // The covered span [xs, xe) of this row; the triangle is convex.
        int64_t first = 0, last = cx1 - cx0;  // pixels from cx0
        if (scan) {
            int64_t e0 = row[0], e1 = row[1], e2 = row[2];
            while (first < last && (e0 | e1 | e2) < 0) {
                ++first;
                e0 += stepX_[0], e1 += stepX_[1], e2 += stepX_[2];
            }
            int64_t end = first;
            while (end < last && (e0 | e1 | e2) >= 0) {
                ++end;
                e0 += stepX_[0], e1 += stepX_[1], e2 += stepX_[2];
            }
            last = end;
        } else {
            for (int i = 0; i < 3; ++i) {
                if (side[i] == Left) first = std::max(first, bound[i].q);
                else if (side[i] == Right) last = std::min(last, bound[i].q + 1);
                else if (row[i] < 0) last = 0;
                bound[i].next();
            }
        }
        if (first >= last) continue;
        uint32_t* to = reinterpret_cast<uint32_t*>(base + static_cast<size_t>(y) * static_cast<size_t>(target.pitch)) +
                       cx0 + first;
        int n = static_cast<int>(last - first);
        if (!textured) {
            for (int k = 0; k < n; ++k) fillPixel(to + k, color_, additive);
            continue;
        }
        const int64_t sumS = rowS + first * stepS, sumT = rowT + first * stepT;  // at the span's first pixel
        const auto* rgba = reinterpret_cast<const uint8_t*>(picture->rgba);
        const Quotient atS = quotient(sumS, area_, inverse), atT = quotient(sumT, area_, inverse);
        // The remainders are kept less the area, so a carry shows as a
        // sign turning positive; the carries are taken without branching
        // (they come as irregularly as the texel steps fall).
        int64_t restS = atS.r - area_, restT = atT.r - area_;
        int64_t at = atT.q * stride + atS.q;  // the texel's index in the picture
        while (n > 0) {
            const int m = std::min(n, kChunk);
            uint32_t* out = mode == SoftMode::Lay ? to : texels;
            for (int k = 0; k < m; ++k) {
                out[k] = argbOf(rgba + at * 4);
                restS += byS.r;
                restT += byT.r;
                const bool carryS = restS >= 0, carryT = restT >= 0;
                restS -= carryS ? area_ : 0;
                restT -= carryT ? area_ : 0;
                at += texelStep + carryS + (carryT ? stride : 0);
            }
            if (mode != SoftMode::Lay) blendArgbRow(texels, to, m, color_, additive);
            to += m;
            n -= m;
        }
    }
}

} // namespace mz
