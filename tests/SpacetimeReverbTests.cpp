#include "dsp/FilterDesign.h"
#include "dsp/SpacetimeReverb.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstdint>
#include <numeric>
#include <vector>

namespace
{
using qtx::SpacetimeReverb;

struct ReverbSettings
{
    float size = 0.5f;
    float freeze = 0.0f;
    float shimmer = 0.0f;
    float damping = 0.0f;
};

/** Drives a reverb as the K-unit does (settings every 32 samples) and collects its wet output. */
struct ReverbRig
{
    explicit ReverbRig (double fs = 48000.0) : sampleRate (fs) { reverb.prepare (fs); }

    /** Runs n samples of input from `source` (index -> sample), fully wet; returns the left output. */
    template <typename Source>
    std::vector<float> run (int n, Source source, float modulation = 0.3f)
    {
        std::vector<float> out ((size_t) n);

        for (int k = 0; k < n; ++k)
        {
            if (k % 32 == 0)
                reverb.setParameters (settings.size, settings.freeze, settings.shimmer, settings.damping);

            const float x = source (k);
            float l = 0.0f, r = 0.0f;
            reverb.process (x, x, &l, &r, 1.0f, modulation);
            out[(size_t) k] = l;
            peak = std::max ({ peak, std::abs (l), std::abs (r) });
            finite = finite && std::isfinite (l) && std::isfinite (r);
        }

        return out;
    }

    std::vector<float> runSilence (int n) { return run (n, [] (int) { return 0.0f; }); }

    double sampleRate;
    SpacetimeReverb reverb;
    ReverbSettings settings;
    float peak = 0.0f;
    bool finite = true;
};

/** xorshift32 white noise in [-amplitude, amplitude). */
struct Noise
{
    float amplitude = 1.0f;
    uint32_t state = 12345;

    float operator() (int)
    {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return amplitude * (2.0f * (float) (state >> 8) / 16777216.0f - 1.0f);
    }
};

/** T60 in seconds of a reverb tail, from the slope of its level below 1 kHz (the damping
    leaves that band alone) between `from` and `to` seconds after the tail starts. */
double measureT60 (const std::vector<float>& tail, double fs, double from, double to)
{
    qtx::Biquad lowPass[2];
    qtx::FilterDesign::lowPass (lowPass[0].c, fs, 1000.0, 0.7071);
    lowPass[1].c = lowPass[0].c;

    const int windowSize = (int) (0.02 * fs);
    std::vector<double> times, levels;
    double energy = 0.0;

    for (size_t k = 0; k < tail.size(); ++k)
    {
        const double y = lowPass[1].process (lowPass[0].process (tail[k]));
        energy += y * y;

        if ((k + 1) % (size_t) windowSize == 0)
        {
            const double t = ((double) k - 0.5 * windowSize) / fs;
            if (t >= from && t <= to)
            {
                times.push_back (t);
                levels.push_back (10.0 * std::log10 (energy / windowSize + 1e-30));
            }
            energy = 0.0;
        }
    }

    const double n = (double) times.size();
    const double meanT = std::accumulate (times.begin(), times.end(), 0.0) / n;
    const double meanL = std::accumulate (levels.begin(), levels.end(), 0.0) / n;
    double num = 0.0, den = 0.0;

    for (size_t i = 0; i < times.size(); ++i)
    {
        num += (times[i] - meanT) * (levels[i] - meanL);
        den += (times[i] - meanT) * (times[i] - meanT);
    }

    const double slopeDbPerSecond = num / den;
    return -60.0 / slopeDbPerSecond;
}

/** Excites the reverb with a short noise burst and returns the tail that follows it. */
std::vector<float> burstTail (ReverbRig& rig, double seconds)
{
    Noise noise { 0.25f };
    const int burst = (int) (0.02 * rig.sampleRate);
    rig.run (burst, noise);
    return rig.runSilence ((int) (seconds * rig.sampleRate));
}

TEST (SpacetimeReverb, HadamardIsOrthonormalWalshTransform)
{
    const float impulse[8] { 1, 0, 0, 0, 0, 0, 0, 0 };
    float out[8];
    SpacetimeReverb::mixHadamard (impulse, out);

    for (float v : out)
        EXPECT_FLOAT_EQ (v, 0.35355338f);

    // Natural order: row 1 alternates in sign, and the transform is its own inverse.
    const float second[8] { 0, 1, 0, 0, 0, 0, 0, 0 };
    SpacetimeReverb::mixHadamard (second, out);
    for (int i = 0; i < 8; ++i)
        EXPECT_FLOAT_EQ (out[i], (i % 2 == 0 ? 1.0f : -1.0f) * 0.35355338f);

    const float x[8] { 0.3f, -1.2f, 2.0f, 0.7f, -0.1f, 0.0f, 1.5f, -0.9f };
    float back[8];
    SpacetimeReverb::mixHadamard (x, out);
    SpacetimeReverb::mixHadamard (out, back);
    for (int i = 0; i < 8; ++i)
        EXPECT_NEAR (back[i], x[i], 1e-6f);
}

TEST (SpacetimeReverb, DiffuserIsAnAllpass)
{
    // Its impulse response carries exactly the impulse's energy and its magnitude is flat.
    for (const int delay : { 107, 383 })
    {
        qtx::DelayLine line;
        line.prepare (delay + 16);
        std::vector<float> response (40000);
        for (size_t k = 0; k < response.size(); ++k)
            response[k] = SpacetimeReverb::allpass (line, delay, k == 0 ? 1.0f : 0.0f);

        double energy = 0.0;
        for (const float v : response)
            energy += (double) v * v;
        EXPECT_NEAR (energy, 1.0, 1.0e-4) << "delay " << delay;

        for (double f = 20.0; f < 24000.0; f *= 1.37)
        {
            std::complex<double> sum = 0.0;
            for (size_t k = 0; k < response.size(); ++k)
                sum += std::polar ((double) response[k], -2.0 * 3.14159265358979323846 * f * (double) k / 48000.0);
            EXPECT_NEAR (20.0 * std::log10 (std::abs (sum)), 0.0, 0.01) << "delay " << delay << ", " << f << " Hz";
        }
    }
}

TEST (SpacetimeReverb, TailSaturatesOnlyGentlyAtGuitarLevel)
{
    // The same riff at -6 dBFS peaks and 40 dB lower: a linear network gives tails that differ
    // only by the level, so what the loop saturation adds shows as the residue. The loop is meant
    // to saturate softly when it fills up; diffusers that raised the input by 12 dB drove it hard
    // (residues of -9 dB at size 0.3 and -1.4 dB at size 1).
    auto riff = [] (float peak)
    {
        return [peak] (int k)
        {
            const double t = (double) (k % 12000) / 48000.0;
            const double f = 82.41 * std::pow (2.0, (double) ((k / 12000) % 4 * 5) / 12.0);
            double v = 0.0;
            for (int h = 1; h <= 6; ++h)
                v += std::sin (2.0 * 3.14159265358979323846 * f * h * t) / h;
            return k < 96000 ? peak * (float) (v * std::exp (-6.0 * t) / 1.8) : 0.0f;
        };
    };

    for (const auto& [size, limitDb] : { std::pair { 0.3f, -20.0 }, std::pair { 1.0f, -12.0 } })
    {
        ReverbRig loud, quiet;
        for (auto* rig : { &loud, &quiet })
            rig->settings = { size, 0.0f, 0.0f, 0.35f };
        const auto loudTail = loud.run (4 * 48000, riff (0.5f));
        const auto quietTail = quiet.run (4 * 48000, riff (0.005f));

        double signal = 0.0, residue = 0.0;
        for (size_t k = 0; k < loudTail.size(); ++k)
        {
            const double d = loudTail[k] - 100.0 * quietTail[k];
            signal += (double) loudTail[k] * loudTail[k];
            residue += d * d;
        }

        EXPECT_LT (10.0 * std::log10 (residue / signal), limitDb) << "size " << size;
    }
}

TEST (SpacetimeReverb, DecayTimeFollowsSize)
{
    struct Case
    {
        float size;
        double fs;
    };

    for (const Case c : { Case { 0.0f, 48000.0 }, Case { 0.25f, 48000.0 }, Case { 0.5f, 48000.0 },
                          Case { 1.0f, 48000.0 }, Case { 0.5f, 96000.0 } })
    {
        SCOPED_TRACE (testing::Message() << "size " << c.size << " at " << c.fs << " Hz");
        const double expected = 13.5 * c.size * c.size + 0.5;

        ReverbRig rig (c.fs);
        rig.settings.size = c.size;
        // Past the build-up, over the first 30 dB of decay.
        const auto tail = burstTail (rig, 0.15 + 0.5 * expected);
        EXPECT_NEAR (measureT60 (tail, c.fs, 0.1, 0.1 + 0.5 * expected), expected, 0.15 * expected);
    }
}

TEST (SpacetimeReverb, FreezeHoldsTheTail)
{
    // Freeze mutes the input, so the sound goes in first.
    ReverbRig rig;
    rig.settings = { 0.3f, 0.0f, 0.0f, 0.0f };
    rig.run (4800, Noise { 0.25f });
    rig.settings.freeze = 1.0f;
    const auto tail = rig.runSilence (4 * 48000);

    // Unfrozen this size falls 60 dB in 1.7 s. Frozen, the loop gain is just under 1 and only
    // the (darker) damping still takes the tail down, by about 1.4 dB/s below 1 kHz.
    EXPECT_GT (measureT60 (tail, rig.sampleRate, 0.2, 4.0), 25.0);
}

TEST (SpacetimeReverb, StaysBoundedAcrossSettings)
{
    for (const double fs : { 44100.0, 96000.0 })
        for (const float size : { 0.0f, 1.0f, 3.0f })
            for (const float freeze : { 0.0f, 1.0f })
                for (const float shimmer : { 0.0f, 0.9f, 5.0f })
                    for (const float damping : { -1.0f, 0.0f, 1.0f })
                    {
                        SCOPED_TRACE (testing::Message() << fs << " Hz, size " << size << ", freeze " << freeze
                                                         << ", shimmer " << shimmer << ", damping " << damping);
                        ReverbRig rig (fs);
                        rig.settings = { size, freeze, shimmer, damping };
                        // Loud noise, then the settings go frozen so the energy is held too.
                        rig.run ((int) (0.3 * fs), Noise { 8.0f }, 1.3f);
                        rig.settings.freeze = 1.0f;
                        rig.runSilence ((int) (0.2 * fs));

                        EXPECT_TRUE (rig.finite);
                        // Every line holds at most about 1.016, so the wet sum stays near 2.03.
                        EXPECT_LE (rig.peak, 2.04f);
                    }
}

TEST (SpacetimeReverb, ResetAfterIdleStartsFromSilence)
{
    ReverbRig rig;
    rig.settings = { 1.0f, 0.0f, 0.9f, 0.0f };
    rig.run (24000, Noise { 0.5f });
    rig.settings.freeze = 1.0f;
    const auto held = rig.runSilence (4800);
    EXPECT_GT (*std::max_element (held.begin(), held.end()), 0.01f) << "the frozen tail should still sound";

    // Woken again after idling: nothing of the old tail, the shimmer loop or the filters survives.
    rig.reverb.reset();
    const auto restarted = rig.runSilence (48000);
    EXPECT_TRUE (std::all_of (restarted.begin(), restarted.end(), [] (float v) { return v == 0.0f; }));

    // The designs survive the reset: a new sound decays as a freshly prepared reverb's does.
    rig.settings = { 0.5f, 0.0f, 0.0f, 0.0f };
    const auto tail = burstTail (rig, 2.1);
    EXPECT_NEAR (measureT60 (tail, rig.sampleRate, 0.1, 2.0), 3.875, 0.15 * 3.875);
}

} // namespace
