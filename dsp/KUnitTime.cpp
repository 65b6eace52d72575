// The time modules of the K-7730 unit: GRAIN, MEMORY, TIME, FEEDBACK and MUTATE.
#include "dsp/KUnitSection.h"

#include "dsp/CpuTargets.h"

#include <algorithm>
#include <cmath>

namespace qtx
{
namespace
{

// One interpolated stereo frame from readRecorded; both channels default to silence.
struct StereoRead
{
    float left = 0.0f, right = 0.0f;
};

/** A linearly interpolated read of a two-channel ring at an unwrapped position. The ring was
    written from index 0 since its last reset, so until it is full everything from the write
    index on is unwritten and reads as silence: the ring never needs zero-filling. */
StereoRead readRecorded (const juce::AudioBuffer<float>& ring, double position, int writeIndex, int recorded)
{
    const int length = ring.getNumSamples();
    // Wraps any unwrapped position into 0..length, negative ones included: with length 100,
    // position -3 gives -3 - (-1) * 100 = 97.
    double wrapped = position - std::floor (position / length) * length;
    // The clamp catches floating rounding that could leave wrapped equal to length.
    int i = std::min ((int) wrapped, length - 1);
    const float frac = (float) (wrapped - i);
    // Interpolation across the ring's seam pairs the last index with index 0.
    const int next = i + 1 == length ? 0 : i + 1;
    // writeRecorded caps recorded at length, so once the ring has wrapped this stays true.
    const bool full = recorded >= length;

    auto sample = [&] (int channel, int index)
    {
        return full || index < writeIndex ? ring.getSample (channel, index) : 0.0f;
    };

    StereoRead read;
    // Linear interpolation: samples 0.2 and 0.6 with frac 0.25 give 0.2 + 0.4 * 0.25 = 0.3.
    read.left = sample (0, i) + (sample (0, next) - sample (0, i)) * frac;
    read.right = sample (1, i) + (sample (1, next) - sample (1, i)) * frac;
    return read;
}

// Stores one stereo frame at writeIndex, then advances it with wrap-around and counts it into
// recorded, which saturates at the ring length.
void writeRecorded (juce::AudioBuffer<float>& ring, int& writeIndex, int& recorded, float left, float right)
{
    const int length = ring.getNumSamples();
    ring.setSample (0, writeIndex, left);
    ring.setSample (1, writeIndex, right);
    writeIndex = writeIndex + 1 == length ? 0 : writeIndex + 1;
    recorded = std::min (recorded + 1, length);
}

/** sin^2 (pi p): the grain window. */
float hannWindow (float progress)
{
    // The clamp keeps the window inside one lobe: progress 0.5 gives 1 and both ends give 0.
    const float s = std::sin (juce::MathConstants<float>::pi * std::clamp (progress, 0.0f, 1.0f));
    return s * s;
}
} // namespace

void KUnitSection::prepareTime()
{
    // At 48 kHz the grain ring holds 8 + 124800 samples (2.6 s) and the memory ring 8 + 576000 (12
    // s).
    const int grainLength = 8 + (int) (2.6 * sampleRate);
    const int memoryLength = 8 + (int) (12.0 * sampleRate);

    // Zero-filled here once, so no sample of the rings is ever uninitialised memory.
    if (grainBuffer.getNumChannels() != 2 || grainBuffer.getNumSamples() != grainLength)
        grainBuffer.setSize (2, grainLength);
    // The buffers are resized only when their shape changes; the clears below run on every prepare
    // either way.
    if (memoryBuffer.getNumChannels() != 2 || memoryBuffer.getNumSamples() != memoryLength)
        memoryBuffer.setSize (2, memoryLength);
    grainBuffer.clear();
    memoryBuffer.clear();

    // The recalled memory audio is darkened by a 3400 Hz one-pole per channel.
    for (auto& tone : memoryTone)
        FilterDesign::onePoleCoefficient (tone.coefficient, sampleRate, 3400.0);

    // processDelay caps its delay at 4.8 s minus 64 samples, so every read stays below this
    // length.
    for (auto& line : timeLines)
        line.prepare ((int) (4.8 * sampleRate) + 8);

    for (auto& shifter : mutateShifters)
        shifter.prepare (sampleRate, 55.0);

    // Each repeat passes a high-pass at 85 Hz and a low-pass at 7200 Hz, so the loop loses lows
    // and highs on every pass.
    for (auto& filter : feedbackHighPass)
        FilterDesign::onePoleCoefficient (filter.coefficient, sampleRate, 85.0);
    for (auto& filter : feedbackLowPass)
        FilterDesign::onePoleCoefficient (filter.coefficient, sampleRate, 7200.0);
}

void KUnitSection::resetTimeModule (int module)
{
    // The grain, memory and delay rings are restarted, not zero-filled: see readRecorded.
    switch (module)
    {
        case grainModule:
            // Resetting the write index and count is enough: readers treat the unwritten rest as
            // silence.
            grainWrite = 0;
            grainRecorded = 0;
            for (auto& voice : grains)
                voice.active = false;
            grainPhase = 0.0;
            break;

        case memoryModule:
            memoryWrite = 0;
            memoryRecorded = 0;
            for (auto& head : memoryHeads)
                head.active = false;
            // The first recall attempt comes 2 s after a reset.
            memoryCountdown = (int) (2.0 * sampleRate);
            break;

        case timeModule:
            for (auto& line : timeLines)
                line.writePos = 0;
            timeRecorded = 0;
            // The delay starts at the dial's target in samples rather than gliding from an old
            // value: 500 ms at 48 kHz gives 24000.
            timeDelay = slots[timeModule].amount.target * 0.001 * sampleRate;
            for (size_t ch = 0; ch < 2; ++ch)
            {
                feedbackHighPass[ch].clear();
                feedbackLowPass[ch].clear();
            }
            break;

        case mutateModule:
            for (size_t ch = 0; ch < 2; ++ch)
            {
                mutateShifters[ch].clear();
                mutateFilters[ch].clear();
            }
            // A zero countdown makes the first repeat draw a new interval at once; a ratio of 1
            // leaves the pitch unshifted until then.
            mutateCountdown = 0;
            mutateRatio = 1.0;
            break;

        default:
            break;
    }
}

[[gnu::flatten]] QTX_AVX2_CLONES void KUnitSection::processTimeSection (float* left, float* right, int numSamples)
{
    if (! anyActive (grainModule, filterModule))
        return;

    // Per-sample factor of a one-pole glide with a 0.16 s time constant: at 48 kHz about
    // exp(-1/7680), or 0.99987.
    const double glide = std::exp (-1.0 / (0.16 * sampleRate));

    // Grain and memory run before the delay, so the echoes carry their output.
    for (int k = 0; k < numSamples; ++k)
    {
        float l = left[k];
        float r = right[k];
        const float depth = singularityDepth[(size_t) k];

        // GRAIN takes modulation channel 2; the delay takes channel 1.
        if (isActive (grainModule))
            processGrain (l, r, depth, modulation[2][(size_t) k]);
        if (isActive (memoryModule))
            processMemory (l, r, depth);

        if (isActive (timeModule))
        {
            processDelay (l, r, depth, modulation[1][(size_t) k], glide);
        }
        else
        {
            // Without the delay FEEDBACK and MUTATE have nothing to act on.
            for (const int module : { (int) feedbackModule, (int) mutateModule })
                if (isActive (module))
                    tickRamps (module);
        }

        left[k] = l;
        right[k] = r;
    }
}

// Records the input, launches grains at a rate set by amount, depth and modulation, and sums every
// active voice over a partly kept dry signal.
void KUnitSection::processGrain (float& left, float& right, float depth, float modulationValue)
{
    const auto ramps = tickRamps (grainModule);
    const float a = ramps.amount * 0.01f;
    const float mo = ramps.mix * ramps.on;

    // The frame is written before any voice reads, so the newest sample is already recorded.
    writeRecorded (grainBuffer, grainWrite, grainRecorded, left, right);

    // Grains per second: amount 0 with no depth or modulation gives 2.5, amount 100 gives 44.5,
    // and full depth multiplies either by 2.5.
    const float rate = (std::pow (a, 1.3f) * 42.0f + 2.5f) * (1.5f * depth + 1.0f) * (0.6f * modulationValue + 1.0f);
    grainPhase += rate / sampleRate;
    // Each wrap of the phase tries one grain; startGrain may decline, and that grain is then
    // skipped, not retried.
    while (grainPhase >= 1.0)
    {
        grainPhase -= 1.0;
        startGrain (a, rate, depth, modulationValue);
    }

    float sumLeft = 0.0f, sumRight = 0.0f;

    for (auto& voice : grains)
    {
        if (! voice.active)
            continue;

        const float w = hannWindow ((float) voice.age / (float) voice.length) * voice.gain;
        const auto read = readRecorded (grainBuffer, voice.position, grainWrite, grainRecorded);
        // Linear pan: pan 0 sends a voice fully left, 1 fully right.
        sumLeft += read.left * w * (1.0f - voice.pan) * 1.4f;
        sumRight += read.right * w * voice.pan * 1.4f;

        voice.position += voice.ratio;
        if (++voice.age >= voice.length)
            voice.active = false;
    }

    // The dry signal is thinned, not removed: at mo = 1, 45 % dry stays under 1.15 times the
    // grains.
    left = 1.15f * mo * sumLeft + (1.0f - 0.55f * mo) * left;
    right = 1.15f * mo * sumRight + (1.0f - 0.55f * mo) * right;
    raiseActivity (grainModule, (std::abs (sumLeft) + std::abs (sumRight)) * mo * 1.5f);
}

void KUnitSection::startGrain (float a, float rate, float depth, float modulationValue)
{
    // The first free voice is taken; with none free the grain is dropped.
    const auto voice = std::find_if (grains.begin(), grains.end(), [] (const GrainVoice& v) { return ! v.active; });
    if (voice == grains.end())
        return;

    // Grain duration runs from 0.345 s at amount 0 to 0.09 s at amount 100.
    const double seconds = (1.0 - 0.85 * a) * 0.3 + 0.045;
    // Roughly how many grains overlap; the gain below divides by its square root once it exceeds
    // 1, e.g. 0.345 s at 2.5 grains/s gives 0.69 and gain 1.
    const double overlap = seconds * rate * 0.8;
    const double spread = 0.7 * a + 0.3;

    const float e = std::max (a - 0.35f, 0.0f);
    const float u1 = drawUniform();
    // Above amount 35 % an octave up or down becomes likelier: at amount 100 and no depth, draws
    // under 0.2275 give 2.0, under 0.455 give 0.5, the rest 1.0.
    double ratio = u1 < 0.35f * e + 0.3f * depth ? 2.0 : (u1 < 0.7f * e + 0.45f * depth ? 0.5 : 1.0);
    if (drawUniform() < 0.25f * a)
        ratio = -ratio;

    // Length varies from 0.7 to 1.3 times the duration, with a floor of 64 samples.
    const int length = std::max (64, (int) ((0.6 * drawUniform() + 0.7) * seconds * sampleRate));
    const double speed = std::abs (ratio);
    const double scatter = ((0.5 * std::abs (modulationValue) + 1.0) * drawUniform() * (1.3 * a + 0.08) + 0.02) * sampleRate;
    // A grain at speed 2 and length 4800 starts at least 4864 behind, so after gaining 4800
    // samples on the write head it still trails by 64.
    double back = std::max (std::max (speed - 1.0, 0.0) * length + 64.0, scatter);
    if (ratio < 0.0)
        back = std::max (speed * length + 64.0, back);

    // Slower and reversed grains drift further behind the write head as they play: the whole
    // span they read must already be recorded, or they would cut to silence mid-grain.
    const double reach = back + std::max (1.0 - ratio, 0.0) * length;
    // With ratio 0.5, back 5000 and length 4000 the reach is 7000, so more than 7064 samples must
    // be recorded.
    if (reach + 64.0 >= grainRecorded)
        return;

    voice->active = true;
    voice->length = length;
    voice->age = 0;
    voice->ratio = ratio;
    // The position stays unwrapped and may be negative; readRecorded wraps it.
    voice->position = grainWrite - back;
    // Pan centres on 0.5 with a width of spread: at amount 0, draws from 0 to 1 pan from 0.35 to
    // 0.65.
    voice->pan = (float) ((drawUniform() - 0.5) * spread + 0.5);
    voice->gain = (float) (1.0 / std::sqrt (std::max (overlap, 1.0)));
}

void KUnitSection::processMemory (float& left, float& right, float depth)
{
    const auto ramps = tickRamps (memoryModule);

    // Recorded before the heads read, like the grain ring.
    writeRecorded (memoryBuffer, memoryWrite, memoryRecorded, left, right);

    // startRecall sets the next countdown itself, even when it starts no head.
    if (--memoryCountdown < 1)
        startRecall (ramps.amount * 0.01f, depth);

    float sumLeft = 0.0f, sumRight = 0.0f;

    for (auto& head : memoryHeads)
    {
        if (! head.active)
            continue;

        // Linear fades at both ends of each head, each 0.12 s long.
        const float fadeIn = std::min ((float) head.age / (float) head.fade, 1.0f);
        const float fadeOut = std::min ((float) (head.length - head.age) / (float) head.fade, 1.0f);
        const float w = fadeIn * fadeOut * head.gain;
        const auto read = readRecorded (memoryBuffer, head.position, memoryWrite, memoryRecorded);
        sumLeft += read.left * w;
        sumRight += read.right * w;

        head.position += head.ratio;
        if (++head.age >= head.length)
            head.active = false;
    }

    const float toneLeft = memoryTone[0].process (sumLeft);
    const float toneRight = memoryTone[1].process (sumRight);
    const float g = ramps.mix * ramps.on * 1.2f;

    // Each side takes 35 % of the other, narrowing the recalled image.
    left += 0.65f * g * toneLeft + 0.35f * g * toneRight;
    right += 0.65f * g * toneRight + 0.35f * g * toneLeft;
    raiseActivity (memoryModule, (std::abs (toneLeft) + std::abs (toneRight)) * g * 1.5f);
}

void KUnitSection::startRecall (float a, float depth)
{
    const double fs = sampleRate;
    // The next attempt comes 7 s (amount 0) to 1 s (amount 100) away, scaled by 0.6 to 1.4 and
    // halved at full depth; it is set before the checks, so failed attempts also wait.
    memoryCountdown = (int) ((7.0 - 6.0 * a) * (0.8 * drawUniform() + 0.6) * (1.0 - 0.5 * depth) * fs);

    const auto head = std::find_if (memoryHeads.begin(), memoryHeads.end(), [] (const MemoryHead& h) { return ! h.active; });
    // No recall until 3 s of audio is recorded.
    if (head == memoryHeads.end() || memoryRecorded < (int) (3.0 * fs))
        return;

    const float u2 = drawUniform();
    // At amount 100 and no depth, draws under 0.22 play at half speed, under 0.32 reversed, the
    // rest at normal speed.
    const double ratio = u2 < 0.22f * a + 0.2f * depth ? 0.5 : (u2 < 0.32f * a + 0.3f * depth ? -1.0 : 1.0);
    const int length = (int) ((2.2 * drawUniform() + 0.6) * fs);

    // The start is capped so the head's whole span stays inside recorded audio; under 2 s of
    // usable room nothing starts.
    const double maxBack = memoryRecorded - 1.2 * length - 64.0;
    if (maxBack < 2.0 * fs)
        return;

    // Recalls reach 2.5 to 11 s into the past.
    double back = std::min (maxBack, (8.5 * drawUniform() + 2.5) * fs);

    // A reversed head falls behind two samples per sample: start it close enough that it
    // never runs past the oldest recorded sample into the newest audio.
    if (ratio < 0.0)
    {
        back = std::min (back, memoryRecorded - 2.0 * length - 64.0);
        if (back < 64.0)
            return;
    }

    head->active = true;
    head->length = length;
    head->age = 0;
    head->ratio = ratio;
    head->position = memoryWrite - back;
    head->fade = (int) (0.12 * fs);
    head->gain = 0.25f * drawUniform() + 0.75f;
}

void KUnitSection::processDelay (float& left, float& right, float depth, float modulationValue, double glide)
{
    const auto ramps = tickRamps (timeModule);
    const double fs = sampleRate;

    // Milliseconds become samples, scaled by up to 30 % of modulation and up to 1.6 times at full
    // depth.
    double target = ramps.amount * 0.001 * fs * (0.3 * modulationValue + 1.0) * (0.6 * depth + 1.0);
    target = target < 16.0 ? 16.0 : std::min (target, 4.8 * fs - 64.0);
    timeDelay = (timeDelay - target) * glide + target; // the glide bends the pitch of what is in the line

    // Without FEEDBACK these are the defaults; with it, the fade moves each one from its default
    // to the dial: on = 0.5 and mix 0.75 give cross 0.55.
    float cross = 0.35f, regen = 0.3f;
    const bool feedbackActive = isActive (feedbackModule);
    if (feedbackActive)
    {
        const auto feedback = tickRamps (feedbackModule);
        cross = (feedback.mix - 0.35f) * feedback.on + 0.35f;
        regen = (feedback.amount * 0.01f - 0.3f) * feedback.on + 0.3f;
    }
    // Gain can exceed 1 only with depth; softSaturate on the feedback path bounds the loop.
    const float gain = std::min (0.35f * depth + regen, 1.35f);

    // The right line is up to 1.2 % longer.
    const float tapLeft = readTimeLine (0, timeDelay);
    // At cross 1 the right tap is 1.2 % longer than the left.
    const float tapRight = readTimeLine (1, (1.0 + 0.012 * cross) * timeDelay);

    float repeatLeft = feedbackLowPass[0].process (feedbackHighPass[0].process (tapLeft));
    float repeatRight = feedbackLowPass[1].process (feedbackHighPass[1].process (tapRight));

    if (isActive (mutateModule))
        mutateRepeats (repeatLeft, repeatRight);

    // cross sets the share each line takes from the other channel's repeat.
    const float backLeft = softSaturate ((repeatRight * cross + (1.0f - cross) * repeatLeft) * gain);
    const float backRight = softSaturate ((repeatLeft * cross + (1.0f - cross) * repeatRight) * gain);

    // Cross-feed takes direct input away from the right line: high settings make a ping-pong.
    // The input enters through the fade, so the first echo after a wake-up starts without a step.
    timeLines[0].write ((1.0f - 0.5f * cross) * left * ramps.on + backLeft);
    // At cross 1 the right line gets 0.1 of its input against 0.5 on the left, so echoes bounce
    // between sides.
    timeLines[1].write ((1.0f - 0.8f * cross) * (1.0f - 0.5f * cross) * right * ramps.on + backRight);
    // The count saturates at the line size, mask + 1, which readTimeLine's full test relies on.
    timeRecorded = std::min (timeRecorded + 1, timeLines[0].mask + 1);

    const float wet = ramps.mix * ramps.on * 1.1f;
    left += tapLeft * wet;
    right += tapRight * wet;
    raiseActivity (timeModule, (std::abs (tapLeft) + std::abs (tapRight)) * wet);
    if (feedbackActive)
        raiseActivity (feedbackModule, (std::abs (backLeft) + std::abs (backRight)) * 1.2f);
}

void KUnitSection::mutateRepeats (float& repeatLeft, float& repeatRight)
{
    const auto ramps = tickRamps (mutateModule);
    const float a = ramps.amount * 0.01f;

    if (--mutateCountdown < 1)
    {
        // Once per repeat: a new interval and a new filter for what comes back.
        constexpr double jumps[6] { 12.0, -12.0, 7.0, -5.0, 5.0, 19.0 };
        // One delay length between changes, at least 256 samples.
        mutateCountdown = std::max (256, (int) timeDelay);

        const float u1 = drawUniform();
        noiseState = xorshift32 (noiseState);
        // With probability about a, an interval from the table is chosen; otherwise a detune
        // within ±0.2 a semitones.
        const double semitones = a > u1 ? jumps[noiseState % 6]
                                        : (2.0 * unitFromState (noiseState) - 1.0) * 0.2 * a;
        // Semitones to a speed ratio: 12 gives 2.0, -5 about 0.749.
        mutateRatio = std::pow (2.0, semitones / 12.0);
        // The filter lands between 500 and 9000 Hz.
        mutateFrequency = 8500.0f * drawUniform() + 500.0f;

        for (auto& filter : mutateFilters)
            FilterDesign::svf (filter.coefficients, sampleRate, mutateFrequency, std::max (2.5 * a + 0.9, 0.05));
    }

    // Fed through the fade, like every ring that restarts empty on wake.
    mutateFilters[0].tick (mutateShifters[0].processSample (repeatLeft * ramps.on, mutateRatio));
    mutateFilters[1].tick (mutateShifters[1].processSample (repeatRight * ramps.on, mutateRatio));
    const float lowLeft = mutateFilters[0].low;
    const float lowRight = mutateFilters[1].low;
    const float mo = ramps.mix * ramps.on;

    repeatLeft = 1.15f * mo * lowLeft + (1.0f - mo) * repeatLeft;
    repeatRight = 1.15f * mo * lowRight + (1.0f - mo) * repeatRight;
    raiseActivity (mutateModule, 2.0f * (std::abs (lowLeft) + std::abs (lowRight)) * mo);
}

float KUnitSection::readTimeLine (int channel, double delay) const noexcept
{
    const auto& line = timeLines[(size_t) channel];
    // Delay 0 reads the sample written last, one behind writePos.
    const double position = (double) (line.writePos - 1) - delay;
    const double base = std::floor (position);
    const int i = (int) base;
    // The line is full once timeRecorded has passed mask, that is, reached the line size.
    const bool full = timeRecorded > line.mask;

    // Written since the reset from index 0 on: the rest is silence (see readRecorded).
    auto sample = [&] (int index)
    {
        // Masking wraps the neighbours on both sides, including index -1.
        index &= line.mask;
        return full || index < line.writePos ? line.buffer[(size_t) index] : 0.0f;
    };

    return catmullRom (sample (i - 1), sample (i), sample (i + 1), sample (i + 2), (float) (position - base));
}

} // namespace qtx
