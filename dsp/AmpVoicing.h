#pragma once

#include <array>

namespace qtx
{

/** One preamp stage of a channel voicing. The defaults are what the stages a voicing does not run hold. */
struct AmpStageVoicing
{
    float couplingHz = 20.0f;                    // one-pole high-pass in front of the stage
    float shelfHz = 200.0f, shelfDb = 0.0f;      // low shelf, on when |shelfDb| > 0.01
    float peakHz = 1000.0f, peakDb = 0.0f, peakQ = 0.7f;
    float brightHz = 2000.0f, brightDb = 0.0f;   // first stage only, on when brightDb > 0.01
    float drive = 1.0f;
    float bias = 0.1f;                           // resting operating point
    float kneePos = 1.0f, kneeNeg = 1.5f;        // saturation levels of the two halves
    float sag = 0.3f;                            // operating-point shift per unit of envelope
    float lowPassHz = 12000.0f;
    float level = 1.0f;                          // gain into the next stage
};

/** One amplifier channel: its preamp stages, filters, tone stack parts and power section. */
struct AmpVoicing
{
    const char* name = "";
    int stageCount = 2;
    std::array<AmpStageVoicing, 4> stages {};
    float gainMinDb = 0.0f, gainMaxDb = 0.0f;
    float secondStageBoostDb = 0.0f;
    float inputHighPassHz = 0.0f;                // 4th-order input high-pass at full gain; on when above 1
    float postLowPassHz = 12000.0f;
    float postShelfHz = 120.0f, postShelfDb = 0.0f;
    float postPeakHz = 2000.0f, postPeakDb = 0.0f, postPeakQ = 0.7f;
    double toneC1 = 470.0e-12, toneC2 = 22.0e-9, toneC3 = 22.0e-9;
    double toneR1 = 220.0e3, toneR2 = 1.0e6, toneR3 = 22.0e3, toneR4 = 33.0e3;
    float toneMakeupDb = 0.0f;
    float powerDrive = 1.0f;
    float feedbackDepth = 0.0f;
    float presenceHz = 3000.0f, presenceAmount = 0.0f;
    float resonanceHz = 100.0f, resonanceAmount = 0.0f;
    float sagAmount = 0.0f;
    float powerCeiling = 1.0f;
    float outputDb = 0.0f;
    float compressionDb = 0.0f;                  // output compressor drive; 0 or less is off
    float inputHighPassLowGainHz = 0.0f;         // input high-pass at zero gain, used when above 1
    float firstPeakLowGainDb = -100.0f;          // first-stage peak at zero gain, used when above -99
    float brightDbOverride = -100.0f;            // bright shelf at full brightness, used when above -99
    float powerDriveLowGainBoost = 0.0f, sagLowGainBoost = 0.0f, outputLowGainDb = 0.0f;
};

/** The CLEAN, CRUNCH and LEAD voicings, in channel order; built once on first use. */
const std::array<AmpVoicing, 3>& ampVoicings();

} // namespace qtx
