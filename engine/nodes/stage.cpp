#include "engine/nodes/stage.h"

#include "engine/nodes/action.h"
#include "engine/nodes/node.h"
#include "engine/render/texture_cache.h"
#include "engine/render/view.h"

namespace mz {
namespace {
Stage* current = nullptr;
}

Stage& Stage::instance() {
    if (!current) current = new Stage();
    return *current;
}

bool Stage::alive() { return current != nullptr; }

void Stage::destroyInstance() {
    delete current;
    current = nullptr;
}

Stage::Stage() : textures_(std::make_unique<TextureCache>()) {}

Stage::~Stage() { clear(); }

GLView* Stage::view() {
    // Engine parts that need a view before the game made one get a default.
    if (!view_) view_ = std::make_unique<GLView>("default");
    return view_.get();
}

void Stage::setView(std::unique_ptr<GLView> view) {
    if (view) view_ = std::move(view);
}

Size Stage::winSize() const { return view_ ? view_->getDesignResolutionSize() : Size{960, 640}; }

void Stage::releaseLater(std::unique_ptr<Node> node) {
    if (node) releasePool_.push_back(std::move(node));
}

void Stage::releasePending() {
    // Destructors may release more nodes; keep going until none are left.
    while (!releasePool_.empty()) {
        auto batch = std::move(releasePool_);
        releasePool_.clear();
        batch.clear();
    }
}

void Stage::clear() {
    releasePending();
    actions_.clear();
    scheduler_.clear();
}

} // namespace mz
