#include "engine/base/SharedLibrary.h"

#include <dlfcn.h>

namespace rr {

bool SharedLibrary::open(const std::string& name, std::string& error) {
    // Local: the library's symbols do not join the program's, so nothing else binds to them by accident.
    m_handle = dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!m_handle) {
        const char* why = dlerror();
        error = why ? why : name + ": cannot be opened";
        return false;
    }
    m_name = name;
    return true;
}

void* SharedLibrary::find(const char* symbol, std::string& error) const {
    if (!m_handle) {
        error = std::string("no library open to find ") + symbol + " in";
        return nullptr;
    }
    void* address = dlsym(m_handle, symbol);
    if (!address) {
        error = m_name + " lacks " + symbol;
    }
    return address;
}

} // namespace rr
