/*
 * Tries random names until one can be created, and aborts after 100 failures.
 */
#include "support/test_support.h"

#include <cstdlib>
#include <filesystem>
#include <random>

namespace mz::test {

TempDir::TempDir() {
    std::random_device rd;
    auto base = std::filesystem::temp_directory_path();
    for (int attempt = 0; attempt < 100; ++attempt) {
        auto candidate = base / ("mz-test-" + std::to_string(rd()));
        std::error_code ec;
        // False for a directory that already exists, so the destructor never deletes one made by
        // someone else.
        if (std::filesystem::create_directory(candidate, ec)) {
            path_ = candidate;
            return;
        }
    }
    std::abort();
}

TempDir::~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

} // namespace mz::test
