#pragma once

namespace qtx
{

/** y = a (y + x - previous x), with a from FilterDesign::onePoleCoefficient. */
struct OnePoleHighPass
{
    double coefficient = 0.0;
    double previousInput = 0.0;
    double previousOutput = 0.0;

    float process (float x) noexcept
    {
        previousOutput = coefficient * (previousOutput + x - previousInput);
        previousInput = x;
        return (float) previousOutput;
    }

    void clear() noexcept { previousInput = previousOutput = 0.0; }
};

} // namespace qtx
