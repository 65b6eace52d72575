#pragma once

#include <array>

namespace qtx
{

/** One K-7730 module's settings: amount is in the module's own unit. */
struct KUnitModuleSettings
{
    bool on = false;
    float mix = 0.5f;
    float amount = 0.5f;
};

/** The twenty module records the processor fills each block, in module table order. */
struct KUnitSettings
{
    static constexpr int numModules = 20;
    std::array<KUnitModuleSettings, numModules> modules {};
};

/** A section of K-7730 modules (pass-through until built). */
class KUnitSection
{
public:
    void prepare (double newSampleRate, int newMaxBlock) { sampleRate = newSampleRate; maxBlock = newMaxBlock; reset(); }
    void reset() {}
    void setParameters (const KUnitSettings& newSettings) { settings = newSettings; }
    void process (float*, float*, int) {}

    double sampleRate = 48000.0;
    int maxBlock = 512;

private:
    KUnitSettings settings;
};

} // namespace qtx
