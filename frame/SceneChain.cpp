/*
 * Looks scenes up by name in a table the game installs, makes them and moves between them.
 * createScene asks the overrides first and the table second, and goToLinkedScene uses it for both
 * the target and the fallback. The table is only borrowed, while overrides and the start scene are
 * kept here until they are cleared.
 */
#include "frame/SceneChain.h"

#include <array>
#include <map>

#include "engine/director/director.h"
#include "engine/core/log.h"


namespace {
std::span<const SceneLink> installedChain;
}

void setSceneChain(std::span<const SceneLink> chain) { installedChain = chain; }
std::span<const SceneLink> sceneChain() { return installedChain; }

// Compares names by content and returns a pointer into the installed table, or null if the name is
// unknown.
const SceneLink* findScene(const std::string& name) {
    for (const auto& s : installedChain)
        if (name == s.name) return &s;
    return nullptr;
}

namespace {
// Built at the first call, so an override can be registered before this file's own globals are set
// up.
std::map<std::string, SceneFactory>& overrides() {
    static std::map<std::string, SceneFactory> o;
    return o;
}
} // namespace

void overrideSceneFactory(const std::string& name, SceneFactory factory) {
    if (factory) overrides()[name] = factory;
    else overrides().erase(name);
}

void clearSceneFactoryOverrides() { overrides().clear(); }

std::unique_ptr<mz::Scene> createScene(const std::string& name) {
    // An override works even for a name the chain does not hold.
    if (auto it = overrides().find(name); it != overrides().end()) return it->second();
    const SceneLink* s = findScene(name);
    if (!s || !s->create) return nullptr;
    return s->create();
}

const char* firstPlayableScene() {
    // "Policy" is skipped because it is the scene handing over; choosing it would lead back to
    // itself.
    for (const auto& s : installedChain)
        if (s.create && std::string_view(s.name) != "Policy") return s.name;
    return nullptr;
}

namespace {
std::string startScene;
}

void setStartScene(const std::string& name) { startScene = name; }

std::string sceneAfterPolicy() {
    // A start name that is unknown or has no factory in the table is passed over for the first
    // playable scene; overrides are not considered here.
    if (!startScene.empty() && findScene(startScene) && findScene(startScene)->create) return startScene;
    const char* first = firstPlayableScene();
    return first ? first : "";
}

void goToLinkedScene(const std::string& from, SceneExit exit) {
    const SceneLink* link = findScene(from);
    if (!link) return;
    const char* to = exit == SceneExit::Back ? link->back : exit == SceneExit::Next ? link->next : link->home;
    auto scene = to ? createScene(to) : nullptr;
    if (!scene) {
        mz::log("scene %s not built yet; %s starts again", to ? to : "(none)", from.c_str());
        // The fallback keeps the fade of the `from` row, since that is the scene being left either
        // way.
        scene = createScene(from);
    }
    if (scene) mz::Director::instance().replaceScene(std::move(scene), link->fade);
}
