#pragma once
// The game's scene chain: every scene class with its factory and where its
// buttons lead. The frame only knows the chain it is given; the programs and
// tests install this one before the first scene.
#include <span>

struct SceneLink;

std::span<const SceneLink> gameSceneChain();
// Gives the frame this chain. Cheap and repeatable.
void installGameScenes();
