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

// Rows wider than this find their span by division rather than by testing
// pixel after pixel from the box's left.
constexpr int kScanLimit = 12;

// floor(n / d) for d > 0.
int64_t floorDiv(int64_t n, int64_t d) {
    const int64_t q = n / d;
    return (n % d != 0 && n < 0) ? q - 1 : q;
}

// The engine's RGBA texel as 0xAARRGGBB.
inline uint32_t argbOf(const uint8_t* p) {
    uint32_t v;
    std::memcpy(&v, p, 4);  // R, G, B, A from the lowest byte up
    return (v & 0xff00ff00u) | ((v & 0xffu) << 16) | ((v >> 16) & 0xffu);
}

// floor(n / area) given n >= 0 and 1 / area: the product is within one of
// the quotient, and the remainder puts it right.
inline int64_t quotient(int64_t n, int64_t area, double inverse) {
    int64_t q = static_cast<int64_t>(static_cast<double>(n) * inverse);
    const int64_t r = n - q * area;
    q += (r >= area) - (r < 0);
    return q;
}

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

bool SoftTriangle::setUp(const Vertex& a, const Vertex& b, const Vertex& c, int pictureWidth, int pictureHeight,
                         SDL_Point origin) {
    area_ = 0;
    if (!(a.color == b.color && b.color == c.color)) return false;  // SDL mixes the colours across it
    const Vertex* v[3] = {&a, &b, &c};
    // Corners in half pixels, so pixel centres fall on whole numbers.
    int64_t x[3], y[3];
    for (int i = 0; i < 3; ++i) {
        if (!(std::fabs(v[i]->x) <= kMaxCoordinate && std::fabs(v[i]->y) <= kMaxCoordinate)) return false;
        x[i] = 2 * (int64_t{origin.x} + static_cast<int>(v[i]->x));
        y[i] = 2 * (int64_t{origin.y} + static_cast<int>(v[i]->y));
    }
    int64_t largest = 255;  // SDL's sums for the colour
    if (pictureWidth > 0 || pictureHeight > 0) {
        if (pictureWidth <= 0 || pictureHeight <= 0) return false;
        const float w = static_cast<float>(pictureWidth), h = static_cast<float>(pictureHeight);
        for (int i = 0; i < 3; ++i) {
            if (!(v[i]->u >= -1.0f && v[i]->u <= 2.0f && v[i]->v >= -1.0f && v[i]->v <= 2.0f)) return false;
            s_[i] = static_cast<int>(v[i]->u * w);  // in float, as SDL does
            t_[i] = static_cast<int>(v[i]->v * h);
        }
        const int sMax = std::max({s_[0], s_[1], s_[2]}), sMin = std::min({s_[0], s_[1], s_[2]});
        const int tMax = std::max({t_[0], t_[1], t_[2]}), tMin = std::min({t_[0], t_[1], t_[2]});
        for (int i = 0; i < 3; ++i) {
            if (sMax > sMin && s_[i] == sMax) --s_[i];
            if (tMax > tMin && t_[i] == tMax) --t_[i];
        }
        // Texels off the picture: SDL reads beyond it (or its next row).
        for (int i = 0; i < 3; ++i)
            if (s_[i] < 0 || s_[i] >= pictureWidth || t_[i] < 0 || t_[i] >= pictureHeight) return false;
        largest = std::max<int64_t>({largest, s_[0], s_[1], s_[2], t_[0], t_[1], t_[2]});
    } else {
        s_[0] = s_[1] = s_[2] = t_[0] = t_[1] = t_[2] = 0;
    }
    int64_t area = (x[1] - x[0]) * (y[2] - y[0]) - (y[1] - y[0]) * (x[2] - x[0]);
    const int64_t sign = area < 0 ? -1 : 1;
    area *= sign;
    if (area > kMaxSum / largest) return false;
    color_ = a.color;
    x0_ = static_cast<int>(std::min({x[0], x[1], x[2]}) / 2);
    x1_ = static_cast<int>(std::max({x[0], x[1], x[2]}) / 2);
    y0_ = static_cast<int>(std::min({y[0], y[1], y[2]}) / 2);
    y1_ = static_cast<int>(std::max({y[0], y[1], y[2]}) / 2);
    if (area == 0 || x0_ == x1_ || y0_ == y1_) return true;  // nothing to draw, as with SDL
    const int64_t px = 2 * int64_t{x0_} + 1, py = 2 * int64_t{y0_} + 1;
    for (int i = 0; i < 3; ++i) {
        // The edge opposite corner i, turned so the inside is positive.
        const int j = (i + 1) % 3, k = (i + 2) % 3;
        const int64_t dx = sign * (x[k] - x[j]), dy = sign * (y[k] - y[j]);
        threshold_[i] = (dy < 0 || (dy == 0 && dx > 0)) ? 0 : 1;
        edge_[i] = dx * (py - y[j]) - dy * (px - x[j]) - threshold_[i];
        stepX_[i] = -2 * dy;
        stepY_[i] = 2 * dx;
    }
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
    // and their change a pixel right.
    int64_t baseS = 0, baseT = 0, stepS = 0, stepT = 0;
    for (int i = 0; i < 3; ++i) {
        baseS += threshold_[i] * s_[i];
        baseT += threshold_[i] * t_[i];
        stepS += stepX_[i] * s_[i];
        stepT += stepX_[i] * t_[i];
    }
    int64_t row[3];
    for (int i = 0; i < 3; ++i)
        row[i] = edge_[i] + int64_t{cx0 - x0_} * stepX_[i] + int64_t{cy0 - y0_} * stepY_[i];
    const bool scan = cx1 - cx0 <= kScanLimit;
    constexpr int kChunk = 64;
    uint32_t texels[kChunk];
    auto* base = reinterpret_cast<uint8_t*>(target.pixels);
    for (int y = cy0; y < cy1; ++y, row[0] += stepY_[0], row[1] += stepY_[1], row[2] += stepY_[2]) {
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
            for (int i = 0; i < 3 && first < last; ++i) {
                const int64_t e = row[i], step = stepX_[i];
                if (step > 0) {
                    if (e < 0) first = std::max(first, floorDiv(-e + step - 1, step));
                } else if (step < 0) {
                    if (e < 0) last = 0;
                    else last = std::min(last, floorDiv(e, -step) + 1);
                } else if (e < 0) {
                    last = 0;
                }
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
        int64_t sumS = baseS, sumT = baseT;
        for (int i = 0; i < 3; ++i) {
            const int64_t e = row[i] + first * stepX_[i];
            sumS += e * s_[i];
            sumT += e * t_[i];
        }
        const uint8_t* rgba = picture->rgba;
        const size_t stride = static_cast<size_t>(picture->width);
        while (n > 0) {
            const int m = std::min(n, kChunk);
            uint32_t* out = mode == SoftMode::Lay ? to : texels;
            for (int k = 0; k < m; ++k, sumS += stepS, sumT += stepT) {
                const auto ts = static_cast<size_t>(quotient(sumS, area_, inverse));
                const auto tt = static_cast<size_t>(quotient(sumT, area_, inverse));
                out[k] = argbOf(rgba + (tt * stride + ts) * 4);
            }
            if (mode != SoftMode::Lay) blendArgbRow(texels, to, m, color_, additive);
            to += m;
            n -= m;
        }
    }
}

} // namespace mz
