#pragma once

#include <string>

namespace rr {

// A library opened while the program runs rather than linked: the program starts without paying for it
// (nor for the libraries it pulls in), and goes on without the feature where it is missing. Desktop only;
// the web build links what it uses.
class SharedLibrary {
public:
    // Opens the library by its soname with every symbol resolved now; false with the loader's reason.
    // The library stays loaded for the rest of the process, whatever becomes of this object: libraries
    // with threads and exit handlers of their own (TLS, sound servers) do not survive being unloaded.
    bool open(const std::string& name, std::string& error);
    bool isOpen() const { return m_handle != nullptr; }

    // Points fn at the symbol, typed as its declaration in the library's header; false (and the error
    // names the symbol) where the library lacks it.
    template <typename Function> bool bind(Function*& fn, const char* symbol, std::string& error) {
        fn = reinterpret_cast<Function*>(find(symbol, error));
        return fn != nullptr;
    }

private:
    void* find(const char* symbol, std::string& error) const;

    void* m_handle = nullptr;
    std::string m_name;
};

} // namespace rr
