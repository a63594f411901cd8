#include "engine/core/shared_library.h"

#include <dlfcn.h>

namespace mz {

// Left open: code of the library may still run (a sound callback, a thread
// it started) while the process ends.
SharedLibrary::~SharedLibrary() = default;

void* SharedLibrary::openLocked() {
    if (!tried_) {
        tried_ = true;
        handle_ = dlopen(soname_.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!handle_) {
            const char* why = dlerror();
            error_ = "cannot load " + soname_ + ": " + (why ? why : "unknown error");
        }
    }
    return handle_;
}

bool SharedLibrary::load() {
    std::lock_guard lock(mutex_);
    return openLocked() != nullptr;
}

bool SharedLibrary::loaded() const {
    std::lock_guard lock(mutex_);
    return handle_ != nullptr;
}

std::string SharedLibrary::error() const {
    std::lock_guard lock(mutex_);
    return error_;
}

void* SharedLibrary::symbol(const char* name) {
    std::lock_guard lock(mutex_);
    void* handle = openLocked();
    if (!handle) return nullptr;
    dlerror();
    void* address = dlsym(handle, name);
    if (!address) error_ = soname_ + " has no " + name;
    return address;
}

} // namespace mz
