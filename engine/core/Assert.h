#pragma once
#include <cstdio>
#include <cstdlib>

// Engine invariants: checked in debug and sanitizer builds (ENG_ASSERTS on), compiled out in
// release, where the caller's fallback (return nothing, change nothing) stands.
#if !defined(ENG_ASSERTS) && !defined(NDEBUG)
#define ENG_ASSERTS 1
#endif

#if defined(ENG_ASSERTS) && ENG_ASSERTS
#define ENG_ASSERT(cond, message)                                                                   \
    do {                                                                                            \
        if (!(cond)) ::eng::AssertFailed(#cond, message, __FILE__, __LINE__);                       \
    } while (false)
#else
#define ENG_ASSERT(cond, message) \
    do {                          \
    } while (false)
#endif

namespace eng {

[[noreturn]] inline void AssertFailed(const char* cond, const char* message, const char* file, int line) {
    std::fprintf(stderr, "%s:%d: engine invariant broken: %s (%s)\n", file, line, message, cond);
    std::abort();
}

}  // namespace eng
