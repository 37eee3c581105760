/*
 * Holds the process-wide application pointer and the surface attributes; constructing an
 * application registers it without taking ownership.
 */
#include "engine/platform/Application.h"

namespace rr {
namespace {

Application* g_instance = nullptr;
GLContextAttrs g_attrs;

} // namespace

Application* Application::getInstance() {
    return g_instance;
}

Application::Application() {
    g_instance = this;
}

Application::~Application() {
    // An object constructed later may hold the slot; its registration must survive.
    if (g_instance == this) {
        g_instance = nullptr;
    }
}

void Application::setGLContextAttrs(const GLContextAttrs& attrs) {
    g_attrs = attrs;
}

GLContextAttrs Application::getGLContextAttrs() {
    return g_attrs;
}

} // namespace rr
