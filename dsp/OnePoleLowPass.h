#pragma once

namespace qtx
{

/** y = (y - x) a + x, with a from FilterDesign::onePoleCoefficient. */
struct OnePoleLowPass
{
    double coefficient = 0.0;
    double state = 0.0;

    float process (float x) noexcept
    {
        state = (state - x) * coefficient + x;
        return (float) state;
    }

    void clear() noexcept { state = 0.0; }
};

} // namespace qtx
