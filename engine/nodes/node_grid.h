#pragma once
// A node whose subtree is drawn through a deformable grid. With an effect
// running, each picture below it is cut into grid cells whose corners the
// effect displaces; without one it draws like a plain node.
#include "engine/nodes/action.h"
#include "engine/nodes/node.h"
#include "engine/render/texture.h"

#include <vector>

namespace mz {

class NodeGrid : public Node {
public:
    static std::unique_ptr<NodeGrid> create() { return std::make_unique<NodeGrid>(); }
    const char* className() const override { return "NodeGrid"; }

    // Cells across and up each picture.
    void setGridSize(int columns, int rows);
    // Displacement towards the viewer, in design units, for a window point;
    // empty = no effect.
    using Deformer = std::function<float(Vec2 windowPoint)>;
    void setDeformer(Deformer d) { deformer_ = std::move(d); }
    bool hasEffect() const { return static_cast<bool>(deformer_); }

    void visit(RenderContext& ctx, const Affine& parentToWindow, float inheritedGlobalZ) override;

private:
    struct ClearCells {
        uint32_t texture, version;
        float u0, v0, u1, v1;
        std::vector<bool> clear;  // row by row from the picture's bottom edge
    };
    const std::vector<bool>& clearCellsOf(const Texture& texture, float u0, float v0, float u1, float v1);

    int columns_ = 1, rows_ = 1;
    Deformer deformer_;
    std::vector<ClearCells> clearCells_;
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
