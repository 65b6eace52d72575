#pragma once

namespace qtx
{

/** Ten-band graphic EQ with low and high shelves (pass-through until built). */
class GraphicEq
{
public:
    static constexpr int numGains = 12;

    void prepare (double newSampleRate, int) { sampleRate = newSampleRate; reset(); }
    void reset() {}
    void setParameters (bool, const float*) {}
    void process (float*, float*, int) {}

    double sampleRate = 48000.0;
};

} // namespace qtx
