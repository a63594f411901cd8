#pragma once
// How every scene class is made: the layer allocated without throwing and
// initialised (dropped if that fails), and an engine scene holding it. The
// engine scene and the layer carry the class name, which is what scene
// events and node lookups show.
#include <memory>
#include <new>

#include "engine/nodes/scene.h"

template <class T>
std::unique_ptr<T> createSceneLayer() {
    std::unique_ptr<T> layer(new (std::nothrow) T());
    if (!layer || !layer->init()) return nullptr;
    return layer;
}

template <class T>
std::unique_ptr<mz::Scene> createSceneWith(const char* className) {
    auto scene = mz::Scene::create();
    scene->setName(className);
    if (auto layer = T::create()) {
        layer->setName(className);
        scene->addChild(std::move(layer));
    }
    return scene;
}
