#include "engine/render/draw_damage.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

namespace mz {

namespace {

// A box of whole pixels, right and bottom excluded.
struct Box {
    int x0, y0, x1, y1;
    // The highest batch (in the new list's order) whose change it holds:
    // only pictures of later batches that did not change hide what it
    // holds. A cover's is its own batch.
    int top = 0;
    int64_t area() const { return int64_t{x1 - x0} * (y1 - y0); }
    bool contains(const Box& o) const { return o.x0 >= x0 && o.y0 >= y0 && o.x1 <= x1 && o.y1 <= y1; }
};

Box unite(const Box& a, const Box& b) {
    return {std::min(a.x0, b.x0), std::min(a.y0, b.y0), std::max(a.x1, b.x1), std::max(a.y1, b.y1),
            std::max(a.top, b.top)};
}

int64_t overlap(const Box& a, const Box& b) {
    const int w = std::min(a.x1, b.x1) - std::max(a.x0, b.x0), h = std::min(a.y1, b.y1) - std::max(a.y0, b.y0);
    return w > 0 && h > 0 ? int64_t{w} * h : 0;
}

// What merging two boxes draws that neither covered.
int64_t mergeCost(const Box& a, const Box& b) {
    return unite(a, b).area() - a.area() - b.area() + overlap(a, b);
}

// Gathers boxes and keeps them few as they come: each is folded into one
// already there when that draws (almost) nothing more, and when too many
// gather the cheapest pairs are merged.
// Less hidden than this (pixels) is not worth a box's extra pieces.
constexpr int64_t kLeastHidden = 4096;

class BoxSet {
public:
    BoxSet(int width, int height) : width_(width), height_(height) {}

    // A triangle's corners; false when they are not numbers, or when so
    // many changed that working out where costs about what drawing the
    // whole picture does (thousands of sprites all moving).
    bool addTriangle(const Vertex& a, const Vertex& b, const Vertex& c) {
        if (++added_ > kMostTriangles) return false;
        float x0 = std::min({a.x, b.x, c.x}), x1 = std::max({a.x, b.x, c.x});
        float y0 = std::min({a.y, b.y, c.y}), y1 = std::max({a.y, b.y, c.y});
        if (!std::isfinite(x0) || !std::isfinite(x1) || !std::isfinite(y0) || !std::isfinite(y1)) return false;
        // Clamped first: far off the picture is as good as just off it.
        auto px = [](float v, float bound) { return static_cast<int>(std::clamp(v, -8.0f, bound + 8.0f)); };
        add({px(std::floor(x0), static_cast<float>(width_)) - kDamageMargin,
             px(std::floor(y0), static_cast<float>(height_)) - kDamageMargin,
             px(std::ceil(x1), static_cast<float>(width_)) + kDamageMargin + 1,
             px(std::ceil(y1), static_cast<float>(height_)) + kDamageMargin + 1});
        return true;
    }

    // Boxes added from here on hold changes of batch `layer` (the new
    // list's order).
    void setLayer(int layer) { layer_ = layer; }

    void add(Box b) {
        b = {std::max(b.x0, 0), std::max(b.y0, 0), std::min(b.x1, width_), std::min(b.y1, height_), layer_};
        if (b.x0 >= b.x1 || b.y0 >= b.y1) return;
        // Neighbouring triangles (a quad's two, a grid's row) come one
        // after the other.
        if (!boxes_.empty() && mergeCost(boxes_.back(), b) <= kFreeArea) {
            boxes_.back() = unite(boxes_.back(), b);
            return;
        }
        for (Box& o : boxes_)
            if (o.contains(b)) {
                o.top = std::max(o.top, b.top);
                return;
            }
        boxes_.push_back(b);
        if (boxes_.size() > kGathered) halve();
    }

    // Each box merged with the one it costs least to merge with, in one
    // sweep: rough, but the many boxes of scattered changes (a particle
    // burst) cost a frame little.
    void halve() {
        std::vector<Box> merged;
        merged.reserve(boxes_.size() / 2 + 1);
        std::vector<bool> taken(boxes_.size(), false);
        for (size_t i = 0; i < boxes_.size(); ++i) {
            if (taken[i]) continue;
            size_t best = i;
            int64_t cost = std::numeric_limits<int64_t>::max();
            for (size_t j = i + 1; j < boxes_.size(); ++j)
                if (!taken[j])
                    if (const int64_t c = mergeCost(boxes_[i], boxes_[j]); c < cost) cost = c, best = j;
            taken[i] = taken[best] = true;
            merged.push_back(unite(boxes_[i], boxes_[best]));
        }
        boxes_ = std::move(merged);
    }

    // Boxes that do not overlap, with what `covers` hide cut out. The boxes
    // are merged down to half of `most`, then made not to overlap one of
    // two ways: those that overlap merged into the box around both, or cut
    // into pieces that do not, so that what changed is drawn once and no
    // more around it than the boxes hold (a title, the buttons over it and
    // the stars beside it make one box of half as many pixels again). Each
    // piece is a pass over the whole list, so the pieces are taken when
    // they are at most `most` and save enough pixels for their extra passes.
    void reduce(size_t most, const std::vector<Box>& covers) {
        hide(covers);  // so that merging weighs what is left to draw
        const size_t half = std::max<size_t>(most / 2, 1);
        mergeWhile(half, false);
        hide(covers);  // what merging drew over again; before cutting, as thin pieces hide too little to be cut
        const std::vector<Box> merged = boxes_;
        cutApart();
        std::vector<Box> pieces = std::move(boxes_);
        boxes_ = merged;
        mergeWhile(half, true);
        hide(covers);  // the pieces of boxes that do not overlap do not overlap either
        if (pieces.size() > most) return;
        const int64_t saved = totalArea(boxes_) - totalArea(pieces);
        const int64_t passes = static_cast<int64_t>(pieces.size()) - static_cast<int64_t>(boxes_.size());
        if (saved > kPassArea * std::max<int64_t>(passes, 0)) boxes_ = std::move(pieces);
    }

    static int64_t totalArea(const std::vector<Box>& boxes) {
        int64_t a = 0;
        for (const Box& b : boxes) a += b.area();
        return a;
    }

    // Merges the pair that costs least while there are more than `most`
    // boxes or a merge costs next to nothing; `overlapsFirst` merges every
    // pair that overlaps before any other.
    void mergeWhile(size_t most, bool overlapsFirst) {
        while (boxes_.size() > 1) {
            size_t bi = 0, bj = 1;
            int64_t best = std::numeric_limits<int64_t>::max();
            bool overlapping = false;
            for (size_t i = 0; i < boxes_.size(); ++i)
                for (size_t j = i + 1; j < boxes_.size(); ++j) {
                    const bool o = overlapsFirst && overlap(boxes_[i], boxes_[j]) > 0;
                    if (o < overlapping) continue;
                    if (const int64_t c = mergeCost(boxes_[i], boxes_[j]); c < best || o > overlapping)
                        best = c, bi = i, bj = j, overlapping = o;
                }
            if (!overlapping && boxes_.size() <= most && best > kFreeArea) break;
            boxes_[bi] = unite(boxes_[bi], boxes_[bj]);
            boxes_.erase(boxes_.begin() + static_cast<std::ptrdiff_t>(bj));
        }
    }

    // The boxes' pixels as pieces that do not overlap: between each two
    // neighbouring edges of the boxes, the spans the boxes cover there,
    // joined where they touch; a span that goes on unchanged from the band
    // above grows that piece down. A piece holds the highest change of the
    // boxes it is cut from.
    void cutApart() {
        if (boxes_.size() < 2) return;
        std::vector<int> edges;
        for (const Box& b : boxes_) edges.insert(edges.end(), {b.y0, b.y1});
        std::sort(edges.begin(), edges.end());
        edges.erase(std::unique(edges.begin(), edges.end()), edges.end());
        std::vector<Box> pieces, growing, spans, grown;
        for (size_t e = 0; e + 1 < edges.size(); ++e) {
            const int y0 = edges[e], y1 = edges[e + 1];
            spans.clear();
            for (const Box& b : boxes_)
                if (b.y0 <= y0 && b.y1 >= y1) spans.push_back({b.x0, y0, b.x1, y1, b.top});
            std::sort(spans.begin(), spans.end(), [](const Box& a, const Box& b) { return a.x0 < b.x0; });
            size_t joined = 0;
            for (const Box& s : spans) {
                if (joined > 0 && s.x0 <= spans[joined - 1].x1) {
                    Box& last = spans[joined - 1];
                    last.x1 = std::max(last.x1, s.x1);
                    last.top = std::max(last.top, s.top);
                } else {
                    spans[joined++] = s;
                }
            }
            spans.resize(joined);
            grown.clear();
            for (const Box& s : spans) {
                auto above = std::find_if(growing.begin(), growing.end(), [&](const Box& p) {
                    return p.x0 == s.x0 && p.x1 == s.x1 && p.y1 == y0;
                });
                if (above == growing.end()) {
                    grown.push_back(s);
                    continue;
                }
                Box p = *above;
                p.y1 = y1;
                p.top = std::max(p.top, s.top);
                grown.push_back(p);
                growing.erase(above);
            }
            pieces.insert(pieces.end(), growing.begin(), growing.end());
            growing.swap(grown);
        }
        pieces.insert(pieces.end(), growing.begin(), growing.end());
        boxes_ = std::move(pieces);
    }

    // What unchanged opaque pictures drawn over a box hide of it is cut out
    // of it: a popup's window over a moving title leaves the strips of the
    // title beside it.
    void hide(const std::vector<Box>& covers) {
        for (const Box& cover : covers) {
            std::vector<Box> kept;
            kept.reserve(boxes_.size() + 4);
            for (const Box& b : boxes_) {
                const int64_t hidden = overlap(b, cover);
                if (cover.top <= b.top || hidden == 0) {
                    kept.push_back(b);
                    continue;
                }
                // What lies above, below, left and right of the cover.
                const int y0 = std::max(b.y0, cover.y0), y1 = std::min(b.y1, cover.y1);
                Box pieces[4];
                size_t n = 0;
                for (const Box& piece : {Box{b.x0, b.y0, b.x1, y0, b.top}, Box{b.x0, y1, b.x1, b.y1, b.top},
                                         Box{b.x0, y0, std::max(b.x0, cover.x0), y1, b.top},
                                         Box{std::min(b.x1, cover.x1), y0, b.x1, y1, b.top}})
                    if (piece.x0 < piece.x1 && piece.y0 < piece.y1) pieces[n++] = piece;
                // A cut that leaves more pieces is worth their passes only
                // when it hides enough.
                if (n > 1 && hidden < kLeastHidden) kept.push_back(b);
                else kept.insert(kept.end(), pieces, pieces + n);
            }
            boxes_ = std::move(kept);
        }
    }

    bool empty() const { return boxes_.empty(); }

    std::vector<PixelRect> rects() const {
        std::vector<PixelRect> out;
        out.reserve(boxes_.size());
        for (const Box& b : boxes_) out.push_back({b.x0, b.y0, b.x1 - b.x0, b.y1 - b.y0});
        return out;
    }

private:
    static constexpr int64_t kFreeArea = 1024;  // pixels
    // What a pass over the list costs, as pixels drawn: a list's walk and
    // its pictures' set-up.
    static constexpr int64_t kPassArea = 8192;
    static constexpr size_t kGathered = 32;
    static constexpr size_t kMostTriangles = 8192;
    size_t added_ = 0;
    int width_, height_;
    int layer_ = 0;
    std::vector<Box> boxes_;
};

const Vertex& corner(const DrawList& list, uint32_t index) {
    return list.vertices()[static_cast<size_t>(list.indices()[index])];
}

// Every triangle of the batch; false when a corner is not a number.
bool addBatch(const DrawList& list, const DrawBatch& batch, BoxSet& boxes) {
    for (uint32_t i = batch.firstIndex; i + 2 < batch.firstIndex + batch.indexCount; i += 3)
        if (!boxes.addTriangle(corner(list, i), corner(list, i + 1), corner(list, i + 2))) return false;
    return true;
}

// One box around all the batch's triangles.
bool addBatchBox(const DrawList& list, const DrawBatch& batch, BoxSet& boxes) {
    if (batch.indexCount < 3) return true;
    const std::optional<CornerBox> box = batchBounds(list, batch);
    if (!box) return false;
    Vertex a, b;
    a.x = box->x0, a.y = box->y0, b.x = box->x1, b.y = box->y1;
    return boxes.addTriangle(a, b, b);
}

// Whether two triangles make an upright rectangle (their six corners on two
// columns and two rows), which SDL draws as one copy when they come one
// after the other: a change to one half changes how the other is drawn.
bool rectangleHalves(const DrawList& list, uint32_t i, uint32_t j) {
    const Vertex* p[6] = {&corner(list, i), &corner(list, i + 1), &corner(list, i + 2),
                          &corner(list, j), &corner(list, j + 1), &corner(list, j + 2)};
    auto two = [&](auto coordinate) {
        const float first = coordinate(*p[0]);
        float other = first;
        for (const Vertex* v : p) {
            const float c = coordinate(*v);
            if (c == first) continue;
            if (other != first && c != other) return false;
            other = c;
        }
        return true;
    };
    return two([](const Vertex& v) { return v.x; }) && two([](const Vertex& v) { return v.y; });
}

// The triangle at `t` of the batch, and a neighbour that makes a rectangle
// with it.
bool addChanged(const DrawList& list, const DrawBatch& batch, uint32_t t, BoxSet& boxes) {
    const uint32_t i = batch.firstIndex + t;
    if (!boxes.addTriangle(corner(list, i), corner(list, i + 1), corner(list, i + 2))) return false;
    for (const uint32_t n : {t - 3, t + 3}) {
        if (n > t + 3 || n + 2 >= batch.indexCount) continue;  // before the first (wrapped) or after the last
        const uint32_t j = batch.firstIndex + n;
        if (rectangleHalves(list, i, j) && !boxes.addTriangle(corner(list, j), corner(list, j + 1), corner(list, j + 2)))
            return false;
    }
    return true;
}

bool sameCorner(const DrawList& a, uint32_t i, const DrawList& b, uint32_t j) {
    return std::memcmp(&corner(a, i), &corner(b, j), sizeof(Vertex)) == 0;
}

// Whether the two batches draw the same picture the same way, so their
// triangles can be compared one by one.
bool samePicture(const DrawList& shown, size_t a, const DrawList& next, size_t b) {
    const DrawBatch &was = shown.batches()[a], &now = next.batches()[b];
    return was.texture == now.texture && was.blend == now.blend && was.tiled == now.tiled &&
           (!now.texture || now.texture->version() == shown.rememberedVersion(a));
}

// Every triangle of the batch damaged; false when a corner is not a number.
bool addWhole(const DrawList& list, const DrawBatch& batch, BoxSet& boxes) {
    return batch.tiled ? addBatchBox(list, batch, boxes) : addBatch(list, batch, boxes);
}

// Two batches of the same picture, triangle by triangle; `changed` tells
// whether any triangle differs.
bool compare(const DrawList& shown, const DrawBatch& was, const DrawList& next, const DrawBatch& now, BoxSet& boxes,
             bool& changed) {
    const uint32_t common = std::min(was.indexCount, now.indexCount) / 3 * 3;
    changed = was.indexCount != now.indexCount;
    for (uint32_t t = 0; t < common; t += 3) {
        const uint32_t i = was.firstIndex + t, j = now.firstIndex + t;
        if (sameCorner(shown, i, next, j) && sameCorner(shown, i + 1, next, j + 1) &&
            sameCorner(shown, i + 2, next, j + 2))
            continue;
        changed = true;
        // A grid's cells go down together (or all SDL's way): one changed
        // is the whole grid drawn again.
        if (now.tiled) break;
        if (!addChanged(shown, was, t, boxes) || !addChanged(next, now, t, boxes)) return false;
    }
    if (now.tiled) return !changed || (addBatchBox(shown, was, boxes) && addBatchBox(next, now, boxes));
    // Triangles one list has beyond the other's.
    for (uint32_t t = common; t + 2 < was.indexCount; t += 3)
        if (!addChanged(shown, was, t, boxes)) return false;
    for (uint32_t t = common; t + 2 < now.indexCount; t += 3)
        if (!addChanged(next, now, t, boxes)) return false;
    return true;
}

// The pixels an upright rectangle of two triangles (at i and i + 3) sets
// whatever lies under them: where its picture is wholly opaque (or it is a
// colour) and its corners let nothing through. Kept clear of the edges by
// the copies' rounding and the stretch's taps.
std::optional<Box> coverOf(const DrawList& list, const DrawBatch& batch, uint32_t i, int width, int height) {
    if (batch.blend != BlendMode::Normal || !rectangleHalves(list, i, i + 3)) return std::nullopt;
    const Vertex* lo = &corner(list, i);
    const Vertex* hi = lo;
    for (uint32_t k = i; k < i + 6; ++k) {
        const Vertex& v = corner(list, k);
        if (v.color.a != 255) return std::nullopt;
        if (v.x < lo->x || (v.x == lo->x && v.y < lo->y)) lo = &v;
        if (v.x > hi->x || (v.x == hi->x && v.y > hi->y)) hi = &v;
    }
    // lo and hi are opposite corners: the top-left and bottom-right.
    float x0 = lo->x, y0 = lo->y, x1 = hi->x, y1 = hi->y;
    // Too small to hide enough (a particle, a sprite's corner), or not numbers.
    if (!(x1 - x0 >= 1 && y1 - y0 >= 1 && (x1 - x0) * (y1 - y0) >= static_cast<float>(kLeastHidden)) ||
        !std::isfinite(x0 + x1 + y0 + y1))
        return std::nullopt;
    // Both halves of one diagonal (three corners each, the two left out
    // opposite), with each corner's texel where a plain copy has it.
    unsigned halves[2] = {0, 0};
    for (uint32_t k = 0; k < 6; ++k) {
        const Vertex& v = corner(list, i + k);
        const bool right = v.x == x1, bottom = v.y == y1;
        if (v.u != (right ? hi : lo)->u || v.v != (bottom ? hi : lo)->v) return std::nullopt;
        halves[k / 3] |= 1u << (unsigned{right} | unsigned{bottom} << 1);
    }
    auto leftOut = [](unsigned corners) -> int {
        for (int c = 0; c < 4; ++c)
            if (corners == (0xFu & ~(1u << c))) return c;
        return -1;
    };
    const int first = leftOut(halves[0]), second = leftOut(halves[1]);
    if (first < 0 || second < 0 || (first ^ second) != 3) return std::nullopt;
    float reach = 0;  // pixels per texel, the most along either axis
    if (const Texture* t = batch.texture.get()) {
        const Texture::TexelBox solid = t->opaqueBox();
        if (solid.empty()) return std::nullopt;
        // The texels at each corner, and where the solid ones land between.
        const float u0 = lo->u * static_cast<float>(t->width()), u1 = hi->u * static_cast<float>(t->width());
        const float v0 = lo->v * static_cast<float>(t->height()), v1 = hi->v * static_cast<float>(t->height());
        if (u0 == u1 || v0 == v1 || !std::isfinite(u0 + u1 + v0 + v1)) return std::nullopt;
        // Where texels s0..s1 land between pixels p0 and p1 (texels t0, t1).
        auto span = [](float p0, float p1, float t0, float t1, int s0, int s1, float& from, float& to) {
            const float f0 = (static_cast<float>(s0) - t0) / (t1 - t0), f1 = (static_cast<float>(s1) - t0) / (t1 - t0);
            from = p0 + (p1 - p0) * std::clamp(std::min(f0, f1), 0.0f, 1.0f);
            to = p0 + (p1 - p0) * std::clamp(std::max(f0, f1), 0.0f, 1.0f);
        };
        const float w = x1 - x0, h = y1 - y0;
        span(x0, x1, u0, u1, solid.x0, solid.x1, x0, x1);
        span(y0, y1, v0, v1, solid.y0, solid.y1, y0, y1);
        reach = std::max(w / std::abs(u1 - u0), h / std::abs(v1 - v0));
    }
    const float inset = static_cast<float>(kDamageMargin) + 2 * std::ceil(reach) + 1;
    auto px = [](float v, int bound) { return static_cast<int>(std::clamp(v, 0.0f, static_cast<float>(bound))); };
    Box box{px(std::ceil(x0 + inset), width), px(std::ceil(y0 + inset), height), px(std::floor(x1 - inset), width),
            px(std::floor(y1 - inset), height)};
    if (box.x0 >= box.x1 || box.y0 >= box.y1) return std::nullopt;
    return box;
}

// The covers of an unchanged batch, at layer `layer`.
void addCovers(const DrawList& list, const DrawBatch& batch, int layer, int width, int height,
               std::vector<Box>& covers) {
    if (batch.tiled) return;
    for (uint32_t t = 0; t + 5 < batch.indexCount; t += 3)
        if (std::optional<Box> cover = coverOf(list, batch, batch.firstIndex + t, width, height)) {
            cover->top = layer;
            covers.push_back(*cover);
            t += 3;
        }
}

} // namespace

std::optional<CornerBox> batchBounds(const DrawList& list, const DrawBatch& batch) {
    const uint32_t end = batch.firstIndex + batch.indexCount / 3 * 3;
    if (end == batch.firstIndex) return std::nullopt;
    // The corners a batch uses lie together (each node adds its own), so
    // the span of their numbers is read first, then the corners in it, in
    // order: much faster than following every index.
    const int* idx = list.indices().data();
    int lo = idx[batch.firstIndex], hi = lo;
    for (uint32_t i = batch.firstIndex; i < end; ++i) lo = std::min(lo, idx[i]), hi = std::max(hi, idx[i]);
    const Vertex* v = list.vertices().data();
    CornerBox box{v[lo].x, v[lo].y, v[lo].x, v[lo].y};
    bool numbers = true;
    for (int i = lo; i <= hi; ++i) {
        const float x = v[i].x, y = v[i].y;
        numbers = numbers && std::isfinite(x) && std::isfinite(y);
        box.x0 = std::min(box.x0, x), box.x1 = std::max(box.x1, x);
        box.y0 = std::min(box.y0, y), box.y1 = std::max(box.y1, y);
    }
    if (!numbers) return std::nullopt;
    return box;
}

Damage damageBetween(const DrawList& shown, const DrawList& next, int width, int height, size_t maxRects) {
    Damage damage;
    if (width <= 0 || height <= 0) return damage;
    const auto everything = [&] {
        damage.everything = true;
        damage.rects = {PixelRect{0, 0, width, height}};
        return damage;
    };
    const auto& was = shown.batches();
    const auto& now = next.batches();
    // Batches matched from the front, and from the back when the counts
    // differ (a sprite gone or come in between); those left between are
    // damaged whole. Each pixel outside the damage is then drawn by the same
    // triangles, in the same order, in both lists.
    size_t front = 0, back = 0;
    if (was.size() == now.size()) {
        front = was.size();
    } else {
        const size_t fewer = std::min(was.size(), now.size());
        while (front < fewer && samePicture(shown, front, next, front)) ++front;
        while (front + back < fewer && samePicture(shown, was.size() - 1 - back, next, now.size() - 1 - back)) ++back;
    }
    BoxSet boxes(width, height);
    // The batches that did not change, whose opaque pictures may hide what
    // changed under them.
    std::vector<size_t> unchanged;
    auto pair = [&](size_t a, size_t b) {
        boxes.setLayer(static_cast<int>(b));
        if (!samePicture(shown, a, next, b))
            return addWhole(shown, was[a], boxes) && addWhole(next, now[b], boxes);
        bool changed = false;
        if (!compare(shown, was[a], next, now[b], boxes, changed)) return false;
        if (!changed) unchanged.push_back(b);
        return true;
    };
    for (size_t b = 0; b < front; ++b)
        if (!pair(b, b)) return everything();
    for (size_t k = 1; k <= back; ++k)
        if (!pair(was.size() - k, now.size() - k)) return everything();
    // The batches only one list has lie above the front's and below the
    // back's.
    boxes.setLayer(static_cast<int>(front) - 1);
    for (size_t a = front; a + back < was.size(); ++a)
        if (!addWhole(shown, was[a], boxes)) return everything();
    for (size_t b = front; b + back < now.size(); ++b) {
        boxes.setLayer(static_cast<int>(b));
        if (!addWhole(next, now[b], boxes)) return everything();
    }
    // Looked for only when something changed; each is its batch's layer.
    std::vector<Box> covers;
    if (!boxes.empty())
        for (const size_t b : unchanged) addCovers(next, now[b], static_cast<int>(b), width, height, covers);
    boxes.reduce(std::max<size_t>(maxRects, 1), covers);
    damage.rects = boxes.rects();
    return damage;
}

} // namespace mz
