/*
 * Helpers shared by the processor tests. They set and read parameters by ID in real units, put the
 * processor into known section states, synthesise a repeatable guitar-like signal and push a mono
 * signal through processBlock in host-sized pieces. A test usually sets parameters, calls
 * prepareToPlay, then calls processInBlocks. That call keeps one processor's state running from
 * block to block, so behaviour at block boundaries is exercised.
 */
#pragma once

#include "core/QuentarixProcessor.h"

#include <cmath>
#include <vector>

namespace qtx::test
{

inline void setParameter (QuentarixProcessor& processor, const juce::String& id, float value)
{
    // The value is given in the parameter's own units (dB, 0/1 switch, percent) and converted to
    // the normalised 0..1 range before the host is notified, so listeners see the change as they
    // would see automation.
    auto* parameter = processor.apvts.getParameter (id);
    jassert (parameter != nullptr);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}

inline float getParameter (QuentarixProcessor& processor, const juce::String& id)
{
    // Reads the raw atomic value in real units, the same value the audio thread reads; the ID must
    // exist.
    return processor.apvts.getRawParameterValue (id)->load();
}

/** Everything that colours the sound switched off, so the output is the input. */
inline void makeTransparent (QuentarixProcessor& processor)
{
    for (const char* id : { "gateOn", "ampOn", "eqOn", "limitOn" })
        setParameter (processor, id, 0.0f);

    setParameter (processor, "cabBypass", 1.0f);
}

/** Every section and every K-unit module on, at half mix, nothing bypassed. */
inline void switchEverySectionOn (QuentarixProcessor& processor)
{
    for (const char* id : { "gateOn", "compOn", "doublerOn", "synOn", "cityOn", "ampOn", "eqOn", "limitOn", "cabBOn" })
        setParameter (processor, id, 1.0f);

    for (const char* id : { "bypass", "preBypass", "cabBypass", "postBypass" })
        setParameter (processor, id, 0.0f);

    for (int i = 0; i < numKUnitModules; ++i)
    {
        const auto stem = kUnitParameterStem (i);
        setParameter (processor, stem + "On", 1.0f);
        setParameter (processor, stem + "Mix", 50.0f);
    }
}

/** A guitar-like test tone: a decaying plucked note every 0.25 s. */
inline std::vector<float> pluckedRiff (double sampleRate, int numSamples, float peak = 0.4f)
{
    std::vector<float> x ((size_t) numSamples);
    const double notes[] { 82.4, 110.0, 146.8, 196.0 };
    // At 48 kHz a note lasts 12000 samples; t restarts at zero for each note, so every note begins
    // with a fresh attack and the four pitches repeat in order.
    const int noteLength = (int) (0.25 * sampleRate);

    for (int i = 0; i < numSamples; ++i)
    {
        const int note = i / noteLength;
        const double t = (i % noteLength) / sampleRate;
        const double f = notes[note % 4];
        double v = 0.0;
        // Eight harmonics at 1/h amplitude give a bright, saw-like tone; exp(-10 t) brings each
        // note down to about 8 % (e^-2.5) by its end at 0.25 s.
        for (int h = 1; h <= 8; ++h)
            v += std::sin (2.0 * juce::MathConstants<double>::pi * f * h * t) / h;
        x[(size_t) i] = (float) (peak * 0.6 * v * std::exp (-10.0 * t));
    }

    return x;
}

/** Processes `input` (mono, fed to both input channels) in blocks of the given sizes, cycling through them. */
inline juce::AudioBuffer<float> processInBlocks (QuentarixProcessor& processor, const std::vector<float>& input,
                                                 const std::vector<int>& blockSizes)
{
    const int total = (int) input.size();
    juce::AudioBuffer<float> output (2, total);
    juce::MidiBuffer midi;
    size_t which = 0;

    for (int pos = 0; pos < total;)
    {
        // Block sizes cycle in order, e.g. {1, 7, 100} gives 1, 7, 100, 1, 7 and so on; the last
        // block is cut to whatever input remains.
        const int len = std::min (blockSizes[which++ % blockSizes.size()], total - pos);
        juce::AudioBuffer<float> block (2, len);
        for (int ch = 0; ch < 2; ++ch)
            block.copyFrom (ch, 0, input.data() + pos, len);

        // The same processor carries its state through every call, so the output shows whether
        // processing depends on where the blocks are cut.
        processor.processBlock (block, midi);

        for (int ch = 0; ch < 2; ++ch)
            output.copyFrom (ch, pos, block, ch, 0, len);
        pos += len;
    }

    return output;
}

} // namespace qtx::test
