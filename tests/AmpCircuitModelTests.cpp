/*
 * Checks AmpCircuitModel's tone stack against an independent solution of the same circuit.
 * nodalGain writes the complex nodal equations for given pots and component values at one
 * frequency and solves them. modelGain runs the model on a sine and measures its steady gain by
 * correlation. The parameterised test compares the two in dB at ten frequencies, with each analog
 * frequency prewarped for the trapezoidal discretisation. Two plain tests check that a constant
 * input dies out and that design() keeps its system when dirty is not set.
 */
#include "dsp/AmpCircuitModel.h"
#include "dsp/AmpVoicing.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <complex>

namespace
{
using Complex = std::complex<double>;
constexpr double twoPi = 6.283185307179586476925;

struct Pots
{
    double treble, middle, bass;
};

/** The tone stack's gain |V(out) / V(in)| at one analog frequency, solved from its netlist with complex admittances. */
double nodalGain (const qtx::AmpVoicing& v, const Pots& pots, double frequency)
{
    // Nodes 0 to 4 are the unknowns. The input is node 5, held at 1 V, and ground is -1; neither
    // gets a row.
    constexpr int input = 5, ground = -1;
    const Complex s (0.0, twoPi * frequency);
    std::array<std::array<Complex, 6>, 5> system {}; // five node rows, the input voltage's column moved right

    // An admittance y from node a to node b: the input's terms go to the right-hand side for a 1 V input.
    auto stampHalf = [&] (int from, int to, Complex y) {
        // Nodes of known voltage get no equation. A neighbour at the input adds +y on the
        // right-hand side, because the term -y·Vin moves across with Vin = 1.
        if (from == ground || from == input)
            return;
        system[(size_t) from][(size_t) from] += y;
        if (to == input)
            system[(size_t) from][5] += y;
        else if (to != ground)
            system[(size_t) from][(size_t) to] -= y;
    };
    auto stamp = [&] (int a, int b, Complex y) {
        stampHalf (a, b, y);
        stampHalf (b, a, y);
    };

    // Resistances under 10 ohms are raised to 10. This way a pot at an end (treble 1.0 gives (1 -
    // 1)·R1 = 0) never divides by zero.
    auto resistor = [] (double ohms) { return Complex (1.0 / std::max (10.0, ohms), 0.0); };
    stamp (input, 0, s * v.toneC1);
    stamp (0, 1, resistor ((1.0 - pots.treble) * v.toneR1));
    stamp (1, 2, resistor (pots.treble * v.toneR1));
    stamp (2, 4, resistor (pots.bass * v.toneR2));
    stamp (4, ground, resistor (pots.middle * v.toneR3));
    stamp (input, 3, Complex (1.0 / v.toneR4, 0.0));
    stamp (3, 2, s * v.toneC2);
    stamp (3, 4, s * v.toneC3);
    // Node 1 is the node whose voltage is returned; here it is tied to ground through 1 µS.
    stamp (1, ground, 1.0e-6);

    // Gauss-Jordan elimination with partial pivoting. Each column's largest remaining entry is
    // swapped into place and then cleared from every other row. That leaves the system diagonal,
    // so node 1's voltage is its right-hand side over its diagonal.
    for (size_t j = 0; j < 5; ++j)
    {
        size_t pivot = j;
        for (size_t r = j + 1; r < 5; ++r)
            if (std::abs (system[r][j]) > std::abs (system[pivot][j]))
                pivot = r;
        std::swap (system[j], system[pivot]);

        for (size_t r = 0; r < 5; ++r)
        {
            if (r == j)
                continue;
            const Complex factor = system[r][j] / system[j][j];
            for (size_t c = j; c < 6; ++c)
                system[r][c] -= factor * system[j][c];
        }
    }

    return std::abs (system[1][5] / system[1][1]);
}

/** The model's steady gain for a sine, measured over whole periods after it has settled. */
double modelGain (const qtx::AmpVoicing& v, const Pots& pots, double rate, double frequency)
{
    qtx::AmpCircuitModel model;
    model.setComponents (v);
    model.sampleRate = rate;
    model.treble = pots.treble;
    model.middle = pots.middle;
    model.bass = pots.bass;
    model.dirty = true;
    model.design();

    // The model settles for 0.1 s, then at least 20 whole periods are measured, more at high
    // frequencies. For example, 16 kHz measures 320 periods, and 30 Hz at 768 kHz measures 20
    // periods, which is 512000 samples. Correlating with sin and cos then gives the fundamental's
    // amplitude as 2·|sum|/N.
    const int settle = (int) (0.1 * rate);
    const int periods = std::max (20, (int) (0.02 * frequency));
    const int measure = (int) std::lround (periods * rate / frequency);
    double re = 0.0, im = 0.0;

    for (int i = 0; i < settle + measure; ++i)
    {
        const double phase = twoPi * frequency * i / rate;
        const double y = model.processSample ((float) std::sin (phase));
        if (i >= settle)
        {
            re += y * std::cos (phase);
            im += y * std::sin (phase);
        }
    }

    return 2.0 * std::hypot (re, im) / measure;
}

struct CircuitCase
{
    int voicing;
    Pots pots;
    double rate;
};

class AmpCircuitModelResponse : public testing::TestWithParam<CircuitCase> {};

TEST_P (AmpCircuitModelResponse, MatchesTheNodalSolutionOfTheCircuit)
{
    const auto& c = GetParam();
    const auto& voicing = qtx::ampVoicings()[(size_t) c.voicing];

    for (double f : { 30.0, 60.0, 120.0, 250.0, 500.0, 1000.0, 2000.0, 4000.0, 8000.0, 16000.0 })
    {
        // The trapezoidal companions map analog frequency 2 fs tan(pi f / fs) / 2 pi onto f.
        const double warped = c.rate * std::tan (0.5 * twoPi * f / c.rate) / (0.5 * twoPi);
        const double expectedDb = 20.0 * std::log10 (nodalGain (voicing, c.pots, warped));
        const double measuredDb = 20.0 * std::log10 (modelGain (voicing, c.pots, c.rate, f));
        EXPECT_NEAR (measuredDb, expectedDb, 0.05) << f << " Hz";
    }
}

const Pots enginePots { 0.6, 0.55, std::exp (-1.87) };

INSTANTIATE_TEST_SUITE_P (AmpCircuitModel, AmpCircuitModelResponse,
                          testing::Values (CircuitCase { 0, enginePots, 768000.0 }, CircuitCase { 1, enginePots, 768000.0 },
                                           CircuitCase { 2, enginePots, 768000.0 }, CircuitCase { 2, enginePots, 176400.0 },
                                           CircuitCase { 1, { 0.0, 0.5, 0.2 }, 384000.0 }, CircuitCase { 1, { 1.0, 1.0, 1.0 }, 384000.0 },
                                           CircuitCase { 2, { 0.3, 0.0, 0.0 }, 768000.0 }));

TEST (AmpCircuitModel, BlocksAConstantInput)
{
    qtx::AmpCircuitModel model;
    model.sampleRate = 768000.0;
    model.design();

    // One second of a constant 1.0 is fed in. In nodalGain's netlist every path from the input
    // passes through C1, C2 or C3, so the steady output has to fall below 1e-4.
    float y = 1.0f;
    for (int i = 0; i < 768000; ++i)
        y = model.processSample (1.0f);

    EXPECT_LT (std::abs (y), 1.0e-4f);
}

TEST (AmpCircuitModel, DesignWithoutDirtyKeepsTheSystem)
{
    qtx::AmpCircuitModel model;
    // The first design() sets up the inverse. Changing treble without setting dirty must then
    // leave that inverse exactly as it was.
    model.design();
    const auto inverse = model.inverse;

    model.treble = 0.9;
    model.design();
    EXPECT_EQ (model.inverse, inverse);
}
} // namespace
