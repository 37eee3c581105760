// The yardstick for the game's figures: an OpenGL ES 2.0 surface of the game's size that is only cleared
// and swapped, opened the way the game's SDL backend opens its own (offscreen driver or a window).
//   bare_sdl [--offscreen] [--frames N] [--screen WxH] [--screenshot FILE] [--depth]
// The surface has the attributes the game's surface has (RGBA 8888, no depth or stencil); --depth adds
// the 24-bit depth and 8-bit stencil buffers the game asks for but does not use, to see what they cost.
// --screenshot reads the last frame back and writes it as a PNG, as the game's --screenshot does, so that
// whole runs of both programs do the same work around their frames.
#include <GLES2/gl2.h>
#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

struct Options {
    bool offscreen = false;
    long frames = 1;
    int width = 960;
    int height = 540;
    std::string screenshot;
    bool depth = false;
};

bool parseOptions(int argc, char** argv, Options& options) {
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        bool hasValue = i + 1 < argc;
        if (arg == "--offscreen") {
            options.offscreen = true;
        } else if (arg == "--frames" && hasValue) {
            options.frames = std::strtol(argv[++i], nullptr, 10);
        } else if (arg == "--screen" && hasValue) {
            if (std::sscanf(argv[++i], "%dx%d", &options.width, &options.height) != 2) {
                return false;
            }
        } else if (arg == "--depth") {
            options.depth = true;
        } else if (arg == "--screenshot" && hasValue) {
            options.screenshot = argv[++i];
        } else {
            return false;
        }
    }
    return options.frames > 0 && options.width > 0 && options.height > 0;
}

bool saveScreenshot(int width, int height, const std::string& path) {
    const size_t rowBytes = static_cast<size_t>(width) * 4;
    std::vector<unsigned char> pixels(rowBytes * static_cast<size_t>(height));
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(
        pixels.data(), width, height, 32, static_cast<int>(rowBytes), SDL_PIXELFORMAT_RGBA32);
    bool saved = surface && IMG_SavePNG(surface, path.c_str()) == 0;
    SDL_FreeSurface(surface);
    return saved;
}

} // namespace

int main(int argc, char** argv) {
    auto launched = std::chrono::steady_clock::now();
    Options options;
    if (!parseOptions(argc, argv, options)) {
        std::fprintf(
            stderr,
            "usage: bare_sdl [--offscreen] [--frames N] [--screen WxH] [--screenshot FILE] [--depth]\n");
        return 2;
    }
    if (options.offscreen) {
        SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "offscreen", SDL_HINT_OVERRIDE);
    }
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        std::fprintf(stderr, "bare_sdl: cannot start SDL video: %s\n", SDL_GetError());
        return 1;
    }
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, options.depth ? 24 : 0);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, options.depth ? 8 : 0);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    Uint32 flags = SDL_WINDOW_OPENGL | (options.offscreen ? 0u : Uint32(SDL_WINDOW_SHOWN));
    SDL_Window* window = SDL_CreateWindow("bare_sdl", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                          options.width, options.height, flags);
    SDL_GLContext context = window ? SDL_GL_CreateContext(window) : nullptr;
    if (!context) {
        std::fprintf(stderr, "bare_sdl: cannot create an OpenGL ES 2.0 surface: %s\n", SDL_GetError());
        SDL_Quit();
        return 1;
    }
    // Frames as fast as they come: the figures are about drawing, not about waiting for a display.
    SDL_GL_SetSwapInterval(0);

    double firstFrameMs = 0;
    auto framesStart = std::chrono::steady_clock::now();
    for (long frame = 0; frame < options.frames; ++frame) {
        SDL_Event event;
        while (SDL_PollEvent(&event)) {
        }
        glViewport(0, 0, options.width, options.height);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        SDL_GL_SwapWindow(window);
        if (frame == 0) {
            glFinish();
            auto now = std::chrono::steady_clock::now();
            firstFrameMs = std::chrono::duration<double, std::milli>(now - launched).count();
            framesStart = now;
        }
    }
    glFinish();
    double laterFramesMs =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - framesStart).count();

    bool saved =
        options.screenshot.empty() || saveScreenshot(options.width, options.height, options.screenshot);
    std::printf("first_frame_ms %.3f\n", firstFrameMs);
    if (options.frames > 1) {
        std::printf("frame_ms %.4f\n", laterFramesMs / double(options.frames - 1));
    }
    SDL_GL_DeleteContext(context);
    SDL_DestroyWindow(window);
    SDL_Quit();
    if (!saved) {
        std::fprintf(stderr, "bare_sdl: cannot write %s: %s\n", options.screenshot.c_str(), IMG_GetError());
        return 1;
    }
    return 0;
}
