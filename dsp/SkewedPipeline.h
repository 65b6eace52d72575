#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <tuple>
#include <utility>

namespace qtx
{

/** Runs a chain of per-sample steps in place over a run of samples, each step one sample behind
    the step before it. Every step sees exactly the samples, in the order, it sees in a plain
    per-sample loop, so the result is the same; but the steps of one loop pass work on different
    samples and do not wait for each other, which lets the processor overlap a long serial chain
    of recursive filters. Each step is a callable float (float) that keeps its own state.

    After the steps of one pass, the lane pass, a callable void (float* lanes), may rewrite any
    step's output lanes[k + 1] by a pure function of it: one vector operation can so finish
    several steps of the same shape on their different samples. A lane whose step had no sample
    in this pass holds a stale value that no step reads. */
template <typename LanePass, typename... Steps>
class SkewedPipeline
{
public:
    explicit SkewedPipeline (LanePass& pass, Steps&... s) : lanePass (pass), steps (s...) {}

    forcedinline void process (float* x, int n)
    {
        constexpr int last = numSteps - 1;
        int t = 0;

        // Filling: the later steps have no sample yet. Draining: the earlier ones are done.
        for (; t < std::min (last, n); ++t)
            advance<true> (x, t, n);

        for (; t < n; ++t)
            advance<false> (x, t, n);

        for (; t < n + last; ++t)
            advance<true> (x, t, n);
    }

private:
    static constexpr int numSteps = (int) sizeof...(Steps);

    template <bool bounded>
    forcedinline void advance (float* x, int t, int n)
    {
        if (t < n)
            lanes[0] = x[t];

        runStepsBackwards<bounded> (t, n, std::make_index_sequence<(size_t) numSteps>{});
        lanePass (lanes.data());

        if (t >= numSteps - 1)
            x[t - (numSteps - 1)] = lanes[(size_t) numSteps];
    }

    // Last step first, so that each step reads its input before the step in front overwrites it.
    template <bool bounded, size_t... k>
    forcedinline void runStepsBackwards (int t, int n, std::index_sequence<k...>)
    {
        (runStep<bounded, numSteps - 1 - (int) k> (t, n), ...);
    }

    template <bool bounded, int step>
    forcedinline void runStep (int t, int n)
    {
        if (! bounded || (t - step >= 0 && t - step < n))
            lanes[(size_t) step + 1] = std::get<step> (steps) (lanes[(size_t) step]);
    }

    LanePass& lanePass;
    std::tuple<Steps&...> steps;
    std::array<float, (size_t) numSteps + 1> lanes {};   // lanes[k] is step k's input; the last is the output
};

/** Runs the steps skewed over x[0..n), the lane pass after each pass of them; see SkewedPipeline. */
template <typename LanePass, typename... Steps>
forcedinline void processSkewed (float* x, int n, LanePass&& lanePass, Steps&&... steps)
{
    SkewedPipeline<std::remove_reference_t<LanePass>, std::remove_reference_t<Steps>...> pipeline (lanePass, steps...);
    pipeline.process (x, n);
}

} // namespace qtx
