/*
 * Turns what the processor and the spectrum analyzer publish into the slowly moving values the
 * K-7730 page draws. step reads one meter record from each section, eases module activities,
 * modulator values and levels toward them, then spawns, moves and culls sparks and stars whose
 * numbers grow with the level and with certain module activities. An attack is any change in the
 * processor's attack counter since the last tick: it sets flash to 1 and adds extra sparks and
 * stars. lampValues and sectionLampValue only read the eased state, so they show what the last
 * step left.
 */
#include "ui/pages/PostAnimation.h"

#include "core/KUnitRouting.h"
#include "core/QuentarixProcessor.h"
#include "ui/pages/SpectrumAnalyzer.h"

#include <algorithm>
#include <cmath>

namespace qtx::ui
{
namespace
{
using M = KUnitSection::Module;

/** 20 log10 of a level, -100 for silence (and never below). */
float levelDb (float level)
{
    // A level of 1 gives 0 dB and 0.01 gives -40 dB, while 1e-6 would give -120 and is held at
    // -100. Zero or negative levels never reach log10, which would give -inf or NaN.
    return level > 0.0f ? std::max (-100.0f, 20.0f * std::log10 (level)) : -100.0f;
}

/** Eases toward a target, faster one way than the other. */
void ease (float& value, float target, float rising, float falling)
{
    // The gap shrinks by the chosen fraction each tick: rising from 0 toward 1 at 0.6 gives 0.6
    // and then 0.84, so with a smaller falling rate a value jumps up and dies away slowly.
    value += (target - value) * (target > value ? rising : falling);
}
} // namespace

PostAnimation::PostAnimation (const QuentarixProcessor& processor)
    : lastAttackCount ((uint32_t) processor.attackCount.load()) // attacks before the page existed do not flash
{
    // Both capacities are above maxSparks and maxStars, so push_back during a tick never
    // reallocates.
    sparks.reserve (400);
    stars.reserve (80);
}

void PostAnimation::step (const QuentarixProcessor& processor, const SpectrumAnalyzer* analyzer,
                          const std::array<bool, numKUnitModules>& running)
{
    // One whole record of each section per tick, as its last call left it.
    const auto& pre = processor.preAmpSection.publishedMeters.read();
    const auto& post = processor.postSection.publishedMeters.read();
    stepActivities (pre, post, running);

    // modValue follows the post section's modulators at 0.3 a tick; modValue[2] later tilts the
    // globe.
    for (size_t g = 0; g < modValue.size(); ++g)
        modValue[g] += (post.modulatorValue[g] - modValue[g]) * 0.3f;
    drop += (juce::jlimit (0.0f, 1.0f, post.singularityDrop) - drop) * 0.2f;

    if (analyzer != nullptr)
        stepAnalyzer (*analyzer);

    // lowLevel and outputDb come from the processor itself, so they keep moving even when the
    // analyzer is null.
    stepLowLevel (processor.lowBandLevel.load());
    outputDb = levelDb (processor.outputLevel.load());

    const auto attacks = (uint32_t) processor.attackCount.load();
    // Any difference counts as one attack, however far the counter moved between ticks. Flash then
    // decays by 0.85 a tick, to about 0.2 after ten ticks.
    const bool attack = attacks != lastAttackCount;
    flash = attack ? 1.0f : flash * 0.85f;
    lastAttackCount = attacks;

    stepSparks (attack);
    grains = post.grainRecords;
    grainFill = post.grainFill;
    inputPeak = post.inputPeak;

    // The globe always turns at least 0.008 a tick; chaos, drift, singularity and the level each
    // add speed.
    globePhase += 0.05f * act (M::chaosModule) + 0.008f + 0.03f * act (M::driftModule) + 0.02f * level
                  + 0.1f * act (M::singularityModule);
    // The tilt swings 0.1 either way around 0.35, plus a quarter of modulator 2.
    globeTilt = 0.1f * std::sin (0.3f * globePhase) + 0.25f * modValue[2] + 0.35f;

    stepStars (attack);

    // scan runs from -0.1 to past 1.1 and wraps, so each sweep starts and ends off the 0..1
    // screen. At silence one sweep takes about 200 ticks (1.2 / 0.006).
    scan += 0.02f * level + 0.006f;
    if (scan > 1.1f)
        scan = -0.1f;
}

void PostAnimation::stepActivities (const KUnitSection::Meters& pre, const KUnitSection::Meters& post,
                                    const std::array<bool, numKUnitModules>& running)
{
    for (size_t i = 0; i < activity.size(); ++i)
    {
        // kUnitPreAmpFlags says whether module i's activity is metered by the pre-amp section or
        // the post section.
        const auto& unit = kUnitPreAmpFlags[i] ? pre : post;
        // A module that is switched off eases down to 0 at 0.12 a tick instead of going dark at
        // once.
        const float target = running[i] ? unit.moduleActivity[i] : 0.0f;
        ease (activity[i], target, 0.6f, 0.12f);
    }
}

void PostAnimation::stepAnalyzer (const SpectrumAnalyzer& analyzer)
{
    analyzer.copyLatest (scope.data(), scopeSize);

    for (size_t b = 0; b < bands.size(); ++b)
    {
        bands[b] = analyzer.bands[b];
        // Peak hold: each peak falls 0.012 a tick unless its band rises above it.
        peaks[b] = std::max (peaks[b] - 0.012f, bands[b]);
    }

    // The rms is scaled by 4 and clamped, so an rms of 0.25 or more gives full level.
    level += (juce::jlimit (0.0f, 1.0f, 4.0f * analyzer.rms) - level) * 0.4f;
}

void PostAnimation::stepLowLevel (float lowBandLevel)
{
    // Maps -48 dB to 0 and -12 dB to 1; for example, -30 dB gives 18 / 36 = 0.5.
    const float v = juce::jlimit (0.0f, 1.0f, (levelDb (lowBandLevel) + 48.0f) / 36.0f);
    ease (lowLevel, v, 0.5f, 0.12f);
}

float PostAnimation::uniform()
{
    // Keeps every draw strictly below 1.
    return std::min (random.nextFloat(), 0.9999999f);
}

void PostAnimation::stepSparks (bool attack)
{
    // For example, level 0.5 with grain and memory idle asks for 11 sparks, or 23 on an attack;
    // the loop stops at maxSparks.
    const int wanted = (int) (22.0f * level + 18.0f * (act (M::grainModule) + act (M::memoryModule))) + (attack ? 12 : 0);

    for (int n = 0; n < wanted && sparks.size() < maxSparks; ++n)
    {
        const float u1 = uniform(), u2 = uniform(), u3 = uniform(), u4 = uniform();
        const float u5 = uniform(), u6 = uniform(), u7 = uniform();
        const float spread = random.nextBool() ? 1.0f : 0.3f;
        // The mean of three draws clusters near 0.5, so its distance from 0.5 is usually small and
        // most sparks start low. The 0.3 spread on about half of them keeps those lower still, and
        // 0.18 is the floor.
        const float height = 2.0f * std::abs ((u2 + u3 + u4) / 3.0f - 0.5f) * (0.7f * level + 0.25f) * spread + 0.18f;
        // Sparks start near the right edge (x 0.75..1) and drift left, faster with time. u6 is
        // centred on 0.45, so the vertical drift leans upward; mutate widens it. Sizes run from 2
        // to 5.
        sparks.push_back ({ 0.75f + 0.25f * u1, height, -(2.0f * act (M::timeModule) + 1.0f) * (0.006f * u5 + 0.002f),
                            (4.0f * act (M::mutateModule) + 1.0f) * (u6 - 0.45f) * 0.003f, 1.0f, 3.0f * u7 + 2.0f });
    }

    // With feedback and memory idle, life falls 0.042 a tick (about 24 ticks). If either is fully
    // active it falls only 0.012 (about 84 ticks).
    const float fade = (1.0f - act (M::feedbackModule)) * 0.03f * (1.0f - act (M::memoryModule)) + 0.012f;
    for (auto& s : sparks)
    {
        s.x += s.vx;
        s.y += s.vy;
        s.life -= fade;
    }

    // vx is always negative, so sparks leave only through the left, the bottom or the top, or when
    // their life runs out.
    sparks.erase (std::remove_if (sparks.begin(), sparks.end(),
                                  [] (const Spark& s) { return s.life <= 0.0f || s.x < 0.0f || s.y < 0.0f || s.y > 1.0f; }),
                  sparks.end());
}

void PostAnimation::stepStars (bool attack)
{
    // Level 1 with city idle adds 3 stars a tick. A star's life starts between 0.6 and 1 and falls
    // 0.035 a tick, so it lasts 17 to 28 ticks.
    const int wanted = (int) (3.0f * level + 4.0f * act (M::cityModule)) + (attack ? 6 : 0);

    for (int n = 0; n < wanted && stars.size() < maxStars; ++n)
    {
        const float u1 = uniform(), u2 = uniform(), u3 = uniform(), u4 = uniform();
        stars.push_back ({ u1, 0.65f * u2 + 0.25f, 0.4f * u3 + 0.6f, 3.0f * u4 + 2.0f });
    }

    for (auto& s : stars)
        s.life -= 0.035f;

    stars.erase (std::remove_if (stars.begin(), stars.end(), [] (const Star& s) { return s.life <= 0.0f; }), stars.end());
}

// Any section other than 0, 1 and 2 takes the default strip. All five values are clamped
// afterwards, so three times inputPeak saturates from an input peak of about 0.33.
std::array<float, 5> PostAnimation::lampValues (int section) const
{
    std::array<float, 5> v {};
    switch (section)
    {
        case 0:
            // Where two modules share one lamp, the lamp shows the more active of the two.
            v = { act (M::synthModule), std::max (act (M::octaveModule), act (M::fmModule)), act (M::detuneModule),
                  act (M::formantModule), act (M::ghostModule) };
            break;
        case 1:
            v = { grainFill, act (M::memoryModule), act (M::mutateModule),
                  std::max (act (M::timeModule), act (M::feedbackModule)), 3.0f * inputPeak };
            break;
        case 2:
            v = { act (M::smearModule), act (M::sizeModule), act (M::resonanceModule), act (M::filterModule),
                  act (M::shimmerModule) };
            break;
        default:
            v = { act (M::driftModule), act (M::chaosModule), act (M::singularityModule), drop, act (M::cityModule) };
            break;
    }

    for (auto& x : v)
        x = juce::jlimit (0.0f, 1.0f, x);
    return v;
}

float PostAnimation::sectionLampValue (int section) const
{
    // Section 3's lamp dims instead: chaos at full leaves 0.5, and singularity at full turns it
    // off.
    if (section == 3)
        return 1.0f - juce::jlimit (0.0f, 1.0f, 0.5f * act (M::chaosModule) + act (M::singularityModule));

    const auto v = lampValues (section);
    return *std::max_element (v.begin(), v.end());
}
} // namespace qtx::ui
