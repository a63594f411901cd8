#pragma once
// The fixed chain of scenes: each scene class with its factory and where its
// back, next and home buttons lead, with the fade of each change.
#include <memory>
#include <span>
#include <string>

#include "engine/nodes/scene.h"

using SceneFactory = std::unique_ptr<mz::Scene> (*)();

struct SceneLink {
    const char* name;       // the scene class
    SceneFactory create;    // null: nothing to make; going there starts `from` again
    const char* back;       // previous scene, or null
    const char* next;       // next scene, or null
    const char* home;       // home button target, or null
    float fade;             // seconds of the fade out of this scene
};

// The chain the frame navigates; the game installs its table at start-up
// (until then every lookup fails). The span must outlive its use.
void setSceneChain(std::span<const SceneLink> chain);
std::span<const SceneLink> sceneChain();
const SceneLink* findScene(const std::string& name);
// A new scene of that class; null when it is unknown or has no factory.
std::unique_ptr<mz::Scene> createScene(const std::string& name);
// The first scene after the start-up scene that exists.
const char* firstPlayableScene();
// The scene the start-up scene hands over to: the one the program was told
// to start at, else the first playable one.
void setStartScene(const std::string& name);
std::string sceneAfterPolicy();

// Stands a factory in for a chain scene (tests put a stub in place of a
// kitchen's neighbour); null removes it.
void overrideSceneFactory(const std::string& name, SceneFactory factory);
void clearSceneFactoryOverrides();

enum class SceneExit { Back, Next, Home };
// Replaces the running scene with a new instance of the target of `from`
// through its fade. A target that cannot be made leads to a new `from` instead.
void goToLinkedScene(const std::string& from, SceneExit exit);
