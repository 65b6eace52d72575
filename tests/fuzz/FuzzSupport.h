#pragma once

#include "core/PresetManager.h"
#include "core/QuentarixProcessor.h"
#include "core/SafeXml.h"

#include <unistd.h>

namespace qtx::fuzz
{

/** One processor for the whole run, prepared like a host would, with presets kept out of the
    user's documents. */
inline QuentarixProcessor& processor()
{
    // Never destroyed: libFuzzer ends the process with exit(), and JUCE's shutdown list is a
    // static of its own that may already be gone by then.
    static auto* initialiser = new juce::ScopedJuceInitialiser_GUI();
    juce::ignoreUnused (initialiser);
    static QuentarixProcessor* instance = []
    {
        qtx::presetFolderOverride() = juce::File::getSpecialLocation (juce::File::tempDirectory)
                                          .getChildFile ("qtx-fuzz-presets").getFullPathName();
        auto* p = new QuentarixProcessor();
        p->prepareToPlay (48000.0, 256);
        return p;
    }();
    return *instance;
}

/** Runs one short block so whatever the input set up is also processed. */
inline void processOneBlock (QuentarixProcessor& p)
{
    juce::AudioBuffer<float> buffer (2, 256);
    juce::MidiBuffer midi;
    for (int i = 0; i < 256; ++i)
        buffer.setSample (0, i, 0.25f * (float) std::sin (0.05 * i));
    buffer.copyFrom (1, 0, buffer, 0, 0, 256);
    p.processBlock (buffer, midi);

    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 256; ++i)
            if (! std::isfinite (buffer.getSample (ch, i)))
                __builtin_trap();
}

/** Stops the run when a tree read from the input nests deeper than outside XML may: the
    parser, the tree and their destructors recurse once per level. */
inline void checkNesting (const juce::ValueTree& tree, int depth = 1)
{
    if (depth > qtx::maxOutsideXmlDepth)
        __builtin_trap();

    for (const auto& child : tree)
        checkNesting (child, depth + 1);
}

/** A scratch file named for this process, so parallel fuzzers do not share it. */
inline juce::File scratchFile (const juce::String& extension)
{
    return juce::File::getSpecialLocation (juce::File::tempDirectory)
        .getChildFile ("qtx-fuzz-" + juce::String ((int) getpid()) + extension);
}

} // namespace qtx::fuzz
