/*
 * Builds the CLEAN, CRUNCH and LEAD channel descriptions as plain values and hands them out from
 * one static array that ampVoicings fills on its first call. Each builder starts from the
 * AmpVoicing defaults, sets stageCount and fills only that many stage slots through stage(), so
 * the later slots keep the AmpStageVoicing defaults. Fields that the header switches on by a
 * threshold are set to -100 or 0 where a channel does not use them.
 */
#include "dsp/AmpVoicing.h"

namespace qtx
{
namespace
{
    // Packs fifteen positional values into an AmpStageVoicing in its field order. All of them are
    // float, so swapping two arguments or reordering the struct's fields still compiles and
    // changes the sound. Example: CRUNCH's first stage passes 22, 200, -2.5, 850, 5, 0.6, which
    // give a 22 Hz coupling high-pass, a 200 Hz shelf at -2.5 dB and an 850 Hz peak of +5 dB at Q
    // 0.6.
    AmpStageVoicing stage (float couplingHz, float shelfHz, float shelfDb, float peakHz, float peakDb, float peakQ,
                           float brightHz, float brightDb, float drive, float bias, float kneePos, float kneeNeg,
                           float sag, float lowPassHz, float level)
    {
        return { couplingHz, shelfHz, shelfDb, peakHz, peakDb, peakQ, brightHz, brightDb,
                 drive, bias, kneePos, kneeNeg, sag, lowPassHz, level };
    }

    AmpVoicing clean()
    {
        AmpVoicing v;
        v.name = "CLEAN";
        v.stageCount = 2;
        // CLEAN's first stage has brightDb 6, above the 0.01 threshold, so its bright shelf is on.
        // CRUNCH's is 4 and LEAD's is 0, which leaves LEAD's off.
        v.stages[0] = stage (18, 200, 0, 1000, 0, 0.7f, 2600, 6, 1, 0.1f, 1.25f, 1.9f, 0.2f, 16000, 1);
        v.stages[1] = stage (30, 140, 1.5f, 2400, -3, 0.6f, 2000, 0, 1.6f, 0.14f, 1.3f, 1.9f, 0.3f, 10500, 0.85f);
        v.gainMinDb = -8;
        v.gainMaxDb = 18;
        v.secondStageBoostDb = 0;
        v.inputHighPassHz = 0;
        v.postLowPassHz = 11500;
        v.postShelfHz = 120;
        v.postShelfDb = 2.5f;
        v.postPeakHz = 2200;
        v.postPeakDb = 0;
        v.postPeakQ = 0.8f;
        v.toneC1 = 2.5e-10;
        v.toneC2 = 2e-08;
        v.toneC3 = 2e-08;
        v.toneR1 = 250000;
        v.toneR2 = 1e+06;
        v.toneR3 = 25000;
        v.toneR4 = 56000;
        v.toneMakeupDb = 10;
        v.powerDrive = 2;
        v.feedbackDepth = 0.65f;
        v.presenceHz = 3000;
        v.presenceAmount = 1.3f;
        v.resonanceHz = 105;
        v.resonanceAmount = 0.35f;
        v.sagAmount = 0.16f;
        v.powerCeiling = 1;
        v.outputDb = -4;
        // CLEAN is the only voicing with compressionDb above 0, so it is the only one that runs
        // the output compressor.
        v.compressionDb = 10;
        v.inputHighPassLowGainHz = 0;
        // -100 lies below the -99 threshold, so CLEAN has neither a low-gain first-stage peak nor
        // a bright override.
        v.firstPeakLowGainDb = -100;
        v.brightDbOverride = -100;
        v.powerDriveLowGainBoost = 0;
        v.sagLowGainBoost = 0;
        v.outputLowGainDb = 0;
        return v;
    }

    AmpVoicing crunch()
    {
        AmpVoicing v;
        v.name = "CRUNCH";
        v.stageCount = 3;
        v.stages[0] = stage (22, 200, -2.5f, 850, 5, 0.6f, 2200, 4, 2, 0.18f, 1, 1.5f, 0.3f, 14000, 1);
        v.stages[1] = stage (110, 200, 0, 1100, 3, 0.8f, 2000, 0, 4.5f, 0.22f, 1, 1.4f, 0.22f, 7000, 0.6f);
        v.stages[2] = stage (50, 200, 0, 700, 3, 0.7f, 2000, 0, 3, -0.25f, 1, 1.2f, 0.18f, 6200, 0.7f);
        v.gainMinDb = -2;
        v.gainMaxDb = 32;
        v.secondStageBoostDb = 0;
        // This is the input high-pass at full gain, and inputHighPassLowGainHz (60 here) is its
        // value at zero gain. CLEAN's 0 for both leaves it off.
        v.inputHighPassHz = 105;
        v.postLowPassHz = 7200;
        v.postShelfHz = 110;
        v.postShelfDb = 7;
        v.postPeakHz = 3300;
        v.postPeakDb = -4;
        v.postPeakQ = 0.7f;
        v.toneC1 = 4.7e-10;
        v.toneC2 = 2.2e-08;
        v.toneC3 = 2.2e-08;
        v.toneR1 = 220000;
        v.toneR2 = 1e+06;
        v.toneR3 = 22000;
        v.toneR4 = 33000;
        v.toneMakeupDb = 8;
        v.powerDrive = 0.32f;
        v.feedbackDepth = 0.75f;
        v.presenceHz = 2600;
        v.presenceAmount = 1.2f;
        v.resonanceHz = 92;
        v.resonanceAmount = 1;
        v.sagAmount = 0.1f;
        v.powerCeiling = 1;
        v.outputDb = 6.5f;
        v.compressionDb = 0;
        v.inputHighPassLowGainHz = 60;
        v.firstPeakLowGainDb = 2.5f;
        v.brightDbOverride = 3;
        v.powerDriveLowGainBoost = 0.8f;
        v.sagLowGainBoost = 0.12f;
        v.outputLowGainDb = -3;
        return v;
    }

    AmpVoicing lead()
    {
        AmpVoicing v;
        v.name = "LEAD";
        v.stageCount = 4;
        v.stages[0] = stage (45, 340, -6.5f, 1100, 6, 0.7f, 2000, 0, 2.3f, 0.2f, 1, 1.5f, 0.25f, 12000, 1);
        v.stages[1] = stage (140, 200, 0, 1300, 1.5f, 0.8f, 2000, 0, 5.5f, 0.25f, 1, 1.4f, 0.22f, 8000, 0.6f);
        v.stages[2] = stage (90, 200, 0, 800, 2.5f, 0.7f, 2000, 0, 4.5f, -0.2f, 1, 1.25f, 0.18f, 6200, 0.6f);
        v.stages[3] = stage (45, 200, 0, 1000, 0, 0.7f, 2000, 0, 2.6f, 0.15f, 1, 1.5f, 0.15f, 5600, 0.8f);
        v.gainMinDb = 6;
        v.gainMaxDb = 40;
        // LEAD is the only voicing with a second-stage boost; the others leave it at 0 dB.
        v.secondStageBoostDb = 8;
        v.inputHighPassHz = 135;
        v.postLowPassHz = 6300;
        v.postShelfHz = 92;
        v.postShelfDb = 10;
        v.postPeakHz = 3100;
        v.postPeakDb = -5;
        v.postPeakQ = 0.7f;
        v.toneC1 = 4.7e-10;
        v.toneC2 = 2.2e-08;
        v.toneC3 = 2.2e-08;
        v.toneR1 = 250000;
        v.toneR2 = 1e+06;
        v.toneR3 = 25000;
        v.toneR4 = 47000;
        v.toneMakeupDb = 8;
        v.powerDrive = 0.36f;
        v.feedbackDepth = 0.8f;
        v.presenceHz = 2800;
        v.presenceAmount = 1.25f;
        v.resonanceHz = 78;
        v.resonanceAmount = 1.15f;
        v.sagAmount = 0.08f;
        v.powerCeiling = 1;
        v.outputDb = 5;
        v.compressionDb = 0;
        v.inputHighPassLowGainHz = 95;
        v.firstPeakLowGainDb = 2;
        v.brightDbOverride = -100;
        v.powerDriveLowGainBoost = 0.7f;
        v.sagLowGainBoost = 0.1f;
        v.outputLowGainDb = -4;
        return v;
    }
} // namespace

// A function-local static, so the three voicings are built once on the first call and every call
// returns the same array. Its order matches the channel numbers setChannel takes.
const std::array<AmpVoicing, 3>& ampVoicings()
{
    static const std::array<AmpVoicing, 3> voicings { clean(), crunch(), lead() };
    return voicings;
}

} // namespace qtx
