#include "engine/nodes/node_grid.h"

#include <cmath>

#include "engine/director/director.h"
#include "engine/nodes/render_context.h"

namespace mz {

void NodeGrid::setGridSize(int columns, int rows) {
    columns_ = std::clamp(columns, 1, 128);
    rows_ = std::clamp(rows, 1, 128);
}

namespace {
Vertex mix(const Vertex& a, const Vertex& b, float t) {
    auto m = [t](float x, float y) { return x + (y - x) * t; };
    auto mb = [t](uint8_t x, uint8_t y) { return clampByte(static_cast<float>(x) + (static_cast<float>(y) - static_cast<float>(x)) * t); };
    return {m(a.x, b.x), m(a.y, b.y), {mb(a.color.r, b.color.r), mb(a.color.g, b.color.g), mb(a.color.b, b.color.b), mb(a.color.a, b.color.a)},
            m(a.u, b.u), m(a.v, b.v)};
}
} // namespace

void NodeGrid::visit(RenderContext& ctx, const Affine& parentToWindow, float inheritedGlobalZ) {
    if (!deformer_ || !isVisible()) {
        Node::visit(ctx, parentToWindow, inheritedGlobalZ);
        return;
    }
    RenderContext inner;
    Node::visit(inner, parentToWindow, 0);
    DrawList flat;
    inner.finish(flat);

    const GLView* view = Director::instance().getOpenGLView();
    const Size frame = view->getFrameSize();
    const Vec2 centre{frame.width / 2, frame.height / 2};
    // Eye distance for a 60 degree field of view over the window height.
    const float eye = frame.height / 2 / std::tan(degreesToRadians(30));
    const float pixelsPerUnit = view->getScaleY();
    auto project = [&](Vertex v) {
        float z = deformer_({v.x, v.y}) * pixelsPerUnit;
        float k = eye / std::max(1.0f, eye - z);
        v.x = centre.x + (v.x - centre.x) * k;
        v.y = centre.y + (v.y - centre.y) * k;
        return v;
    };

    DrawList& out = ctx.listFor(getGlobalZOrder() != 0 ? getGlobalZOrder() : inheritedGlobalZ);
    const auto& verts = flat.vertices();
    const auto& idx = flat.indices();
    std::vector<Vertex> cell;
    std::vector<int> cellIdx;
    for (const auto& batch : flat.batches()) {
        // Pictures arrive as quads: six indices over four corners.
        for (uint32_t i = batch.firstIndex; i + 6 <= batch.firstIndex + batch.indexCount; i += 6) {
            const Vertex& bl = verts[static_cast<size_t>(idx[i])];
            const Vertex& br = verts[static_cast<size_t>(idx[i + 1])];
            const Vertex& tr = verts[static_cast<size_t>(idx[i + 2])];
            const Vertex& tl = verts[static_cast<size_t>(idx[i + 5])];
            cell.clear();
            cellIdx.clear();
            for (int r = 0; r <= rows_; ++r) {
                float fy = static_cast<float>(r) / static_cast<float>(rows_);
                Vertex left = mix(bl, tl, fy), right = mix(br, tr, fy);
                for (int c = 0; c <= columns_; ++c)
                    cell.push_back(project(mix(left, right, static_cast<float>(c) / static_cast<float>(columns_))));
            }
            const int stride = columns_ + 1;
            for (int r = 0; r < rows_; ++r)
                for (int c = 0; c < columns_; ++c) {
                    int a = r * stride + c, b = a + 1, d = a + stride, e = d + 1;
                    for (int k : {a, b, e, a, e, d}) cellIdx.push_back(k);
                }
            out.addTriangles(batch.texture, batch.blend, cell.data(), cell.size(), cellIdx.data(), cellIdx.size());
        }
    }
}

void Waves3D::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    if (auto* g = dynamic_cast<NodeGrid*>(target)) g->setGridSize(columns_, rows_);
}

void Waves3D::update(float t) {
    auto* grid = dynamic_cast<NodeGrid*>(target_);
    if (!grid) return;
    const float phase = t * kPi * static_cast<float>(waves_) * 2;
    const float amplitude = amplitude_;
    const float unitsPerPixel = 1.0f / Director::instance().getOpenGLView()->getScaleY();
    grid->setDeformer([phase, amplitude, unitsPerPixel](Vec2 p) {
        return std::sin(phase + (p.x + p.y) * unitsPerPixel * 0.01f) * amplitude;
    });
}

} // namespace mz
