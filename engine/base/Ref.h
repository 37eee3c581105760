#pragma once

#include <cassert>
#include <cstdint>

namespace rr {

// Intrusive reference count. An object starts at zero and lives while at least one RefPtr (or an explicit
// retain) holds it; the last release deletes it. Not thread-safe: every Ref belongs to the main thread.
class Ref {
public:
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;

    void retain() { ++m_referenceCount; }
    void release() {
        assert(m_referenceCount > 0 && "release of an object nobody holds");
        if (--m_referenceCount == 0) {
            delete this;
        }
    }
    uint32_t getReferenceCount() const { return m_referenceCount; }

protected:
    Ref() = default;
    virtual ~Ref() = default;

private:
    uint32_t m_referenceCount = 0;
};

} // namespace rr
