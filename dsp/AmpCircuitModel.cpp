/*
 * Simulates a passive tone stack of three capacitors and four resistive elements by nodal
 * analysis. design turns the pot positions and components into a 5 x 5 conductance matrix, with
 * each capacitor replaced by a trapezoidal conductance of 2 fs C. It inverts the matrix once with
 * solve and caches each node's gain from the input. processSample then needs only a few
 * multiply-adds per node: the input term plus the inverse applied to the capacitor history
 * currents s1, s2 and s3, which are updated after the voltages. design does nothing unless dirty
 * is set, so any change to a component, the rate or a pot must set dirty before design is called.
 */
#include "dsp/AmpCircuitModel.h"

#include <algorithm>
#include <cmath>

namespace qtx
{
namespace
{
    // A pot segment never goes below this, so the matrix stays regular at the pot ends.
    double segmentConductance (double ohms) noexcept { return 1.0 / std::max (10.0, ohms); }

    // A tiny leak from the output node to ground keeps the output from floating.
    constexpr double outputLeak = 1.0e-6;

    // Row-major index into a flattened Matrix; at (2, 3) is 13.
    constexpr int at (int row, int column) noexcept { return row * AmpCircuitModel::numNodes + column; }
} // namespace

void AmpCircuitModel::setComponents (const AmpVoicing& voicing) noexcept
{
    c1 = voicing.toneC1;
    c2 = voicing.toneC2;
    c3 = voicing.toneC3;
    r1 = voicing.toneR1;
    r2 = voicing.toneR2;
    r3 = voicing.toneR3;
    r4 = voicing.toneR4;
    // Only marks the circuit dirty; nothing is recomputed until design runs.
    dirty = true;
}

void AmpCircuitModel::design() noexcept
{
    if (! dirty)
        return;

    dirty = false;

    // The treble wiper splits r1: treble 0.6 with r1 = 220 kΩ gives 88 kΩ from node 0 to the wiper
    // and 132 kΩ from the wiper to node 2.
    const double ga = segmentConductance ((1.0 - treble) * r1);
    const double gb = segmentConductance (treble * r1);
    // Bass 0 or middle 0 would be a 0 Ω segment; segmentConductance treats it as 10 Ω instead.
    const double gBass = segmentConductance (r2 * bass);
    const double gMid = segmentConductance (r3 * middle);
    // r4 is not clamped, so it must be non-zero.
    const double g4 = 1.0 / r4;

    // Trapezoidal companion conductance 2 fs C; c1 = 470 pF at 192 kHz gives about 1.8e-4 S.
    g1 = 2.0 * sampleRate * c1;
    g2 = 2.0 * sampleRate * c2;
    g3 = 2.0 * sampleRate * c3;

    Matrix m {};
    // Each diagonal entry is the total conductance at its node, and each off-diagonal entry is
    // minus the conductance joining the pair. Elements that go to the input or to ground (g1, g4,
    // outputLeak, gMid) appear only on a diagonal.
    m[at (0, 0)] = g1 + ga;
    m[at (0, 1)] = -ga;
    m[at (1, 0)] = -ga;
    m[at (1, 1)] = ga + gb + outputLeak;
    m[at (1, 2)] = -gb;
    m[at (2, 1)] = -gb;
    m[at (2, 2)] = gb + g2 + gBass;
    m[at (2, 3)] = -g2;
    m[at (2, 4)] = -gBass;
    m[at (3, 2)] = -g2;
    m[at (3, 3)] = g4 + g2 + g3;
    m[at (3, 4)] = -g3;
    m[at (4, 2)] = -gBass;
    m[at (4, 3)] = -g3;
    m[at (4, 4)] = gMid + g3 + gBass;

    solve (m);

    // The input reaches node 0 through g1 and node 3 through g4, so node r's gain from the input
    // is column 0 and column 3 of the inverse, weighted by those conductances.
    for (int r = 0; r < numNodes; ++r)
        inputGain[(size_t) r] = g1 * inverse[(size_t) at (r, 0)] + g4 * inverse[(size_t) at (r, 3)];
}

void AmpCircuitModel::solve (const Matrix& matrix) noexcept
{
    constexpr int width = 2 * numNodes;
    // The matrix is augmented with the identity; once the left half is reduced to the identity,
    // the right half holds the inverse.
    std::array<std::array<double, width>, numNodes> augmented {};

    for (int r = 0; r < numNodes; ++r)
    {
        for (int c = 0; c < numNodes; ++c)
            augmented[(size_t) r][(size_t) c] = matrix[(size_t) at (r, c)];

        augmented[(size_t) r][(size_t) (numNodes + r)] = 1.0;
    }

    for (int j = 0; j < numNodes; ++j)
    {
        // Partial pivoting moves the row with the largest magnitude in column j up to row j, which
        // limits rounding error.
        int pivot = j;

        for (int r = j + 1; r < numNodes; ++r)
            if (std::abs (augmented[(size_t) r][(size_t) j]) > std::abs (augmented[(size_t) pivot][(size_t) j]))
                pivot = r;

        std::swap (augmented[(size_t) j], augmented[(size_t) pivot]);

        auto& pivotRow = augmented[(size_t) j];
        // The pivot row is scaled so its diagonal becomes 1.
        const double scale = 1.0 / pivotRow[(size_t) j];

        for (auto& value : pivotRow)
            value *= scale;

        // Column j is cleared in every other row, above as well as below, so no back substitution
        // is needed.
        for (int r = 0; r < numNodes; ++r)
        {
            if (r == j)
                continue;

            auto& row = augmented[(size_t) r];
            const double factor = row[(size_t) j];

            for (int c = 0; c < width; ++c)
                row[(size_t) c] -= factor * pivotRow[(size_t) c];
        }
    }

    for (int r = 0; r < numNodes; ++r)
        for (int c = 0; c < numNodes; ++c)
            inverse[(size_t) at (r, c)] = augmented[(size_t) r][(size_t) (numNodes + c)];
}

float AmpCircuitModel::processSample (float input) noexcept
{
    const double x = input;
    // s2 and s3 both enter node 3, so their sum is formed once.
    const double s23 = s2 + s3;

    // Each node's voltage is the input's response plus the three history currents' (b = [g1 x - s1, 0, -s2, G4 x + s2 + s3, -s3]).
    auto node = [&] (int r) noexcept
    {
        const auto* row = &inverse[(size_t) at (r, 0)];
        // row[1] is not used because the source vector is zero at node 1.
        return inputGain[(size_t) r] * x - s1 * row[0] - s2 * row[2] + s23 * row[3] - s3 * row[4];
    };

    const double v0 = node (0);
    const double v1 = node (1);
    const double v2 = node (2);
    const double v3 = node (3);
    const double v4 = node (4);

    // Trapezoidal history update, done after all five voltages are known: new current = 2 g times
    // the voltage across the capacitor, minus the old current.
    s1 = 2.0 * g1 * (x - v0) - s1;
    s2 = 2.0 * g2 * (v3 - v2) - s2;
    s3 = 2.0 * g3 * (v3 - v4) - s3;

    // Node 1, the treble wiper, is the output.
    return (float) v1;
}

} // namespace qtx
