#pragma once

#include "engine/base/Ref.h"

#include <cstddef>
#include <utility>

namespace rr {

// Smart pointer over an intrusive count: copying retains, destruction releases.
template <class T> class RefPtr {
public:
    RefPtr() = default;
    RefPtr(std::nullptr_t) {}
    RefPtr(T* object) : m_ptr(object) {
        if (m_ptr) {
            m_ptr->retain();
        }
    }
    RefPtr(const RefPtr& other) : RefPtr(other.m_ptr) {}
    RefPtr(RefPtr&& other) noexcept : m_ptr(std::exchange(other.m_ptr, nullptr)) {}
    template <class U> RefPtr(const RefPtr<U>& other) : RefPtr(static_cast<T*>(other.get())) {}
    template <class U> RefPtr(RefPtr<U>&& other) noexcept : m_ptr(static_cast<T*>(other.detach())) {}
    ~RefPtr() { reset(); }

    RefPtr& operator=(RefPtr other) noexcept {
        std::swap(m_ptr, other.m_ptr);
        return *this;
    }

    void reset() {
        if (T* old = std::exchange(m_ptr, nullptr)) {
            old->release();
        }
    }
    // Gives up ownership without releasing; the caller takes over one reference.
    T* detach() { return std::exchange(m_ptr, nullptr); }

    T* get() const { return m_ptr; }
    T* operator->() const { return m_ptr; }
    T& operator*() const { return *m_ptr; }
    explicit operator bool() const { return m_ptr != nullptr; }
    operator T*() const { return m_ptr; }

private:
    T* m_ptr = nullptr;
};

// Allocates and holds a new object; the usual way to construct any Ref type.
template <class T, class... Args> RefPtr<T> makeRef(Args&&... args) {
    return RefPtr<T>(new T(std::forward<Args>(args)...));
}

} // namespace rr
