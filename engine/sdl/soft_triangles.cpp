#include "engine/sdl/soft_triangles.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/sdl/pixel_rows.h"

#if defined(__GNUC__) && defined(__x86_64__)
#include <immintrin.h>
#define MZ_HAVE_WIDE_STEPS 1
#endif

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
    // Reversed to R, G, B, A from the top, then A turned round to the top.
    const uint32_t r = __builtin_bswap32(v);
    return (r >> 8) | (r << 24);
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

namespace {
// The texels along a row of a triangle, pixel after pixel: each a whole
// step on from the last, and one texel more (or less) along an axis
// whenever that axis's remainder passes the area. Remainders are kept less
// the area, in [-area, 0), as a carry then shows as a sign turning. How
// the steps go is the same on every row of a triangle (its plan); a row
// only starts the walk at its first texel.
class TexelWalk {
public:
    TexelWalk(const Quotient& byS, const Quotient& byT, int64_t stride, int64_t area) : area_(area) {
        s_.unit = 1, t_.unit = stride;
        // In runs when along both axes the odd steps are rare (a picture
        // drawn near its own size and upright, as a grid's cells are):
        // between two of them the texels are evenly spaced, mostly side by
        // side, and copied as a row. A step's remainder over half the area
        // is taken as one step more, less a texel now and then.
        constexpr int64_t kShortest = 8;  // pixels a run is at least on average
        auto turn = [&](Axis& a, const Quotient& by) {
            const bool more = 2 * by.r > area;
            a.dr = more ? by.r - area : by.r;
            a.inverse = a.dr != 0 ? 1.0 / static_cast<double>(std::abs(a.dr)) : 0;
            return by.q + (more ? 1 : 0);
        };
        const int64_t stepS = turn(s_, byS), stepT = turn(t_, byT);
        runs_ = std::abs(s_.dr) * kShortest <= area && std::abs(t_.dr) * kShortest <= area;
        if (runs_) {
            step_ = stepT * stride + stepS;
        } else {
            s_.dr = byS.r, t_.dr = byT.r;
            step_ = byT.q * stride + byS.q;
        }
    }
    // A row starts at the pixel whose texel sums divided by the area are
    // atS and atT.
    void startRow(const Quotient& atS, const Quotient& atT) {
        at_ = atT.q * t_.unit + atS.q;
        s_.rest = atS.r - area_;
        t_.rest = atT.r - area_;
    }
    // Where a row's texels go: laid into its pixels as they are, or
    // mixed or added in with a colour.
    struct Sink {
        uint32_t* to;
        SoftMode mode;
        Color4B color;
        RgbaRow spanRow;  // rgbaRowFor(mode == Lay, color)
        // n texels side by side in the picture.
        void span(const uint8_t* rgba, int n) {
            spanRow(rgba, to, n, color, mode == SoftMode::Additive);
            to += n;
        }
        // n texels gathered, as 0xAARRGGBB (laid: gathered in place).
        void gathered(const uint32_t* argb, int n) {
            if (mode != SoftMode::Lay) blendArgbRow(argb, to, n, color, mode == SoftMode::Additive);
            to += n;
        }
        uint32_t* gatherInto(uint32_t* buffer) const { return mode == SoftMode::Lay ? to : buffer; }
    };
    // The row's next m pixels.
    void next(const uint8_t* rgba, Sink& sink, int m) {
        if (runs_) runs(rgba, sink, m);
        else
            while (m > 0) {
                const int n = std::min(m, kChunk);
                uint32_t* out = sink.gatherInto(buffer_);
                steps(rgba, out, n);
                sink.gathered(out, n);
                m -= n;
            }
    }
    // The texel the row's next pixel takes.
    int64_t at() const { return at_; }

private:
    struct Axis {
        int64_t rest = 0, dr = 0, unit = 1;  // remainder less the area, its change a pixel, a texel along the axis
        double inverse = 0;                  // 1 / |dr|
    };

    void steps(const uint8_t* rgba, uint32_t* out, int m) {
#ifdef MZ_HAVE_WIDE_STEPS
        if (kWide && m >= 8) {  // shorter rows cost more set up than they save
            stepsWide(rgba, out, m);
            return;
        }
#endif
        stepsOneByOne(rgba, out, m);
    }
#ifdef MZ_HAVE_WIDE_STEPS
    // Sixteen pixels at a time where the machine has AVX-512: the carries
    // up to pixel k are (remainder + area + k * dr) / area, in doubles
    // (exact here: every sum is a whole number far below 2^53), put right
    // by one where the product rounded across a whole number; the texels
    // gathered under a mask.
    static inline const bool kWide = sixteenPixelRows();
#if !defined(__clang__)
    // GCC 12's AVX-512 intrinsics start from "undefined" vectors, which its
    // own flow analysis then takes for values used uninitialised.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
    __attribute__((target("avx512f,avx512bw"))) static inline __m512d carriesAt(__m512d ks, __m512d rest, __m512d dr,
                                                                                __m512d area, __m512d inverse) {
        const __m512d one = _mm512_set1_pd(1), zero = _mm512_setzero_pd();
        const __m512d x = _mm512_fmadd_pd(ks, dr, rest);
        __m512d q = _mm512_mask_roundscale_pd(zero, 0xff, _mm512_mul_pd(x, inverse), _MM_FROUND_TO_NEG_INF | _MM_FROUND_NO_EXC);
        const __m512d r = _mm512_fnmadd_pd(q, area, x);
        q = _mm512_mask_sub_pd(q, _mm512_cmp_pd_mask(r, zero, _CMP_LT_OQ), q, one);
        return _mm512_mask_add_pd(q, _mm512_cmp_pd_mask(r, area, _CMP_GE_OQ), q, one);
    }
    __attribute__((target("avx512f,avx512bw"))) static inline __m256i indicesAt(
        double k, double at, double step, double unitT, __m512d restS, __m512d drS, __m512d restT, __m512d drT,
        __m512d area, __m512d inverse) {
        const __m512d ks = _mm512_add_pd(_mm512_set1_pd(k), _mm512_set_pd(7, 6, 5, 4, 3, 2, 1, 0));
        const __m512d cs = carriesAt(ks, restS, drS, area, inverse), ct = carriesAt(ks, restT, drT, area, inverse);
        const __m512d index = _mm512_fmadd_pd(ct, _mm512_set1_pd(unitT),
                                              _mm512_add_pd(_mm512_fmadd_pd(ks, _mm512_set1_pd(step), _mm512_set1_pd(at)), cs));
        return _mm512_cvtpd_epi32(index);
    }
    __attribute__((target("avx512f,avx512bw"))) void stepsWide(const uint8_t* rgba, uint32_t* out, int m) {
        const double area = static_cast<double>(area_);
        const __m512d areas = _mm512_set1_pd(area), inverse = _mm512_set1_pd(1.0 / area);
        const __m512d restS = _mm512_set1_pd(static_cast<double>(s_.rest + area_)), drS = _mm512_set1_pd(static_cast<double>(s_.dr));
        const __m512d restT = _mm512_set1_pd(static_cast<double>(t_.rest + area_)), drT = _mm512_set1_pd(static_cast<double>(t_.dr));
        const double at = static_cast<double>(at_), step = static_cast<double>(step_), unitT = static_cast<double>(t_.unit);
        const __m512i order = _mm512_set4_epi32(0x0f0c0d0e, 0x0b08090a, 0x07040506, 0x03000102);
        for (int k = 0; k < m; k += 16) {
            const __mmask16 lanes = m - k >= 16 ? __mmask16{0xffff} : static_cast<__mmask16>((1u << (m - k)) - 1);
            const __m512i index = _mm512_inserti64x4(
                _mm512_castsi256_si512(indicesAt(k, at, step, unitT, restS, drS, restT, drT, areas, inverse)),
                indicesAt(k + 8, at, step, unitT, restS, drS, restT, drT, areas, inverse), 1);
            const __m512i texels = _mm512_mask_i32gather_epi32(_mm512_setzero_si512(), lanes, index, rgba, 4);
            _mm512_mask_storeu_epi32(out + k, lanes, _mm512_shuffle_epi8(texels, order));
        }
        // Where the walk stands after the m pixels, as one by one would leave it.
        const double inverseArea = 1.0 / area;
        const Quotient byS = quotient(s_.rest + area_ + m * s_.dr, area_, inverseArea);
        const Quotient byT = quotient(t_.rest + area_ + m * t_.dr, area_, inverseArea);
        at_ += m * step_ + byS.q + t_.unit * byT.q;
        s_.rest = byS.r - area_;
        t_.rest = byT.r - area_;
    }
#if !defined(__clang__)
#pragma GCC diagnostic pop
#endif
#endif
    // Pixel by pixel: the remainders' carries taken as masks, as branches on
    // so irregular a pattern are mispredicted.
    void stepsOneByOne(const uint8_t* rgba, uint32_t* out, int m) {
        for (int k = 0; k < m; ++k) {
            out[k] = argbOf(rgba + at_ * 4);
            s_.rest += s_.dr;
            t_.rest += t_.dr;
            const int64_t carryS = ~(s_.rest >> 63), carryT = ~(t_.rest >> 63);
            s_.rest -= area_ & carryS;
            t_.rest -= area_ & carryT;
            at_ += step_ + (carryS & 1) + (t_.unit & carryT);
        }
    }
    // Pixels to the next odd step along the axis (at least one): it comes
    // with the first pixel whose remainder reaches 0 (dr > 0), or falls
    // below -area (dr < 0).
    int64_t untilOdd(const Axis& a) const {
        if (a.dr > 0) return quotient(-a.rest - 1, a.dr, a.inverse).q + 1;
        if (a.dr < 0) return quotient(a.rest + area_, -a.dr, a.inverse).q + 1;
        return INT64_MAX;
    }
    // Whether the axis takes no odd step within the next m pixels.
    bool evenFor(const Axis& a, int64_t m) const {
        return a.dr >= 0 ? a.rest + (m - 1) * a.dr < 0 : a.rest + (m - 1) * a.dr >= -area_;
    }
    void runs(const uint8_t* rgba, Sink& sink, int m) {
        // Most rows of a grid's cell are shorter than a run: one span.
        if (step_ == 1 && evenFor(s_, m) && evenFor(t_, m)) {
            sink.span(rgba + at_ * 4, m);
            at_ += m;
            for (Axis* a : {&s_, &t_}) {  // the step after the last pixel, kept for a walk that goes on
                a->rest += m * a->dr;
                if (a->rest >= 0) a->rest -= area_, at_ += a->unit;
                else if (a->rest < -area_) a->rest += area_, at_ -= a->unit;
            }
            return;
        }
        int64_t toS = untilOdd(s_), toT = untilOdd(t_);
        while (m > 0) {
            int64_t run = std::min<int64_t>(m, std::min(toS, toT));
            if (step_ != 1) run = std::min<int64_t>(run, kChunk);  // gathered into the buffer
            const int n = static_cast<int>(run);
            if (step_ == 1) {
                sink.span(rgba + at_ * 4, n);
            } else {
                uint32_t* out = sink.gatherInto(buffer_);
                for (int k = 0; k < n; ++k) out[k] = argbOf(rgba + (at_ + k * step_) * 4);
                sink.gathered(out, n);
            }
            m -= n;
            at_ += run * step_;
            s_.rest += run * s_.dr;
            t_.rest += run * t_.dr;
            toS -= run;
            toT -= run;
            auto odd = [&](Axis& a, int64_t& until) {
                if (until != 0) return;
                if (a.dr > 0) a.rest -= area_, at_ += a.unit;
                else a.rest += area_, at_ -= a.unit;
                until = untilOdd(a);
            };
            odd(s_, toS);
            odd(t_, toT);
        }
    }

    static constexpr int kChunk = 64;  // texels gathered at a time to be mixed in
    uint32_t buffer_[kChunk];
    Axis s_, t_;
    int64_t at_ = 0;    // the texel's index in the picture
    int64_t step_ = 0;  // in the index a pixel right, before the odd steps
    int64_t area_;
    bool runs_ = false;
};
} // namespace

SoftCorner SoftCorner::of(const Vertex& v, int pictureWidth, int pictureHeight, SDL_Point origin) {
    SoftCorner c;
    if (!(std::fabs(v.x) <= SoftTriangle::kMaxCoordinate && std::fabs(v.y) <= SoftTriangle::kMaxCoordinate)) return c;
    c.x = 2 * (origin.x + static_cast<int>(v.x));
    c.y = 2 * (origin.y + static_cast<int>(v.y));
    if (pictureWidth > 0 || pictureHeight > 0) {
        if (pictureWidth <= 0 || pictureHeight <= 0 || !uvInRange(v.u) || !uvInRange(v.v)) return c;
        // In float, as SDL works them out.
        c.s = static_cast<int>(v.u * static_cast<float>(pictureWidth));
        c.t = static_cast<int>(v.v * static_cast<float>(pictureHeight));
    }
    c.usable = true;
    return c;
}

bool SoftTriangle::setUp(const Vertex& a, const Vertex& b, const Vertex& c, int pictureWidth, int pictureHeight,
                         SDL_Point origin) {
    area_ = 0;
    if (!(a.color == b.color && b.color == c.color)) return false;  // SDL mixes the colours across it
    return setUp(SoftCorner::of(a, pictureWidth, pictureHeight, origin),
                 SoftCorner::of(b, pictureWidth, pictureHeight, origin),
                 SoftCorner::of(c, pictureWidth, pictureHeight, origin), a.color, pictureWidth, pictureHeight);
}

bool SoftTriangle::setUp(const SoftCorner& a, const SoftCorner& b, const SoftCorner& c, Color4B color,
                         int pictureWidth, int pictureHeight) {
    area_ = 0;
    if (!(a.usable && b.usable && c.usable)) return false;
    const int64_t x[3] = {a.x, b.x, c.x}, y[3] = {a.y, b.y, c.y};
    int64_t largest = 255;  // SDL's sums for the colour
    int s0 = a.s, s1 = b.s, s2 = c.s, t0 = a.t, t1 = b.t, t2 = c.t;
    if (pictureWidth > 0) {
        int sMax = max3(s0, s1, s2), tMax = max3(t0, t1, t2);
        const int sMin = min3(s0, s1, s2), tMin = min3(t0, t1, t2);
        if (sMax > sMin) s0 -= s0 == sMax, s1 -= s1 == sMax, s2 -= s2 == sMax, --sMax;
        if (tMax > tMin) t0 -= t0 == tMax, t1 -= t1 == tMax, t2 -= t2 == tMax, --tMax;
        // Texels off the picture: SDL reads beyond it (or its next row).
        if (sMin < 0 || tMin < 0 || sMax >= pictureWidth || tMax >= pictureHeight) return false;
        largest = max3<int64_t>(largest, sMax, tMax);
    }
    s_[0] = s0, s_[1] = s1, s_[2] = s2;
    t_[0] = t0, t_[1] = t1, t_[2] = t2;
    int64_t area = (x[1] - x[0]) * (y[2] - y[0]) - (y[1] - y[0]) * (x[2] - x[0]);
    const int64_t sign = area < 0 ? -1 : 1;
    area *= sign;
    if (area * largest > kMaxSum) return false;
    color_ = color;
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
    const int cx0 = max3(x0_, clip.x, 0), cx1 = min3(x1_, clip.x + clip.w, target.width);
    const int cy0 = max3(y0_, clip.y, 0), cy1 = min3(y1_, clip.y + clip.h, target.height);
    if (cx0 >= cx1 || cy0 >= cy1) return;
    const bool textured = picture && picture->rgba;
    if (!textured && (mode == SoftMode::Lay || color_.a == 0)) return;
    const bool additive = mode == SoftMode::Additive;
    const double inverse = 1.0 / static_cast<double>(area_);
    // The texel sums: sum over corners of (edge + threshold) * texel corner,
    // divided by the area.
    int64_t row[3];
    for (int i = 0; i < 3; ++i)
        row[i] = edge_[i] + int64_t{cx0 - x0_} * stepX_[i] + int64_t{cy0 - y0_} * stepY_[i];
    int64_t rowS = 0, rowT = 0, stepS = 0, stepT = 0, downS = 0, downT = 0;  // at cx0 on the row; a pixel right; a row down
    for (int i = 0; i < 3; ++i) {
        rowS += (row[i] + threshold_[i]) * s_[i];
        rowT += (row[i] + threshold_[i]) * t_[i];
        stepS += stepX_[i] * s_[i];
        stepT += stepX_[i] * t_[i];
        downS += stepY_[i] * s_[i];
        downT += stepY_[i] * t_[i];
    }
    const int64_t stride = textured ? picture->width : 0;
    const auto* rgba = textured ? picture->rgba : nullptr;
    auto* base = reinterpret_cast<uint8_t*>(target.pixels);
    auto rowAt = [&](int y) {
        return reinterpret_cast<uint32_t*>(base + static_cast<size_t>(y) * static_cast<size_t>(target.pitch)) + cx0;
    };
    const int width = cx1 - cx0;
    if (width <= kScanLimit) {
        // Small (a grid's cells over a small picture): each pixel of the box
        // tested, each texel divided out.
        for (int y = cy0; y < cy1;
             ++y, row[0] += stepY_[0], row[1] += stepY_[1], row[2] += stepY_[2], rowS += downS, rowT += downT) {
            uint32_t* to = rowAt(y);
            int64_t e0 = row[0], e1 = row[1], e2 = row[2], sumS = rowS, sumT = rowT;
            uint32_t texels[kScanLimit];
            int first = -1, n = 0;
            for (int k = 0; k < width;
                 ++k, e0 += stepX_[0], e1 += stepX_[1], e2 += stepX_[2], sumS += stepS, sumT += stepT) {
                if ((e0 | e1 | e2) < 0) {
                    if (n) break;  // past the span: the triangle is convex
                    continue;
                }
                if (first < 0) first = k;
                if (!textured) {
                    fillPixel(to + k, color_, additive);
                    ++n;
                    continue;
                }
                const int64_t at = quotient(sumT, area_, inverse).q * stride + quotient(sumS, area_, inverse).q;
                const uint32_t texel = argbOf(rgba + at * 4);
                if (mode == SoftMode::Lay) to[k] = texel;
                else texels[n] = texel;
                ++n;
            }
            if (n && textured && mode != SoftMode::Lay) blendArgbRow(texels, to + first, n, color_, additive);
        }
        return;
    }
    // Wider: each edge bounds the row's span from one side (a pixel is inside
    // it when edge + k * stepX >= 0, k pixels from cx0), a quotient that
    // changes by a fixed amount a row; and a pixel right the texel sums
    // change by a whole number of texels and a remainder, so along a row
    // they are stepped, not divided.
    Stepper bound[3];
    enum Side : uint8_t { Left, Right, Flat } side[3] = {Flat, Flat, Flat};
    for (int i = 0; i < 3; ++i) {
        if (stepX_[i] > 0) {  // k >= ceil(-edge / stepX)
            side[i] = Left;
            bound[i].start(-row[i] + stepX_[i] - 1, -stepY_[i], stepX_[i]);
        } else if (stepX_[i] < 0) {  // k <= floor(edge / -stepX)
            side[i] = Right;
            bound[i].start(row[i], stepY_[i], -stepX_[i]);
        }
    }
    const Quotient byS = quotient(stepS, area_, inverse), byT = quotient(stepT, area_, inverse);
    const int64_t lastTexel = textured ? stride * picture->height - 1 : 0;
    TexelWalk walk(byS, byT, stride, area_);
    const RgbaRow spanRow = rgbaRowFor(mode == SoftMode::Lay, color_);
    for (int y = cy0; y < cy1;
         ++y, row[0] += stepY_[0], row[1] += stepY_[1], row[2] += stepY_[2], rowS += downS, rowT += downT) {
        int64_t first = 0, last = width;  // the covered span, in pixels from cx0
        for (int i = 0; i < 3; ++i) {
            if (side[i] == Left) first = std::max(first, bound[i].q);
            else if (side[i] == Right) last = std::min(last, bound[i].q + 1);
            else if (row[i] < 0) last = 0;
            bound[i].next();
        }
        if (first >= last) continue;
        uint32_t* to = rowAt(y) + first;
        int n = static_cast<int>(last - first);
        if (!textured) {
            for (int k = 0; k < n; ++k) fillPixel(to + k, color_, additive);
            continue;
        }
        const Quotient atS = quotient(rowS + first * stepS, area_, inverse);
        const Quotient atT = quotient(rowT + first * stepT, area_, inverse);
        walk.startRow(atS, atT);
        // The rows below are the next to be read, by this triangle and the
        // cells beside it: fetched ahead, a line at a time, while this row
        // is drawn (a large picture is not in the cache any more by the
        // next frame).
        const int64_t at = walk.at();
        for (int64_t k = 0; k < n; k += 16) __builtin_prefetch(rgba + std::min(at + 2 * stride + k, lastTexel) * 4);
        __builtin_prefetch(rgba + std::min(at + n + 16, lastTexel) * 4);
        __builtin_prefetch(rgba + std::min(at + n + 32, lastTexel) * 4);
        TexelWalk::Sink sink{to, mode, color_, spanRow};
        walk.next(rgba, sink, n);
    }
}

} // namespace mz
