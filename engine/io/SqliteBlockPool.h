#pragma once

namespace rr {

// SQLite allocates and frees a few small blocks on every statement it steps (a cursor, a result cell),
// and the game reads a setting for every sound it plays. Installed before SQLite starts, this keeps the
// freed blocks by size and hands them out again, so steady reads stop calling malloc once warm.
// False when SQLite had already started (the blocks then come from malloc as before).
bool installSqliteBlockPool();

} // namespace rr
