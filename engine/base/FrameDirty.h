#pragma once

namespace rr {

// Whether the next frame may look different from the last one drawn. Whatever changes what a frame
// shows marks it: a node's geometry, picture, text, colour, opacity or visibility, the tree, a texture's
// pixels, the window. The Director draws a frame only when it is marked (or while actions run or a touch
// is down) and clears the mark; a frame that is not marked keeps the last picture on the screen.
// Main thread only, like the scene tree.
class FrameDirty {
public:
    static void mark() { s_marked = true; }
    static bool isMarked() { return s_marked; }
    // The mark, cleared.
    static bool take() {
        bool marked = s_marked;
        s_marked = false;
        return marked;
    }

private:
    // The first frame is always drawn.
    static inline bool s_marked = true;
};

} // namespace rr
