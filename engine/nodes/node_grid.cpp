/*
 * Draws a node's subtree through a grid whose corners are moved towards or away from the viewer.
 * visit first renders the children into a private context, then cuts the resulting quads into
 * cells, displaces the corners, projects them in perspective and hands the triangles to the outer
 * context. The cuts come from cellsOf and allCells, small caches in front of cellsWhere, which
 * numbers just the corners that drawn cells use. The scratch buffers rowLift_ and corners_ are
 * refilled from picture to picture. Waves3D sizes the grid when it starts and feeds it new wave
 * values as it updates.
 */
#include "engine/nodes/node_grid.h"

#include <algorithm>
#include <cmath>

#include "engine/nodes/stage.h"
#include "engine/render/render_context.h"
#include "engine/render/view.h"

namespace mz {

// The range 1 to 128 keeps both counts usable as divisors in visit. Cached cuts carry their own
// counts and would still match correctly; clearing them releases those made for the old grid.
void NodeGrid::setGridSize(int columns, int rows) {
    columns_ = std::clamp(columns, 1, 128);
    rows_ = std::clamp(rows, 1, 128);
    pictureCells_.clear();
    allCells_.clear();
}

float NodeGrid::Waves::at(Vec2 p) const { return std::sin(phase + (p.x + p.y) * perPixel) * amplitude; }

// Both members are set together: deformer_ makes visit take the grid path, and waves_ makes it use
// the quicker sums along a row. setDeformer resets waves_, so old waves cannot overrule a custom
// deformer.
void NodeGrid::setWaves(Waves w) {
    waves_ = w;
    deformer_ = [w](Vec2 p) { return w.at(p); };
}

// Works in two passes: mark the corners of drawn cells while listing them by grid position, then
// number the marked ones and rewrite the list. With 2 columns, 1 row and the left cell clear,
// corners 1, 2, 4 and 5 are marked, corner becomes -1 0 1 -1 2 3, and the indices 1 2 5 1 5 4
// become 0 1 3 0 3 2. An empty clear means that all cells are drawn.
NodeGrid::Cells NodeGrid::cellsWhere(int columns, int rows, const std::vector<bool>& clear) {
    Cells cells;
    cells.columns = columns;
    cells.rows = rows;
    const int stride = columns + 1;
    cells.corner.assign(static_cast<size_t>(stride) * static_cast<size_t>(rows + 1), -1);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c) {
            if (!clear.empty() && clear[static_cast<size_t>(r) * static_cast<size_t>(columns) + static_cast<size_t>(c)])
                continue;
            const int a = r * stride + c, b = a + 1, d = a + stride, e = d + 1;
            for (int k : {a, b, e, a, e, d}) {
                cells.corner[static_cast<size_t>(k)] = 0;  // marked; numbered below
                cells.indices.push_back(k);
            }
        }
    // Each entry is visited once, so the first number handed out, which is 0 like the mark, is not
    // counted again.
    for (int& at : cells.corner)
        if (at == 0) at = static_cast<int>(cells.cornerCount++);
    for (int& k : cells.indices) k = cells.corner[static_cast<size_t>(k)];
    return cells;
}

// The reference points into allCells_ and holds until the next call, which may erase from or grow
// the vector; visit is done with it before it asks again. At 16 entries the one added first makes
// room.
const NodeGrid::Cells& NodeGrid::allCells(int columns, int rows) {
    for (const auto& c : allCells_)
        if (c.columns == columns && c.rows == rows) return c;
    if (allCells_.size() >= 16) allCells_.erase(allCells_.begin());
    allCells_.push_back(cellsWhere(columns, rows, {}));
    return allCells_.back();
}

// A cell shows nothing when every texel it can sample, one around included
// for filtering, is fully transparent.
const NodeGrid::Cells& NodeGrid::cellsOf(const Texture& texture, float u0, float v0, float u1, float v1, int columns,
                                         int rows) {
    // The version is part of the key, so a texture with a new version gets a fresh entry while the
    // outdated one ages out at the front. Comparing floats exactly can at worst cost a second
    // calculation.
    for (const auto& c : pictureCells_)
        if (c.texture == texture.id() && c.version == texture.version() && c.u0 == u0 && c.v0 == v0 && c.u1 == u1 &&
            c.v1 == v1 && c.cells.columns == columns && c.cells.rows == rows)
            return c.cells;
    if (pictureCells_.size() >= 16) pictureCells_.erase(pictureCells_.begin());
    std::vector<bool> clear(static_cast<size_t>(rows) * static_cast<size_t>(columns), false);
    const int w = texture.width(), h = texture.height();
    const auto& px = texture.pixels();
    // Without a full set of four-byte pixels nothing can be shown to be clear, so the flags stay
    // false and the whole picture is drawn.
    if (w > 0 && h > 0 && px.size() == static_cast<size_t>(w) * static_cast<size_t>(h) * 4) {
        auto texel = [](float t, int size) { return static_cast<int>(std::floor(t * static_cast<float>(size))); };
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < columns; ++c) {
                const float fa = static_cast<float>(c) / static_cast<float>(columns);
                const float fb = static_cast<float>(c + 1) / static_cast<float>(columns);
                const float ga = static_cast<float>(r) / static_cast<float>(rows);
                const float gb = static_cast<float>(r + 1) / static_cast<float>(rows);
                const float ua = u0 + (u1 - u0) * fa, ub = u0 + (u1 - u0) * fb;
                const float va = v0 + (v1 - v0) * ga, vb = v0 + (v1 - v0) * gb;
                // min and max let u or v run backwards, as in a mirrored picture. For a texture 64
                // wide, u from 0 to 1 and 4 columns, column 1 spans 0.25 to 0.5, which is texels
                // 16 to 32, widened to 15 to 33.
                const int x0 = std::max(0, texel(std::min(ua, ub), w) - 1);
                const int x1 = std::min(w - 1, texel(std::max(ua, ub), w) + 1);
                const int y0 = std::max(0, texel(std::min(va, vb), h) - 1);
                const int y1 = std::min(h - 1, texel(std::max(va, vb), h) + 1);
                // Coordinates wholly outside the texture leave an empty range; such a cell counts
                // as not clear and is drawn.
                bool isClear = x0 <= x1 && y0 <= y1;
                for (int y = y0; isClear && y <= y1; ++y)
                    for (int x = x0; isClear && x <= x1; ++x)
                        isClear = px[(static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)) * 4 + 3] == 0;
                clear[static_cast<size_t>(r) * static_cast<size_t>(columns) + static_cast<size_t>(c)] = isClear;
            }
    }
    pictureCells_.push_back({texture.id(), texture.version(), u0, v0, u1, v1, cellsWhere(columns, rows, clear)});
    return pictureCells_.back().cells;
}

namespace {
Vertex mix(const Vertex& a, const Vertex& b, float t) {
    auto m = [t](float x, float y) { return x + (y - x) * t; };
    auto mb = [t](uint8_t x, uint8_t y) { return clampByte(static_cast<float>(x) + (static_cast<float>(y) - static_cast<float>(x)) * t); };
    return {m(a.x, b.x), m(a.y, b.y), {mb(a.color.r, b.color.r), mb(a.color.g, b.color.g), mb(a.color.b, b.color.b), mb(a.color.a, b.color.a)},
            m(a.u, b.u), m(a.v, b.v)};
}

// The same as mix for two vertices of one colour.
Vertex mixPlace(const Vertex& a, const Vertex& b, float t) {
    auto m = [t](float x, float y) { return x + (y - x) * t; };
    return {m(a.x, b.x), m(a.y, b.y), a.color, m(a.u, b.u), m(a.v, b.v)};
}
} // namespace

void NodeGrid::visit(RenderContext& ctx, const Affine& parentToWindow, float inheritedGlobalZ) {
    if (!deformer_ || !isVisible()) {
        Node::visit(ctx, parentToWindow, inheritedGlobalZ);
        return;
    }
    // The children go into a context of their own so that their vertices can be rewritten before
    // they reach the real one. Whatever global order they ask for, their pictures all end up in
    // the one outer list chosen below.
    RenderContext inner;
    Node::visit(inner, parentToWindow, 0);
    DrawList flat;
    inner.finish(flat);

    const GLView* view = Stage::instance().view();
    const Size frame = view->getFrameSize();
    const Vec2 centre{frame.width / 2, frame.height / 2};
    // Eye distance for a 60 degree field of view over the window height.
    const float eye = frame.height / 2 / std::tan(degreesToRadians(30));
    const float pixelsPerUnit = view->getScaleY();
    // Scales a point about the window centre as if it stood nearer the eye by lift. In a window
    // 640 high the eye is about 554 pixels away, so a lift of 100 pixels gives k = 554 / 454,
    // about 1.22. The floor of 1 keeps the divisor positive for a corner that reaches or passes
    // the eye.
    auto project = [&](Vertex& v, float lift) {
        const float z = lift * pixelsPerUnit;
        const float k = eye / std::max(1.0f, eye - z);
        v.x = centre.x + (v.x - centre.x) * k;
        v.y = centre.y + (v.y - centre.y) * k;
    };

    DrawList& out = ctx.listFor(getGlobalZOrder() != 0 ? getGlobalZOrder() : inheritedGlobalZ);
    const auto& verts = flat.vertices();
    const auto& idx = flat.indices();
    // The grid's cells in window pixels.
    const float cellWidth = frame.width / static_cast<float>(columns_);
    const float cellHeight = frame.height / static_cast<float>(rows_);
    // Measures the edge itself, so a turned picture is cut by its own length. With cells of 30
    // pixels an edge of 100 gives 4 cuts; one of 90.0001 stays at 3, because the slack swallows
    // rounding noise. The negated tests also send NaN to a single cut.
    auto cutsAlong = [](Vec2 from, Vec2 to, float cell) {
        const float length = std::hypot(to.x - from.x, to.y - from.y);
        if (!(cell > 0) || !(length < 1e6f)) return 1;
        return std::clamp(static_cast<int>(std::ceil(length / cell - 1e-3f)), 1, 128);
    };
    for (const auto& batch : flat.batches()) {
        // Pictures arrive as quads: six indices over four corners.
        for (uint32_t i = batch.firstIndex; i + 6 <= batch.firstIndex + batch.indexCount; i += 6) {
            // The six indices run 0 1 2, 0 2 3, so the fourth corner is at i + 5.
            // ParticleSystem::draw writes its quads in this order.
            const Vertex& bl = verts[static_cast<size_t>(idx[i])];
            const Vertex& br = verts[static_cast<size_t>(idx[i + 1])];
            const Vertex& tr = verts[static_cast<size_t>(idx[i + 2])];
            const Vertex& tl = verts[static_cast<size_t>(idx[i + 5])];
            // Cells over fully transparent parts of the picture would draw
            // nothing; the title's margins and the rings' corners are most
            // of its cells, so only the corners of the others are worked out.
            const bool uprightUv = bl.u == tl.u && br.u == tr.u && bl.v == br.v && tl.v == tr.v;
            const int columns = cutsAlong({bl.x, bl.y}, {br.x, br.y}, cellWidth);
            const int rows = cutsAlong({bl.x, bl.y}, {tl.x, tl.y}, cellHeight);
            const Cells& cells = batch.texture && !batch.texture->isDecoding() && uprightUv
                                     ? cellsOf(*batch.texture, bl.u, bl.v, tr.u, tr.v, columns, rows)
                                     : allCells(columns, rows);
            if (cells.indices.empty()) continue;
            const int stride = columns + 1;
            rowLift_.resize(static_cast<size_t>(stride));
            corners_.resize(cells.cornerCount);
            // One colour over the picture (the usual case) needs no colour mixing.
            const bool oneColour = bl.color == br.color && bl.color == tr.color && bl.color == tl.color;
            for (int r = 0; r <= rows; ++r) {
                const int* rowCorner = cells.corner.data() + static_cast<size_t>(r) * static_cast<size_t>(stride);
                // A row of corners that no drawn cell touches is skipped before its trigonometry
                // is done.
                if (std::all_of(rowCorner, rowCorner + stride, [](int at) { return at < 0; })) continue;
                const float fy = static_cast<float>(r) / static_cast<float>(rows);
                const Vertex left = mix(bl, tl, fy), right = mix(br, tr, fy);
                if (waves_) {
                    // Along a row the corners are evenly spaced, so the
                    // waves' angle steps evenly: one sine and cosine a row,
                    // then a turn per corner.
                    const double step = (static_cast<double>(right.x - left.x) + static_cast<double>(right.y - left.y)) /
                                        columns * static_cast<double>(waves_->perPixel);
                    const double start = static_cast<double>(waves_->phase) +
                                         (static_cast<double>(left.x) + static_cast<double>(left.y)) * waves_->perPixel;
                    double s = std::sin(start), c = std::cos(start);
                    const double ds = std::sin(step), dc = std::cos(step);
                    for (int col = 0; col <= columns; ++col) {
                        rowLift_[static_cast<size_t>(col)] = static_cast<float>(s) * waves_->amplitude;
                        // The sine and cosine of a sum: the new sine waits in ns because the
                        // cosine on the next line still needs the old one. Doubles keep the drift
                        // over at most 129 corners negligible.
                        const double ns = s * dc + c * ds;
                        c = c * dc - s * ds;
                        s = ns;
                    }
                }
                for (int col = 0; col <= columns; ++col) {
                    const int at = rowCorner[col];
                    if (at < 0) continue;
                    const float fx = static_cast<float>(col) / static_cast<float>(columns);
                    Vertex& v = corners_[static_cast<size_t>(at)];
                    v = oneColour ? mixPlace(left, right, fx) : mix(left, right, fx);
                    // The deformer is evaluated before project moves v, so it sees the flat window
                    // point, just as the row sums do.
                    project(v, waves_ ? rowLift_[static_cast<size_t>(col)] : deformer_({v.x, v.y}));
                }
            }
            // The cells tile the picture and never cover each other.
            out.addTiled(batch.texture, batch.blend, corners_.data(), corners_.size(), cells.indices.data(),
                         cells.indices.size());
        }
    }
}

// On a target that is not a NodeGrid the action still runs but has no effect.
void Waves3D::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    if (auto* g = dynamic_cast<NodeGrid*>(target)) g->setGridSize(columns_, rows_);
}

// At t = 1 the phase is a whole number of turns, so the waves end in the shape they began with.
// The angle grows by 0.01 per design unit, one wave in about 628 units of x + y; dividing by the
// view scale keeps that size in any window, for example 0.005 per pixel at scale 2.
void Waves3D::update(float t) {
    auto* grid = dynamic_cast<NodeGrid*>(target_);
    if (!grid) return;
    const float phase = t * kPi * static_cast<float>(waves_) * 2;
    const float amplitude = amplitude_;
    const float unitsPerPixel = 1.0f / Stage::instance().view()->getScaleY();
    grid->setWaves({phase, unitsPerPixel * 0.01f, amplitude});
}

} // namespace mz
