#pragma once

#include "engine/base/FrameDirty.h"
#include "engine/base/RefPtr.h"

#include <cstdint>
#include <memory>
#include <string>
#include <utility>

namespace rr {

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

    // Changing the parameters or the pixels marks the frame dirty.
    void setTexParameters(const TexParams& params) {
        m_params = params, m_paramsChanged = true;
        FrameDirty::mark();
    }
    const TexParams& getTexParameters() const { return m_params; }
    // True once after each change, so a backend re-applies the parameters only when needed.
    bool takeParamsChanged() { return std::exchange(m_paramsChanged, false); }

    BackendData* getBackendData() const { return m_backend.get(); }
    void setBackendData(std::unique_ptr<BackendData> data) {
        m_backend = std::move(data);
        FrameDirty::mark();
    }

private:
    Texture(std::string path, int width, int height)
        : m_path(std::move(path)), m_width(width), m_height(height) {}

    std::string m_path;
    int m_width;
    int m_height;
    TexParams m_params;
    bool m_paramsChanged = true;
    std::unique_ptr<BackendData> m_backend;
};

} // namespace rr
