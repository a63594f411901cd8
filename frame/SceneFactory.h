#pragma once
// How every scene class is made: the layer allocated without throwing and
// initialised (dropped if that fails), and an engine scene holding it. The
// engine scene and the layer carry the class name, which is what scene
// events and node lookups show. The scene's pictures decode in parallel
// while it is made; it is whole when this returns.
#include <memory>
#include <new>

#include "engine/director/director.h"
#include "engine/nodes/scene.h"
#include "engine/render/texture_cache.h"

template <class T>
std::unique_ptr<T> createSceneLayer() {
    std::unique_ptr<T> layer(new (std::nothrow) T());
    if (!layer || !layer->init()) return nullptr;
    return layer;
}

template <class T>
std::unique_ptr<mz::Scene> createSceneWith(const char* className) {
    mz::TextureCache::DecodeBatch decoding(mz::Director::instance().textureCache());
    auto scene = mz::Scene::create();
    scene->setName(className);
    if (auto layer = T::create()) {
        layer->setName(className);
        scene->addChild(std::move(layer));
    }
    return scene;
}
