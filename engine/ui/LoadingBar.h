#pragma once

#include "engine/ui/Widget.h"
#include "engine/ui/WidgetImage.h"

namespace rr::ui {

// A bar that shows a percentage by drawing that part of its image, from the left (or from the right).
// Percentages outside 0..100 are clamped. The content size follows the image unless
// ignoreContentAdaptWithSize(false) keeps a set size.
class LoadingBar : public Widget {
public:
    enum class Direction { LEFT, RIGHT };

    static RefPtr<LoadingBar> create();
    static RefPtr<LoadingBar> create(const std::string& name, TextureResType type = TextureResType::LOCAL,
                                     float percent = 0);

    void loadTexture(const std::string& name, TextureResType type = TextureResType::LOCAL);
    void setPercent(float percent);
    float getPercent() const { return m_percent; }
    void setDirection(Direction direction) { assignDrawn(m_direction, direction); }
    Direction getDirection() const { return m_direction; }

    void ignoreContentAdaptWithSize(bool ignore) override;
    void draw(Renderer* renderer, const AffineTransform& transform, uint32_t flags) override;
    void forEachImage(const std::function<void(WidgetImage&)>& visit) override { visit(m_image); }

protected:
    LoadingBar() = default;

private:
    WidgetImage m_image;
    float m_percent = 100;
    Direction m_direction = Direction::LEFT;
};

} // namespace rr::ui
