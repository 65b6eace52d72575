#pragma once

#include <atomic>

namespace qtx::test
{

/** Every JUCE assertion fails the running test (see TestMain.cpp), except inside one of these:
    for tests that feed JUCE what it asserts on, on purpose. */
inline std::atomic<int> juceAssertionsAllowed { 0 };

struct ScopedJuceAssertionsAllowed
{
    ScopedJuceAssertionsAllowed() { ++juceAssertionsAllowed; }
    ~ScopedJuceAssertionsAllowed() { --juceAssertionsAllowed; }
    ScopedJuceAssertionsAllowed (const ScopedJuceAssertionsAllowed&) = delete;
    ScopedJuceAssertionsAllowed& operator= (const ScopedJuceAssertionsAllowed&) = delete;
};

} // namespace qtx::test
