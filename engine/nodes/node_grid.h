#pragma once
// A node whose subtree is drawn through a deformable grid. With an effect
// running, each picture below it is cut into grid cells whose corners the
// effect displaces; without one it draws like a plain node.
#include "engine/nodes/action.h"
#include "engine/nodes/node.h"
#include "engine/render/draw_list.h"
#include "engine/render/texture.h"

#include <optional>
#include <vector>

namespace mz {

class NodeGrid : public Node {
public:
    static std::unique_ptr<NodeGrid> create() { return std::make_unique<NodeGrid>(); }
    const char* className() const override { return "NodeGrid"; }

    // Cells across and up the window. Each picture is cut into cells of
    // that size (at least one), so a small picture costs a few cells and
    // every picture rolls with the same waves.
    void setGridSize(int columns, int rows);
    // Displacement towards the viewer, in design units, for a window point;
    // empty = no effect.
    using Deformer = std::function<float(Vec2 windowPoint)>;
    void setDeformer(Deformer d) {
        deformer_ = std::move(d);
        waves_.reset();
    }
    // Waves rolling along x + y: a displacement of
    // sin(phase + (x + y) * perPixel) * amplitude at window point (x, y).
    // The same as the deformer of that formula, worked out a row of
    // corners at a time.
    struct Waves {
        float phase = 0, perPixel = 0, amplitude = 0;
        float at(Vec2 p) const;
    };
    void setWaves(Waves w);
    bool hasEffect() const { return static_cast<bool>(deformer_); }

    void visit(RenderContext& ctx, const Affine& parentToWindow, float inheritedGlobalZ) override;

private:
    // The cells of a picture that are drawn and the corners they need.
    struct Cells {
        int columns = 0, rows = 0;
        std::vector<int> corner;   // per corner, row by row: its place among the drawn ones, or -1
        std::vector<int> indices;  // six per drawn cell, into the drawn corners
        size_t cornerCount = 0;
    };
    struct PictureCells {
        uint32_t texture, version;
        float u0, v0, u1, v1;
        Cells cells;
    };
    // A picture's cells, those whose texels are all clear left out; worked
    // out once per picture, part and cut.
    const Cells& cellsOf(const Texture& texture, float u0, float v0, float u1, float v1, int columns, int rows);
    // Every cell of a cut.
    const Cells& allCells(int columns, int rows);
    static Cells cellsWhere(int columns, int rows, const std::vector<bool>& clear);

    int columns_ = 1, rows_ = 1;
    Deformer deformer_;
    std::optional<Waves> waves_;
    std::vector<PictureCells> pictureCells_;
    std::vector<Cells> allCells_;
    // Per frame: one row's displacements, and the projected corners.
    std::vector<float> rowLift_;
    std::vector<Vertex> corners_;
};

// Waves running across a grid node, seen in perspective: the pictures swell
// and shrink in rolling bands.
class Waves3D : public ActionInterval {
public:
    static Own<Waves3D> create(float duration, int gridColumns, int gridRows, unsigned waves, float amplitude) {
        return std::make_unique<Waves3D>(duration, gridColumns, gridRows, waves, amplitude);
    }
    Waves3D(float duration, int gridColumns, int gridRows, unsigned waves, float amplitude)
        : ActionInterval(duration), columns_(gridColumns), rows_(gridRows), waves_(waves), amplitude_(amplitude) {}
    void startWithTarget(Node* target) override;
    void update(float t) override;

private:
    int columns_, rows_;
    unsigned waves_;
    float amplitude_;
};

} // namespace mz
