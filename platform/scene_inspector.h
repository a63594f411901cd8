#pragma once
// What the runner reads off the running scene: where a named node is, for
// scripted touches, and the named nodes with their properties, for dumps.
#include <optional>
#include <string>
#include <vector>

#include "engine/core/math.h"
#include "platform/trace_writer.h"

namespace mz {
class Node;
}

// The node a script names: `path` is {"A", "B"} for "@A/B", a node named B
// with an ancestor named A. Searched in drawing order from the top (the node
// drawn last first), overlay layers and global z-orders included; a node that
// is drawn wins over a hidden one of the same name. Null when none matches.
mz::Node* findScriptNode(mz::Node* root, const std::vector<std::string>& path);

// Centre of the node's bounding box in world (design) coordinates.
mz::Vec2 worldCentre(const mz::Node& node);

// Every named node under and including `root`, depth first, children in
// drawing order. `assetsRoot` (ending in '/') is cut from texture paths.
std::vector<DumpNode> dumpNamedNodes(const mz::Node& root, const std::string& assetsRoot);
