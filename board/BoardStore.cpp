#include "board/BoardStore.h"

#include "board/postgres/PostgresBoardStore.h"
#include "board/sqlite/SqliteBoardStore.h"

namespace {

template <class Store> std::unique_ptr<BoardStore> opened(std::unique_ptr<Store> store, bool ok) {
    return ok ? std::move(store) : nullptr;
}

} // namespace

bool isPostgresLocation(const std::string& where) {
    return where.rfind("postgresql://", 0) == 0 || where.rfind("postgres://", 0) == 0;
}

std::unique_ptr<BoardStore> openBoardStore(const std::string& where, std::string& error) {
    if (isPostgresLocation(where)) {
        auto store = std::make_unique<PostgresBoardStore>(where);
        const bool ok = store->open(BoardStore::kSchemaVersion, error);
        return opened(std::move(store), ok);
    }
    auto store = std::make_unique<SqliteBoardStore>();
    const bool ok = store->open(where, BoardStore::kSchemaVersion, error);
    return opened(std::move(store), ok);
}

bool migrateBoardStore(const std::string& where, int version, std::string& error) {
    if (version < 1 || version > BoardStore::kSchemaVersion) {
        error = "no schema version " + std::to_string(version);
        return false;
    }
    if (isPostgresLocation(where)) {
        return PostgresBoardStore(where).open(version, error);
    }
    return SqliteBoardStore().open(where, version, error);
}
