#pragma once

#include <memory>

namespace shell::update {

// Calls the C library's release function for a handle; a null handle is left alone.
template <auto Release>
struct HandleReleaser {
    template <class T>
    void operator()(T* handle) const {
        if (handle != nullptr) {
            Release(handle);
        }
    }
};

// The owner of a C library handle: move-only, released exactly once.
template <class T, auto Release>
using UniqueHandle = std::unique_ptr<T, HandleReleaser<Release>>;

}  // namespace shell::update
