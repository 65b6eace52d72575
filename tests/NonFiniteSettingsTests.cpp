#include "ProcessorTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>

using namespace qtx::test;

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 256;
constexpr int runLength = 8 * blockSize;

std::vector<float> tone()
{
    std::vector<float> x ((size_t) runLength);
    for (size_t i = 0; i < x.size(); ++i)
        x[i] = 0.3f * (float) std::sin (2.0 * juce::MathConstants<double>::pi * 220.0 * (double) i / sampleRate);
    return x;
}

/** Runs `processMono` over the tone in blocks and returns what it wrote. */
std::vector<float> inBlocks (const std::function<void (float*, int)>& processMono)
{
    auto x = tone();
    for (int pos = 0; pos < runLength; pos += blockSize)
        processMono (x.data() + pos, blockSize);
    return x;
}

/** The same for a block with two channels; returns the left one. */
std::vector<float> inStereoBlocks (const std::function<void (float*, float*, int)>& processStereo)
{
    auto left = tone(), right = tone();
    for (int pos = 0; pos < runLength; pos += blockSize)
        processStereo (left.data() + pos, right.data() + pos, blockSize);
    return left;
}

/** One section: the parameter a host sets to NaN, a normal value for it afterwards, the switches
    that make the section run, and the section itself run on its own with the settings the
    processor handed it. Run on their own, the sections show what the processor's output guard
    would otherwise hide. */
struct Case
{
    const char* parameter;
    float normalValue;
    std::vector<const char*> switchedOn;
    std::function<std::vector<float> (QuentarixProcessor&)> runSection;
};

std::ostream& operator<< (std::ostream& os, const Case& c) { return os << c.parameter; }

const Case cases[] {
    // The engine takes new knob values at its control rate, but a reset (prepare, the end of a
    // bypass, the output guard) applies them at once.
    { "gain", 5.0f, {}, [] (QuentarixProcessor& p)
      {
          p.amps[0].reset();
          return inBlocks ([&] (float* x, int n) { p.amps[0].process (x, x, n); });
      } },
    { "synMix", 60.0f, { "synOn" }, [] (QuentarixProcessor& p)
      { return inBlocks ([&] (float* x, int n) { p.synth.process (x, n); }); } },
    { "synOct", 3.0f, { "synOn" }, [] (QuentarixProcessor& p)
      { return inBlocks ([&] (float* x, int n) { p.synth.process (x, n); }); } },
    { "ctCutoff", 60.0f, { "cityOn" }, [] (QuentarixProcessor& p)
      { return inBlocks ([&] (float* x, int n) { p.city.process (x, n); }); } },
    // A pause first, so the gate has closed and has to open for the tone.
    { "gateThresh", -60.0f, { "gateOn" }, [] (QuentarixProcessor& p)
      {
          std::vector<float> pause ((size_t) sampleRate, 0.0f);
          p.gate.process (pause.data(), (int) pause.size());
          return inBlocks ([&] (float* x, int n) { p.gate.process (x, n); });
      } },
    { "comp", 60.0f, { "compOn" }, [] (QuentarixProcessor& p)
      { return inBlocks ([&] (float* x, int n) { p.compressor.process (x, n); }); } },
    { "doubler", 60.0f, { "doublerOn" }, [] (QuentarixProcessor& p)
      { return inStereoBlocks ([&] (float* l, float* r, int n) { p.doubler.process (l, r, n); }); } },
    { "eq1k", 6.0f, { "eqOn" }, [] (QuentarixProcessor& p)
      { return inStereoBlocks ([&] (float* l, float* r, int n) { p.eq.process (l, r, n); }); } },
    { "kTime", 300.0f, { "kTimeOn" }, [] (QuentarixProcessor& p)
      { return inStereoBlocks ([&] (float* l, float* r, int n) { EXPECT_TRUE (p.postSection.process (l, r, n)); }); } },
    { "micDist", 40.0f, {}, [] (QuentarixProcessor& p)
      {
          const auto impulse = qtx::CabinetSlot::synthesizeImpulse (p.makeCabSimSettings (0), sampleRate);
          return std::vector<float> (impulse.getReadPointer (0), impulse.getReadPointer (0) + impulse.getNumSamples());
      } },
    // The pan reaches only the processor's own output gains, so the whole processor is the section.
    { "cabPanA", 30.0f, {}, [] (QuentarixProcessor& p)
      {
          const auto out = processInBlocks (p, tone(), { blockSize });
          return std::vector<float> (out.getReadPointer (0), out.getReadPointer (0) + out.getNumSamples());
      } },
};

void expectFiniteAndAudible (const std::vector<float>& out, const char* when)
{
    double sum = 0.0;
    for (const float v : out)
    {
        ASSERT_TRUE (std::isfinite (v)) << when;
        sum += (double) v * v;
    }
    EXPECT_GT (std::sqrt (sum / (double) out.size()), 1.0e-3) << when << ": the section went silent";
}

class NaNSetting : public ::testing::TestWithParam<Case>
{
};
} // namespace

TEST_P (NaNSetting, LeavesItsSectionFiniteAndWorkingOnceTheValueIsNormalAgain)
{
    const auto& c = GetParam();
    QuentarixProcessor processor;
    processor.prepareToPlay (sampleRate, blockSize);
    for (const char* id : c.switchedOn)
        setParameter (processor, id, 1.0f);
    processInBlocks (processor, tone(), { blockSize });

    // A host's automation can write NaN (JUCE's range conversion lets it through); the raw
    // values are where the settings builders read it.
    processor.apvts.getRawParameterValue (c.parameter)->store (std::numeric_limits<float>::quiet_NaN());
    processInBlocks (processor, tone(), { blockSize });
    expectFiniteAndAudible (c.runSection (processor), "with NaN");

    setParameter (processor, c.parameter, c.normalValue);
    processInBlocks (processor, tone(), { blockSize });
    expectFiniteAndAudible (c.runSection (processor), "after NaN");
}

INSTANTIATE_TEST_SUITE_P (EverySection, NaNSetting, ::testing::ValuesIn (cases),
                          [] (const auto& testInfo) { return std::string (testInfo.param.parameter); });

namespace
{
/** A host that reports a playing transport whose tempo and position are not numbers. */
class NaNPlayHead : public juce::AudioPlayHead
{
    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setBpm (std::numeric_limits<double>::quiet_NaN());
        info.setPpqPosition (std::numeric_limits<double>::quiet_NaN());
        info.setIsPlaying (true);
        return info;
    }
};
} // namespace

TEST (NaNTransport, LeavesTheArpeggiatorOnItsOwnClock)
{
    QuentarixProcessor processor;
    NaNPlayHead host;
    processor.setPlayHead (&host);
    processor.prepareToPlay (sampleRate, blockSize);
    setParameter (processor, "synOn", 1.0f);
    setParameter (processor, "synArp", 1.0f);

    const auto out = processInBlocks (processor, tone(), { blockSize });

    EXPECT_TRUE (std::isfinite (processor.synth.bpm));
    EXPECT_TRUE (std::isfinite (processor.synth.beatPhase));
    expectFiniteAndAudible ({ out.getReadPointer (0), out.getReadPointer (0) + out.getNumSamples() }, "NaN transport");
}
