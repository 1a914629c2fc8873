#pragma once

// VELMAR_TEST_ASAN is defined where the program is built with the address sanitizer: GCC says so
// with a macro of its own, clang through __has_feature.
#if defined(__SANITIZE_ADDRESS__)
#define VELMAR_TEST_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VELMAR_TEST_ASAN 1
#endif
#endif
