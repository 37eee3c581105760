#pragma once

#include <memory>

namespace rr::ui {

// Space kept free around a widget placed by a linear layout.
struct Margin {
    float left = 0;
    float top = 0;
    float right = 0;
    float bottom = 0;
    constexpr bool operator==(const Margin&) const = default;
};

// Base of the ways a parent panel places a child widget.
class LayoutParameter {
public:
    virtual ~LayoutParameter() = default;
    void setMargin(const Margin& margin) { m_margin = margin; }
    const Margin& getMargin() const { return m_margin; }

private:
    Margin m_margin;
};

// For children of horizontal and vertical panels: the children are laid out one after another (left to
// right, or top to bottom) with their margins; the gravity aligns a child across that direction.
class LinearLayoutParameter : public LayoutParameter {
public:
    enum class LinearGravity { NONE, LEFT, TOP, RIGHT, BOTTOM, CENTER_VERTICAL, CENTER_HORIZONTAL };

    static std::shared_ptr<LinearLayoutParameter> create() {
        return std::make_shared<LinearLayoutParameter>();
    }

    void setGravity(LinearGravity gravity) { m_gravity = gravity; }
    LinearGravity getGravity() const { return m_gravity; }

private:
    LinearGravity m_gravity = LinearGravity::NONE;
};

} // namespace rr::ui
