#pragma once

namespace rr::ui {

// A way the key focus moves (see KeyFocus).
enum class FocusMove { Up, Down, Left, Right };

} // namespace rr::ui
