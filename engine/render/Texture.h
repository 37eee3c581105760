#pragma once

#include "engine/base/FrameDirty.h"
#include "engine/base/RefPtr.h"

#include <cstdint>
#include <memory>
#include <string>
#include <utility>

namespace rr {

class VisibleTexels;

enum class TextureFilter { Nearest, Linear };
enum class TextureWrap { ClampToEdge, Repeat };

struct TexParams {
    TextureFilter minFilter = TextureFilter::Linear;
    TextureFilter magFilter = TextureFilter::Linear;
    TextureWrap wrapS = TextureWrap::ClampToEdge;
    TextureWrap wrapT = TextureWrap::ClampToEdge;
    bool operator==(const TexParams&) const = default;
};

// An image known by its size; the renderer backend keeps its pixels on the GPU (or nowhere, headless).
class Texture : public Ref {
public:
    // Backend-owned data (a GL texture name, ...); released with the texture.
    struct BackendData {
        virtual ~BackendData() = default;
    };

    static RefPtr<Texture> create(const std::string& path, int width, int height);

    const std::string& getPath() const { return m_path; }
    int getPixelsWide() const { return m_width; }
    int getPixelsHigh() const { return m_height; }
    void setSize(int width, int height) { m_width = width, m_height = height; }

    // Changing the parameters or the pixels marks the frame dirty and gives the texture a new content id.
    void setTexParameters(const TexParams& params) {
        m_params = params, m_paramsChanged = true;
        contentChanged();
    }
    const TexParams& getTexParameters() const { return m_params; }
    // Every texel fully opaque (an image without an alpha channel), so that a quad of it drawn untinted
    // and at full opacity needs no blending: the backend sets it when it reads the image.
    bool isOpaque() const { return m_opaque; }
    void setOpaque(bool opaque) { m_opaque = opaque; }
    // Where the picture shows at all, once the backend has read its pixels (null until then, and for a
    // picture without see-through parts).
    const VisibleTexels* getVisibleTexels() const { return m_visible.get(); }
    void setVisibleTexels(std::shared_ptr<const VisibleTexels> visible) { m_visible = std::move(visible); }
    // True once after each change, so a backend re-applies the parameters only when needed.
    bool takeParamsChanged() { return std::exchange(m_paramsChanged, false); }

    BackendData* getBackendData() const { return m_backend.get(); }
    void setBackendData(std::unique_ptr<BackendData> data) {
        m_backend = std::move(data);
        contentChanged();
    }
    // Unique to this texture as it is now: no other texture, not even one made later at the same address,
    // and not this one after its pixels or parameters change, has the same id.
    uint64_t getContentId() const { return m_contentId; }
    // For a backend that drew new pixels into the texture in place (a label's next text).
    void pixelsChanged() { contentChanged(); }

private:
    Texture(std::string path, int width, int height)
        : m_path(std::move(path)), m_width(width), m_height(height), m_contentId(nextContentId()) {}
    static uint64_t nextContentId() {
        static uint64_t counter = 0;
        return ++counter;
    }
    void contentChanged() {
        m_contentId = nextContentId();
        FrameDirty::mark();
    }

    std::string m_path;
    int m_width;
    int m_height;
    TexParams m_params;
    bool m_paramsChanged = true;
    bool m_opaque = false;
    std::shared_ptr<const VisibleTexels> m_visible;
    uint64_t m_contentId;
    std::unique_ptr<BackendData> m_backend;
};

} // namespace rr
