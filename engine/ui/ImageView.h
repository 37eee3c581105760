#pragma once

#include "engine/ui/Widget.h"
#include "engine/ui/WidgetImage.h"

namespace rr::ui {

// A picture widget. Its content size follows the image unless ignoreContentAdaptWithSize(false) keeps a
// set size, over which the image is stretched. Not touch-enabled unless asked.
class ImageView : public Widget {
public:
    static RefPtr<ImageView> create();
    // Null when the image is missing (with a log line), like a sprite.
    static RefPtr<ImageView> create(const std::string& name, TextureResType type = TextureResType::LOCAL);

    // A missing image logs a line and leaves the view empty (size kept).
    void loadTexture(const std::string& name, TextureResType type = TextureResType::LOCAL);
    const std::string& getTextureName() const { return m_image.getName(); }

    void ignoreContentAdaptWithSize(bool ignore) override;
    void draw(Renderer* renderer, const AffineTransform& transform, uint32_t flags) override;
    void forEachImage(const std::function<void(WidgetImage&)>& visit) override { visit(m_image); }

protected:
    ImageView() = default;

private:
    WidgetImage m_image;
};

} // namespace rr::ui
