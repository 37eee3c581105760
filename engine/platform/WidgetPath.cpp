/*
 * Finds the node a script path names and the point to touch on it. The path is split into names,
 * the scene tree is searched for the first name, and the remaining names are followed down through
 * direct children from each hit.
 */
#include "engine/platform/WidgetPath.h"

#include "engine/scene/Scene.h"

#include <sstream>
#include <vector>

namespace rr {
namespace {

// Empty names are dropped, so "/Panel_Menu//Button_Go/" gives the same two parts as
// "Panel_Menu/Button_Go".
std::vector<std::string> splitPath(const std::string& path) {
    std::vector<std::string> parts;
    std::stringstream stream(path);
    std::string part;
    while (std::getline(stream, part, '/')) {
        if (!part.empty()) {
            parts.push_back(part);
        }
    }
    return parts;
}

// Starts at index 1 because collect has already matched parts[0]; a path of one name returns the
// start node itself.
Node* followRest(Node* start, const std::vector<std::string>& parts) {
    Node* node = start;
    for (size_t i = 1; i < parts.size() && node; ++i) {
        node = node->getChildByName(parts[i]);
    }
    return node;
}

// Walks in draw order, so the last match found is the front-most one.
void collect(Node* node, const std::vector<std::string>& parts, Node*& best) {
    // Both loops share i: children with negative z are visited before the node, the rest after it.
    // This split relies on the children being ordered by local z.
    const auto& children = node->getChildren();
    size_t i = 0;
    for (; i < children.size() && children[i]->getLocalZOrder() < 0; ++i) {
        collect(children[i].get(), parts, best);
    }
    if (node->getName() == parts[0]) {
        Node* match = followRest(node, parts);
        if (match && match->isVisibleInTree()) {
            best = match;
        }
    }
    for (; i < children.size(); ++i) {
        collect(children[i].get(), parts, best);
    }
}

} // namespace

Node* findWidgetByPath(Scene* scene, const std::string& path) {
    std::vector<std::string> parts = splitPath(path);
    // Also protects collect, which reads parts[0] unchecked.
    if (!scene || parts.empty()) {
        return nullptr;
    }
    Node* best = nullptr;
    collect(scene, parts, best);
    return best;
}

Vec2 worldCentreOf(const Node* node) {
    const Size& size = node->getContentSize();
    return node->convertToWorldSpace({size.width * 0.5f, size.height * 0.5f});
}

} // namespace rr
