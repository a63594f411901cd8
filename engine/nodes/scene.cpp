/*
 * Scenes and layers take the stage's window size once, at construction, so the stage must know it
 * by then.
 */
#include "engine/nodes/scene.h"

#include "engine/nodes/stage.h"

namespace mz {

Scene::Scene() {
    setIgnoreAnchorPointForPosition(true);
    setAnchorPoint({0.5f, 0.5f});
    setContentSize(Stage::instance().winSize());
}

Layer::Layer() {
    setIgnoreAnchorPointForPosition(true);
    setAnchorPoint({0.5f, 0.5f});
    setContentSize(Stage::instance().winSize());
}

} // namespace mz
