#pragma once
// A shared library opened at its first use rather than at start-up. The
// sound mixer, the network and the extra picture formats pull in dozens of
// libraries each; a run that never plays a sound or opens a connection
// should not pay for loading them. Thread-safe.
#include <mutex>
#include <string>

namespace mz {

class SharedLibrary {
public:
    // `soname` as the dynamic loader finds it ("libfoo.so.1").
    explicit SharedLibrary(std::string soname) : soname_(std::move(soname)) {}
    ~SharedLibrary();
    SharedLibrary(const SharedLibrary&) = delete;
    SharedLibrary& operator=(const SharedLibrary&) = delete;

    // The symbol's address, opening the library first; null (and error()
    // says why) when either is missing.
    void* symbol(const char* name);
    // Opens it now; false when it cannot be.
    bool load();
    bool loaded() const;
    std::string error() const;
    const std::string& soname() const { return soname_; }

private:
    void* openLocked();

    const std::string soname_;
    mutable std::mutex mutex_;
    void* handle_ = nullptr;
    bool tried_ = false;
    std::string error_;
};

} // namespace mz
