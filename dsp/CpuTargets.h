#pragma once

/** Marks a hot function to be compiled twice, for x86-64 CPUs with AVX2 and for every x86-64,
    the faster build chosen once when the program loads; so the portable binary still runs
    everywhere. Elsewhere it is empty. A source whose output must not depend on the build turns
    off fused multiply-adds (-ffp-contract=off): they round once where the baseline rounds twice.
    GCC only: clang wants the attribute on a function's first declaration and reads its
    arguments differently; the clang-built fuzz targets take the portable build. Sanitizer
    builds take it too: the loader runs the clones' resolvers before a sanitizer's runtime has
    started, and an instrumented resolver crashes there. */
#if defined(__x86_64__) && defined(__GNUC__) && ! defined(__clang__) && defined(__linux__) && ! defined(QTX_PORTABLE_BUILD)
 #define QTX_AVX2_CLONES __attribute__ ((target_clones ("arch=x86-64-v3", "default")))
#else
 #define QTX_AVX2_CLONES
#endif
