#pragma once

#include "engine/scene/Node.h"
#include "engine/ui/Widget.h"

namespace rr::ui {
class Button;
class Text;
} // namespace rr::ui

// The map page's world board corner, across from the Go button: the world record of the shown map with
// the current car (holder and distance, once the board has said) over the ghost selector (own best, world
// record, pro: the choices this map and car have; hidden while the own best is the only one). It asks the
// board through the screen table and never waits for it.
class WorldRecordLine : public rr::Node {
public:
    // `go` is the page's Go button: the selector is drawn like it, smaller, in the other corner.
    static rr::RefPtr<WorldRecordLine> create(rr::ui::Button* go, const rr::Size& visibleSize);

    void setMap(int map);
    // Places the line and the selector for the visible area.
    void place(const rr::Size& visibleSize);

private:
    WorldRecordLine() = default;
    bool init(rr::ui::Button* go, const rr::Size& visibleSize);
    void refresh();
    void nextGhost(rr::Ref* sender, rr::ui::Widget::TouchEventType type);

    int m_iMapId = 1;
    rr::ui::Button* m_pGo = nullptr;       // the page's
    rr::ui::Text* m_pRecord = nullptr;     // a child
    rr::ui::Button* m_pSelector = nullptr; // a child
};
