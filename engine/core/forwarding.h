#pragma once
// Defines a function of a library opened at first use (SharedLibrary) under
// its own name, so the callers stay as they are: the library's header
// declares it, and this definition looks the real one up once and calls
// it. When the library or the symbol is missing, `failed` runs with the
// library's error and the function returns `fallback`.
//
//   MZ_FORWARD(library(), failed, -1, int, Lib_Open, (int a, char* b), (a, b))
#include "engine/core/shared_library.h"

#define MZ_FORWARD(library, failed, fallback, ret, name, params, args)                  \
    extern "C" ret name params {                                                         \
        static const auto real = reinterpret_cast<decltype(&name)>((library).symbol(#name)); \
        if (!real) {                                                                     \
            failed((library).error());                                                   \
            return fallback;                                                             \
        }                                                                                \
        return real args;                                                                \
    }

#define MZ_FORWARD_VOID(library, failed, name, params, args)                             \
    extern "C" void name params {                                                        \
        static const auto real = reinterpret_cast<decltype(&name)>((library).symbol(#name)); \
        if (!real) {                                                                     \
            failed((library).error());                                                   \
            return;                                                                      \
        }                                                                                \
        real args;                                                                       \
    }
