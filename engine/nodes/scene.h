#pragma once
// A scene is the root the director shows; a layer is a full-screen node the
// game builds its screens from. Both cover the design area, with their
// position naming the bottom-left corner and the centre as pivot.
#include "engine/nodes/node.h"

namespace mz {

class Scene : public Node {
public:
    Scene();
    static std::unique_ptr<Scene> create() { return std::make_unique<Scene>(); }
    const char* className() const override { return "Scene"; }
};

class Layer : public Node {
public:
    Layer();
    static std::unique_ptr<Layer> create() { return std::make_unique<Layer>(); }
    const char* className() const override { return "Layer"; }
};

} // namespace mz
