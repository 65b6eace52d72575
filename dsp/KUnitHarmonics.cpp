// The harmonics modules of the K-7730 unit: SYNTH, OCTAVE, DETUNE, FM, GHOST and FORMANT.
#include "dsp/KUnitSection.h"

#include "dsp/CpuTargets.h"

#include <algorithm>
#include <cmath>

namespace qtx
{
namespace
{
/** Three formant frequencies in Hz for each of five vowels. */
constexpr double kFormantVowels[5][3] {
    { 730.0, 1090.0, 2440.0 },
    { 530.0, 1840.0, 2480.0 },
    { 270.0, 2290.0, 3010.0 },
    { 570.0, 840.0, 2410.0 },
    { 300.0, 870.0, 2240.0 },
};
} // namespace

// Designs the fixed parts of the harmonics modules from sampleRate, so prepare sets sampleRate
// before calling it.
void KUnitSection::prepareHarmonics()
{
    // Both tracker stages share one 900 Hz design; trackPitch feeds the first stage's low output
    // into the second, so the two in series cut the upper harmonics before the zero-crossing
    // tests.
    for (auto& filter : trackerFilters)
        FilterDesign::svf (filter.coefficients, sampleRate, 900.0, 0.6);

    // Envelope coefficients with 1 ms attack and 140 ms release time constants; at 48 kHz the
    // attack is exp(-1/48), about 0.979, and a value near 1 keeps most of the old envelope.
    envelopeAttack = (float) std::exp (-1.0 / (0.001 * sampleRate));
    envelopeRelease = (float) std::exp (-1.0 / (0.14 * sampleRate));

    for (auto& shifter : ghostShifters)
        shifter.prepare (sampleRate, 70.0);
    for (auto& shifter : detuneShifters)
        shifter.prepare (sampleRate, 38.0);
    // The longer GHOST tap reads 0.131 s back, so 0.2 s plus a few samples leaves room for it at
    // any sample rate.
    for (auto& line : ghostLines)
        line.prepare ((int) (0.2 * sampleRate) + 8);
    for (auto& damping : ghostDamping)
        FilterDesign::onePoleCoefficient (damping.coefficient, sampleRate, 5200.0);

    FilterDesign::onePoleCoefficient (fmBlocker.coefficient, sampleRate, 110.0);
}

void KUnitSection::resetHarmonicsModule (int module)
{
    // The tracker and voice run while any harmonics module runs, and SYNTH, OCTAVE, FM and
    // FORMANT all read them: clear them only when they stood still, so a module waking under
    // another never cuts a running note, yet every user starts clean after a reset.
    bool othersIdle = true;
    // Walks the six harmonics modules, SYNTH through FORMANT; the module being reset counts as
    // idle, so a module waking alone always clears the tracker.
    for (int other = synthModule; other < grainModule; ++other)
        othersIdle = othersIdle && (other == module || slots[(size_t) other].idle);

    if (othersIdle)
        clearTracker();

    switch (module)
    {
        case detuneModule:
            for (auto& shifter : detuneShifters)
                shifter.clear();
            break;

        case fmModule:
            fmBlocker.clear();
            break;

        case ghostModule:
            for (size_t i = 0; i < 2; ++i)
            {
                ghostShifters[i].clear();
                ghostLines[i].clear();
                ghostDamping[i].clear();
            }
            break;

        case formantModule:
            for (auto& channel : formantFilters)
                for (auto& filter : channel)
                    filter.clear();
            formantCountdown = 0; // the next sample redesigns
            break;

        // SYNTH and OCTAVE own no state beyond the shared tracker and voice, which were handled
        // above.
        default:
            break;
    }
}

void KUnitSection::clearTracker()
{
    for (auto& filter : trackerFilters)
        filter.clear();
    for (auto& filter : voiceFilters)
        filter.clear();

    envelope = 0.0f;
    squareFundamental = 0.0f;
    // squareDown restarts at +1, the value the octave-below square holds before its first toggle.
    squareDown = 1.0f;
    squareUp = 0.0f;
    previousState = 0.0f;
    averageLevel = 0.0f;
}

[[gnu::flatten]] QTX_AVX2_CLONES void KUnitSection::processHarmonicsSection (float* left, float* right, int numSamples)
{
    // With every harmonics module off, the buffers pass through untouched and the tracker does not
    // advance.
    if (! anyActive (synthModule, grainModule))
        return;

    // A 12 ms time constant for the rectified average in trackPitch, computed once per block; at
    // 48 kHz it is about 1/576.
    const float averageCoefficient = 1.0f - std::exp (-1.0f / (0.012f * (float) sampleRate));

    for (int k = 0; k < numSamples; ++k)
    {
        float l = left[k];
        float r = right[k];
        const float mono = 0.5f * (l + r);
        const float mod = modulation[3][(size_t) k];
        const float depth = singularityDepth[(size_t) k];

        // The tracker runs on every sample while any harmonics module is on, so its state stays
        // continuous for whichever module reads it.
        const float level = trackPitch (mono, averageCoefficient);
        const float source = octaveSource (level);

        float voice = 0.0f;
        // The modules chain in fixed order: each later one reads l and r as already changed by the
        // earlier ones, so FORMANT also shapes the voice and the GHOST echoes.
        if (isActive (synthModule) || isActive (octaveModule))
        {
            float dryGain = 1.0f;
            voice = synthVoice (k, source, level, mod, depth, dryGain);
            l = dryGain * l + voice;
            r = dryGain * r + voice;
        }

        if (isActive (fmModule))
            processFm (l, r, mono, voice, level, depth);
        if (isActive (ghostModule))
            processGhost (l, r, mono, mod, depth);
        if (isActive (detuneModule))
            processDetune (l, r, mod, depth);
        if (isActive (formantModule))
            processFormant (l, r, level, mod, depth);

        left[k] = l;
        right[k] = r;
    }
}

float KUnitSection::trackPitch (float mono, float averageCoefficient)
{
    trackerFilters[0].tick (mono);
    trackerFilters[1].tick (trackerFilters[0].low);
    const float x = trackerFilters[1].low;

    const float magnitude = std::abs (mono);
    const float coefficient = magnitude > envelope ? envelopeAttack : envelopeRelease;
    envelope = (envelope - magnitude) * coefficient + magnitude;

    // The hysteresis band scales with loudness: at an envelope of 0.5 it is plus or minus 0.019,
    // and the 0.0015 floor keeps low-level noise from toggling the squares.
    const float threshold = 0.035f * envelope + 0.0015f;

    // Schmitt trigger at the played pitch; its rising edges toggle the octave below.
    if (x > threshold)
        squareFundamental = 1.0f;
    else if (x < -threshold)
        squareFundamental = -1.0f;

    // Only a step from non-positive to positive flips squareDown, so it changes once per cycle of
    // the fundamental and runs at half its frequency.
    if (squareFundamental > 0.0f && previousState <= 0.0f)
        squareDown = -squareDown;
    previousState = squareFundamental;

    // The rectified signal against its own average flips at twice the pitch: the octave above.
    averageLevel += (std::abs (x) - averageLevel) * averageCoefficient;
    const float d = std::abs (x) - averageLevel;
    // The octave-above comparator uses a band 0.4 times as wide as the fundamental's.
    if (d > 0.4f * threshold)
        squareUp = 1.0f;
    else if (d < -0.4f * threshold)
        squareUp = -1.0f;

    // The notes' loudness: four times the envelope, saturating at 1 from an envelope of 0.25 up.
    return std::min (4.0f * envelope, 1.0f);
}

float KUnitSection::octaveSource (float level)
{
    // Without OCTAVE the source is the played pitch, and OCTAVE's ramps are not ticked.
    if (! isActive (octaveModule))
        return squareFundamental;

    auto& slot = slots[octaveModule];
    const float on = slot.on.tick();
    const float g = slot.mix.tick() * on;

    // Rounds the amount ramp's target, not its ticked value, so the choice of 0 octave below, 1
    // played pitch or 2 octave above switches at once instead of passing through the middle
    // choice.
    const int choice = std::clamp ((int) std::round (slot.amount.target), 0, 2);
    const float selected = choice == 0 ? squareDown : (choice == 1 ? squareFundamental : squareUp);

    raiseActivity (octaveModule, level * g);
    // Crossfades from the fundamental square to the chosen one by mix times fade, so a waking or
    // fading OCTAVE glides between them.
    return (1.0f - g) * squareFundamental + g * selected;
}

float KUnitSection::synthVoice (int sampleIndex, float source, float level, float modulationValue, float depth, float& dryGain)
{
    const bool synthActive = isActive (synthModule);
    // With SYNTH off, brightness stays at 0.4 and mix and on at 0, which leaves dryGain at 1.
    float on = 0.0f, mix = 0.0f, brightness = 0.4f;

    if (synthActive)
    {
        const auto ramps = tickRamps (synthModule);
        on = ramps.on;
        mix = ramps.mix;
        brightness = ramps.amount * 0.01f;
    }

    // Redesigns on the first sample of each block and every 16th after it. Example: brightness
    // 0.4, level 1 and no modulation give e = 4.92 and a cutoff near 4.5 kHz; silence gives e =
    // 1.2, about 345 Hz.
    if (sampleIndex % 16 == 0)
    {
        const double e = ((3.8 * brightness + 2.2) * level + 1.2) + 1.5 * modulationValue + 1.5 * depth;
        double cutoff = 150.0 * std::pow (2.0, e);
        // Keeps the cutoff between 60 Hz and 0.42 of the sample rate, below Nyquist.
        cutoff = cutoff < 60.0 ? 60.0 : std::min (cutoff, 0.42 * sampleRate);
        FilterDesign::svf (voiceFilters[0].coefficients, sampleRate, cutoff, 1.25);
        FilterDesign::svf (voiceFilters[1].coefficients, sampleRate, cutoff, 0.8);
    }

    // The square scaled by the tracked level is low-passed twice in series, which rounds its edges
    // into the voice.
    voiceFilters[0].tick (level * source);
    voiceFilters[1].tick (voiceFilters[0].low);

    const auto& octave = slots[octaveModule];
    // With OCTAVE alone the voice enters at 0.55 times OCTAVE's current fade and mix, read without
    // ticking since octaveSource already ticked them this sample.
    const float gain = synthActive ? 1.5f * brightness * on : 0.55f * octave.on.current * octave.mix.current;
    const float voice = gain * voiceFilters[1].low;

    dryGain = 1.0f - 0.9f * mix * on; // OCTAVE alone keeps the dry signal whole
    if (synthActive)
        raiseActivity (synthModule, 2.0f * std::abs (voice));
    return voice;
}

void KUnitSection::processFm (float& left, float& right, float mono, float voice, float level, float depth)
{
    const auto ramps = tickRamps (fmModule);
    // Example: amount 50 without depth gives an index of 9.
    const float index = 0.14f * ramps.amount + 2.0f + 6.0f * depth;
    const float p = index * (mono + voice);
    // The sine of about twice the phase is fed back into its own phase for a denser spectrum than
    // a plain sine; scaling by level makes the result fade with the note.
    const float y = std::sin (std::sin (2.01f * p) * 0.6f + p) * level * 0.5f;
    // The 110 Hz high-pass removes the offset and rumble the folded sine leaves before it is mixed
    // in.
    const float out = fmBlocker.process (y) * ramps.mix * ramps.on;

    left += out;
    right += out;
    raiseActivity (fmModule, 2.0f * std::abs (out));
}

void KUnitSection::processGhost (float& left, float& right, float mono, float modulationValue, float depth)
{
    const auto ramps = tickRamps (ghostModule);
    const float a = ramps.amount * 0.01f;
    const double wobble = 1.0 + 0.003 * modulationValue;
    const double interval = a > 0.55f ? 2.9966 : 1.4983; // the twelfth above 55 %, else the fifth

    // The shifter rings restart empty on wake: fill them through the fade, so the start of
    // the signal in them is not a step that sounds half a window later.
    const float octave = ghostShifters[0].processSample (mono * ramps.on, 2.0 * wobble);
    // The wobble multiplies one ratio and divides the other, so the two shifted voices drift in
    // opposite directions.
    const float fifth = ghostShifters[1].processSample (mono * ramps.on, interval / wobble);

    // Example: amount 100 with full depth gives 0.97, amount 0 without depth 0.32; both stay below
    // 1, so the echoes decay.
    const float feedback = 0.5f * a + 0.32f + 0.15f * depth;
    const float input = fifth * (0.45f * a + 0.25f) + 0.6f * octave;

    // Each line is read before it is written, so a tap hears the input one full delay later; the
    // two channels echo at 87 ms and 131 ms.
    const float tap1 = ghostLines[0].readLinear (0.087 * sampleRate);
    const float tap2 = ghostLines[1].readLinear (0.131 * sampleRate);
    ghostLines[0].write (tap1 * feedback + input);
    ghostLines[1].write (tap2 * feedback + input);

    // The 5200 Hz low-pass darkens what leaves the echo lines, outside their feedback loop.
    const float ghostLeft = ghostDamping[0].process (0.5f * input + tap1);
    const float ghostRight = ghostDamping[1].process (0.5f * input + tap2);
    const float g = ramps.mix * ramps.on;

    left += ghostLeft * g * 0.8f;
    right += ghostRight * g * 0.8f;
    raiseActivity (ghostModule, (std::abs (ghostLeft) + std::abs (ghostRight)) * g * 1.5f);
}

void KUnitSection::processDetune (float& left, float& right, float modulationValue, float depth)
{
    const auto ramps = tickRamps (detuneModule);
    const float a = ramps.amount * 0.01f;
    // Example: amount 50 with no modulation or depth gives 23 cents, a ratio of about 1.0134 up
    // and its reciprocal down.
    const double cents = (40.0 * a + 3.0) * (0.6 * modulationValue + 1.0) + 30.0 * depth;
    const float mid = 0.5f * (left + right) * ramps.on; // fills the restarted rings through the fade

    const float up = detuneShifters[0].processSample (mid, std::pow (2.0, cents / 1200.0));
    const float down = detuneShifters[1].processSample (mid, std::pow (2.0, -cents / 1200.0));
    const float g = ramps.mix * ramps.on;

    // At full mix and fade the dry keeps 0.55 and gains 0.85 of the shifted copy; left carries the
    // upward copy and right the downward one.
    left = (1.0f - 0.45f * g) * left + 0.85f * g * up;
    right = (1.0f - 0.45f * g) * right + 0.85f * g * down;
    raiseActivity (detuneModule, 3.0f * std::abs (up - down) * g);
}

void KUnitSection::processFormant (float& left, float& right, float level, float modulationValue, float depth)
{
    const auto ramps = tickRamps (formantModule);

    // Pre-decrement: a countdown of 0, as a reset leaves it, redesigns on the very next sample,
    // and after that every 24th sample.
    if (--formantCountdown < 1)
    {
        formantCountdown = 24;

        // fmax/fmin also turn a NaN level into a valid table position.
        const float position = std::fmin (std::fmax (0.22f * level + ramps.amount * 0.01f + 0.35f * modulationValue + 0.2f * depth,
                                                     0.0f), 0.999f) * 4.0f;
        // The position stays below 4, so i is at most 3 and j stays inside the table. Example: 2.6
        // gives i = 2, j = 3 and frac = 0.6, moving the first formant from 270 Hz toward 570 Hz to
        // land at 450 Hz.
        const int i = (int) position;
        const int j = std::min (i + 1, 4);
        const double frac = position - (float) i;

        for (int n = 0; n < 3; ++n)
        {
            const double f = kFormantVowels[i][n] + (kFormantVowels[j][n] - kFormantVowels[i][n]) * frac;
            for (auto& channel : formantFilters)
                FilterDesign::svf (channel[(size_t) n].coefficients, sampleRate, f, 7.0 + 3.0 * n);
        }
    }

    float* channels[2] { &left, &right };
    float shaped[2] {};

    for (size_t ch = 0; ch < 2; ++ch)
    {
        auto& filters = formantFilters[ch];
        for (auto& filter : filters)
            filter.tick (*channels[ch]);
        // The band outputs are weighted 1, 0.55 and 0.32, so the higher formants sit lower.
        shaped[ch] = filters[0].band + 0.55f * filters[1].band + 0.32f * filters[2].band;
    }

    const float g = ramps.mix * ramps.on;
    // Crossfades each side by g from dry to 2.6 times the shaped sum; at g = 1 the dry is
    // replaced.
    left += (2.6f * shaped[0] - left) * g;
    right += (2.6f * shaped[1] - right) * g;
    // The meter follows the left channel only.
    raiseActivity (formantModule, 4.0f * std::abs (shaped[0]) * g);
}

} // namespace qtx
