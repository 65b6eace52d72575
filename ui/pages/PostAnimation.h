#pragma once

#include "core/ParameterLayout.h"
#include "dsp/KUnitSection.h"

#include <juce_core/juce_core.h>

#include <array>
#include <cstdint>
#include <vector>

class QuentarixProcessor;

namespace qtx::ui
{
class SpectrumAnalyzer;

/** What the K-7730 page's screens and lamps show: module activities, scope, spectrum, sparks,
    stars and the globe, eased one editor tick at a time from what the processor and the
    analyzer publish. Message thread only; a tick allocates nothing. */
class PostAnimation
{
public:
    struct Spark
    {
        float x, y, vx, vy, life, size; // y is the height above the screen's bottom, 0..1
    };

    struct Star
    {
        float x, y, life, size;
    };

    static constexpr int scopeSize = 1024;
    static constexpr int numBands = 64;
    static constexpr size_t maxSparks = 380;
    static constexpr size_t maxStars = 70;

    explicit PostAnimation (const QuentarixProcessor& processor);

    /** One editor tick. `running` says which modules are switched on (none while bypassed);
        a null analyzer leaves the scope, spectrum and level as they were. */
    void step (const QuentarixProcessor& processor, const SpectrumAnalyzer* analyzer,
               const std::array<bool, numKUnitModules>& running);

    /** The five lamps of a section's strip, top to bottom, each 0..1. */
    std::array<float, 5> lampValues (int section) const;
    /** The section lamp: the strip's brightest lamp; CHAOS dims as its modules take over. */
    float sectionLampValue (int section) const;
    /** The output level shown on the main screen, in dB (-100 for silence). */
    float outputDb = -100.0f;

    std::array<float, scopeSize> scope {};
    std::array<float, numBands> bands {};
    std::array<float, numBands> peaks {};
    std::array<float, numKUnitModules> activity {};
    float level = 0.0f, lowLevel = 0.0f, flash = 0.0f, globePhase = 0.0f, globeTilt = 0.3f, drop = 0.0f, scan = 0.0f;
    std::array<float, 4> modValue {};
    std::vector<Spark> sparks;
    std::array<KUnitGrainRecord, KUnitSection::numGrainVoices> grains {};
    std::vector<Star> stars;
    float grainFill = 0.0f, inputPeak = 0.0f; // of the unit after the EQ
    uint32_t lastAttackCount = 0;
    juce::Random random { 8265 };

private:
    void stepActivities (const KUnitSection::Meters& pre, const KUnitSection::Meters& post,
                         const std::array<bool, numKUnitModules>& running);
    void stepAnalyzer (const SpectrumAnalyzer& analyzer);
    void stepLowLevel (float lowBandLevel);
    void stepSparks (bool attack);
    void stepStars (bool attack);
    float uniform();

    float act (int module) const { return activity[(size_t) module]; }
};
} // namespace qtx::ui
