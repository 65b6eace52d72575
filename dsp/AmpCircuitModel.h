#pragma once

#include "dsp/AmpVoicing.h"

#include <array>

namespace qtx
{

/** The passive treble-bass-middle tone stack, solved by nodal analysis with trapezoidal
    capacitor companions. The owner writes the components, rate and pot positions, sets
    dirty and calls design; it zeroes s1, s2, s3 to discharge the circuit.

    Nodes: 0 top of the treble pot, 1 treble wiper (the output), 2 bottom of the treble
    pot and top of the bass pot, 3 slope resistor and the bass and middle capacitors,
    4 bass pot and middle pot. */
class AmpCircuitModel
{
public:
    static constexpr int numNodes = 5;
    using Matrix = std::array<double, numNodes * numNodes>;

    /** Rebuilds and inverts the nodal matrix when dirty; otherwise does nothing. */
    void design() noexcept;

    /** Gauss-Jordan inversion with partial pivoting of a row-major 5 x 5 matrix into inverse. */
    void solve (const Matrix& matrix) noexcept;

    /** Takes the channel's capacitors and resistors; marks the circuit dirty. */
    void setComponents (const AmpVoicing& voicing) noexcept;

    /** One sample through the circuit; returns the output node's voltage. */
    float processSample (float input) noexcept;

    double c1 = 470.0e-12;  // treble capacitor: input to node 0
    double c2 = 22.0e-9;    // bass capacitor: node 3 to node 2
    double c3 = 22.0e-9;    // middle capacitor: node 3 to node 4
    double r1 = 220.0e3;    // treble pot, wiper between node 0 and node 2
    double r2 = 1.0e6;      // bass pot: node 2 to node 4
    double r3 = 22.0e3;     // middle pot: node 4 to ground
    double r4 = 33.0e3;     // slope resistor: input to node 3
    double sampleRate = 192000.0;
    double treble = 0.5, middle = 0.5, bass = 0.2;
    bool dirty = true;

    double g1 = 0.0, g2 = 0.0, g3 = 0.0;
    Matrix inverse {};
    std::array<double, numNodes> inputGain {};
    double s1 = 0.0, s2 = 0.0, s3 = 0.0;
};

} // namespace qtx
