/*
 * Runs a zero-latency convolution through two FFT partition levels. The constructor picks the long
 * block size with tailOrderFor, then builds a head Level of 64-sample partitions over the first 1
 * << tailOrder taps and a tail Level over the rest. process cuts the input into pieces that never
 * cross a short block's end. For each piece, processHead computes the early taps exactly, and
 * processTail adds the long output finished one block earlier while spreading the next block's
 * spectral sum over the current one. headPos and tailPos advance by the same amounts, which reset
 * keeps aligned.
 */
#include "dsp/PartitionedConvolution.h"

#include "dsp/CpuTargets.h"

#include <algorithm>
#include <cmath>

namespace qtx
{

namespace
{
// Rounds up: 300 taps in 64-sample blocks need 5 partitions, and zero taps need none.
int partitionsFor (int numTaps, int block) { return numTaps > 0 ? (numTaps + block - 1) / block : 0; }

// Zero channels still count as one, and more than two are cut to two.
int impulseChannels (const juce::AudioBuffer<float>& impulse) { return juce::jlimit (1, 2, impulse.getNumChannels()); }
} // namespace

// Each partition holds at most block taps, zero-padded to a 2 * block transform, so a product with
// a block of input is a linear convolution rather than a circular one.
PartitionedConvolution::Level::Level (int order, int firstTap, int numTaps, const juce::AudioBuffer<float>& impulse, int channels)
    : block (1 << (order - 1)), bins (block + 1), partitions (partitionsFor (numTaps, block)), fft (order)
{
    // At least one slot, so ringSlot's modulo never divides by zero for a level with no taps.
    const int ringSize = std::max (partitions, 1);
    spectra.resize ((size_t) (channels * partitions * 2 * bins));
    ringRe.resize ((size_t) (ringSize * bins));
    ringIm.resize ((size_t) (ringSize * bins));
    work.resize ((size_t) (2 * block));
    input.resize ((size_t) block);

    for (int ch = 0; ch < channels; ++ch)
    {
        sumRe[(size_t) ch].resize ((size_t) bins);
        sumIm[(size_t) ch].resize ((size_t) bins);
        overlap[(size_t) ch].resize ((size_t) block);

        const int available = impulse.getNumChannels() > 0 ? impulse.getNumSamples() : 0;
        const float* taps = available > 0 ? impulse.getReadPointer (std::min (ch, impulse.getNumChannels() - 1)) : nullptr;

        for (int p = 0; p < partitions; ++p)
        {
            std::fill (input.begin(), input.end(), 0.0f);
            const int start = firstTap + p * block;
            // Clipped to the block, this level's tap range and the impulse length, so the last
            // partition is zero-padded. An empty impulse gives count 0 and an all-zero spectrum.
            const int count = std::min ({ block, firstTap + numTaps - start, available - start });
            if (count > 0)
                std::copy (taps + start, taps + start + count, input.begin());

            float* re = spectra.data() + (size_t) ((ch * partitions + p) * 2 * bins);
            transform (input.data(), re, re + bins);
        }
    }

    reset();
}

const float* PartitionedConvolution::Level::impulseRe (int channel, int partition) const noexcept
{
    return spectra.data() + (size_t) ((channel * partitions + partition) * 2 * bins);
}

const float* PartitionedConvolution::Level::impulseIm (int channel, int partition) const noexcept
{
    return impulseRe (channel, partition) + bins;
}

int PartitionedConvolution::Level::ringSlot (int age) const noexcept
{
    const int ringSize = std::max (partitions, 1);
    // Age -1 is the slot after the newest, which holds the oldest spectrum: with 4 slots and
    // newest 3, age -1 is slot 0 and age 2 is slot 1.
    return (newest - age + ringSize) % ringSize;
}

void PartitionedConvolution::Level::transform (const float* samples, float* re, float* im) noexcept
{
    fft.forward (samples, block, re, im);
}

void PartitionedConvolution::Level::pushInput (const float* samples) noexcept
{
    newest = ringSlot (-1);
    transform (samples, ringRe.data() + newest * bins, ringIm.data() + newest * bins);
    heard = std::min (heard + 1, std::max (partitions, 1));
}

QTX_AVX2_CLONES void PartitionedConvolution::Level::accumulate (int channel, int partition, int slot) noexcept
{
    const float* __restrict xr = ringRe.data() + slot * bins;
    const float* __restrict xi = ringIm.data() + slot * bins;
    const float* __restrict hr = impulseRe (channel, partition);
    const float* __restrict hi = impulseIm (channel, partition);
    float* __restrict sr = sumRe[(size_t) channel].data();
    float* __restrict si = sumIm[(size_t) channel].data();

    for (int k = 0; k < bins; ++k)
    {
        sr[k] += xr[k] * hr[k] - xi[k] * hi[k];
        si[k] += xr[k] * hi[k] + xi[k] * hr[k];
    }
}

void PartitionedConvolution::Level::inverse (const float* re, const float* im) noexcept
{
    fft.inverse (re, im, work.data());
}

void PartitionedConvolution::Level::pushSilence() noexcept
{
    newest = ringSlot (-1);
    std::fill_n (ringRe.begin() + newest * bins, bins, 0.0f);
    std::fill_n (ringIm.begin() + newest * bins, bins, 0.0f);
    heard = std::min (heard + 1, std::max (partitions, 1));
}

void PartitionedConvolution::Level::reset() noexcept
{
    // The input ring keeps its old spectra: `heard` keeps them out of every sum.
    newest = 0;
    heard = 0;
    std::fill (input.begin(), input.end(), 0.0f);

    for (auto* buffers : { &sumRe, &sumIm, &overlap })
        for (auto& b : *buffers)
            std::fill (b.begin(), b.end(), 0.0f);
}

int PartitionedConvolution::tailOrderFor (int impulseLength)
{
    // Complex multiply-adds per sample: the head's partitions, the tail's partitions and, when
    // there is a tail, its three transforms per long block. Long blocks stop at 1024 samples,
    // since the call that finishes one pays for its inverse transforms.
    auto cost = [impulseLength] (int order)
    {
        const int block = 1 << (order - 1);
        const double head = std::ceil (std::min (impulseLength, 2 * block) / (double) headBlock);
        const int tailTaps = impulseLength - 2 * block;
        if (tailTaps <= 0)
            return head;
        return head + std::ceil (tailTaps / (double) block) + 1.5 * (order - 1) + 3.0;
    };

    // For 48000 taps, order 9 costs 8 + 186 + 15 = 209, order 10 costs 16 + 92 + 16.5 = 124.5 and
    // order 11 costs 32 + 45 + 18 = 95, so 11 wins. A 300-tap impulse has no tail at any order,
    // and ties keep the smaller order.
    int best = 9;
    for (int order = 10; order <= 11; ++order)
        if (cost (order) < cost (best))
            best = order;
    return best;
}

// The initialisers run in declaration order, so impulseLength, numChannels and tailOrder are set
// before the levels that read them. The tail starts at tap 1 << tailOrder, which is 2048 for order
// 11.
PartitionedConvolution::PartitionedConvolution (const juce::AudioBuffer<float>& impulse)
    : impulseLength (impulse.getNumChannels() > 0 ? impulse.getNumSamples() : 0),
      numChannels (impulseChannels (impulse)),
      tailOrder (tailOrderFor (impulseLength)),
      // The head covers two long blocks: 1 << tailOrder taps. An empty impulse plays as one zero tap.
      head (headOrder, 0, std::clamp (impulseLength, 1, 1 << tailOrder), impulse, numChannels),
      tail (tailOrder, 1 << tailOrder, std::max (0, impulseLength - (1 << tailOrder)), impulse, numChannels)
{
    for (auto* spectrum : { &currentRe, &currentIm, &mixRe, &mixIm })
        spectrum->resize ((size_t) head.bins);
    for (auto& out : pieceOut)
        out.resize ((size_t) headBlock);
    for (int ch = 0; ch < numChannels; ++ch)
        tailOutput[(size_t) ch].resize ((size_t) tail.block);

    // A sample stays in the ring for `partitions` long blocks, waits one to be transformed, and
    // its last share passes through the sum, the output and the overlap of two more.
    silenceHorizon = (tail.partitions + 4) * tail.block + (head.partitions + 2) * headBlock;

    reset();
}

void PartitionedConvolution::reset (int tailPhase) noexcept
{
    head.reset();
    tail.reset();
    for (auto& output : tailOutput)
        std::fill (output.begin(), output.end(), 0.0f);
    headPos = tailDone = 0;
    // Wrapped into [0, tail.block) even for negative phases, then rounded down to a multiple of
    // headBlock. That way tailPos reaches tail.block exactly when headPos reaches headBlock.
    // Example: phase -100 with 1024-sample blocks gives 924, then 896.
    tailPos = (tailPhase % tail.block + tail.block) % tail.block / headBlock * headBlock;
    tailInputWaiting = false;
    silentSamples = 0;
}

void PartitionedConvolution::process (const float* input, float* out0, float* out1, int numSamples) noexcept
{
    float* outs[2] { out0, out1 };

    for (int done = 0; done < numSamples;)
    {
        // Pieces never cross a short block's end, and short blocks tile the long ones.
        const int n = std::min (numSamples - done, headBlock - headPos);
        const float* in = input + done;
        const bool silent = std::all_of (in, in + n, [] (float x) { return x == 0.0f; });

        // silentSamples still holds the count from before this piece, so skipping begins only once
        // earlier pieces alone have filled the horizon.
        if (silent && skipSilence && silentSamples >= silenceHorizon)
        {
            skipSilentPiece (n);
            std::fill_n (pieceOut[0].begin(), n, 0.0f);
            std::fill_n (pieceOut[1].begin(), n, 0.0f);
        }
        else
        {
            processHead (in, n);
            processTail (in, n);
        }

        silentSamples = silent ? std::min (silentSamples + n, silenceHorizon) : 0;

        // Output is copied from pieceOut only after both levels have read this piece's input,
        // which is what lets input be out0. A mono impulse fills both outputs from channel 0.
        for (int ch = 0; ch < 2; ++ch)
            if (outs[ch] != nullptr)
                std::copy_n (pieceOut[(size_t) std::min (ch, numChannels - 1)].data(), n, outs[ch] + done);

        done += n;
    }
}

void PartitionedConvolution::skipSilentPiece (int n) noexcept
{
    headPos += n;
    if (headPos == headBlock)
    {
        head.pushSilence();
        headPos = 0;
    }

    if (tail.partitions == 0)
        return;

    // The long block that an earlier piece finished enters the ring as a zero spectrum, in place
    // of the transform processTail would do.
    if (tailInputWaiting)
    {
        tail.pushSilence();
        tailInputWaiting = false;
    }

    // tailDone may stay behind: the partitions it has left would only add zero spectra.
    tailPos += n;

    if (tailPos == tail.block)
    {
        tailInputWaiting = true;
        tailPos = tailDone = 0;
    }
}

void PartitionedConvolution::processHead (const float* in, int n) noexcept
{
    const int start = headPos;
    // head.input is zeroed after every full block, so everything past this piece stays zero for
    // the per-piece transform.
    std::copy_n (in, n, head.input.begin() + start);

    // The older blocks' share of this block's output is summed once, when the block starts.
    if (start == 0)
    {
        for (int ch = 0; ch < numChannels; ++ch)
        {
            std::fill (head.sumRe[(size_t) ch].begin(), head.sumRe[(size_t) ch].end(), 0.0f);
            std::fill (head.sumIm[(size_t) ch].begin(), head.sumIm[(size_t) ch].end(), 0.0f);

            // Partition p meets the block that ended p blocks ago, which is age p - 1. Ages at or
            // beyond heard are skipped so that spectra from before reset never enter.
            for (int age = 0; age < head.heard && age + 1 < head.partitions; ++age)
                head.accumulate (ch, age + 1, head.ringSlot (age));
        }
    }

    // The block so far, zero-padded, against the first partition: exact for every sample in it.
    head.transform (head.input.data(), currentRe.data(), currentIm.data());
    headPos += n;

    for (int ch = 0; ch < numChannels; ++ch)
    {
        const float* hr = head.impulseRe (ch, 0);
        const float* hi = head.impulseIm (ch, 0);
        const float* sr = head.sumRe[(size_t) ch].data();
        const float* si = head.sumIm[(size_t) ch].data();

        for (int k = 0; k < head.bins; ++k)
        {
            const float xr = currentRe[(size_t) k], xi = currentIm[(size_t) k];
            mixRe[(size_t) k] = sr[k] + xr * hr[k] - xi * hi[k];
            mixIm[(size_t) k] = si[k] + xr * hi[k] + xi * hr[k];
        }

        // work holds 2 * headBlock samples: the first half belongs to this block and the second
        // spills into the next.
        head.inverse (mixRe.data(), mixIm.data());

        auto& overlap = head.overlap[(size_t) ch];
        auto* out = pieceOut[(size_t) ch].data();
        for (int i = 0; i < n; ++i)
            out[i] = head.work[(size_t) (start + i)] + overlap[(size_t) (start + i)];

        if (headPos == headBlock)
            std::copy_n (head.work.begin() + headBlock, headBlock, overlap.begin());
    }

    if (headPos == headBlock)
    {
        head.pushInput (head.input.data());
        std::fill (head.input.begin(), head.input.end(), 0.0f);
        headPos = 0;
    }
}

void PartitionedConvolution::processTail (const float* in, int n) noexcept
{
    if (tail.partitions == 0)
        return;

    // The long block completed by the previous piece joins the inputs now, so the piece that
    // completed it did not pay for this transform as well as the inverse ones.
    if (tailInputWaiting)
    {
        tail.pushInput (tail.input.data());
        tailInputWaiting = false;
    }

    const int start = tailPos;
    std::copy_n (in, n, tail.input.begin() + start);

    for (int ch = 0; ch < numChannels; ++ch)
    {
        // tailOutput was completed when the previous long block ended, so taps past the head add
        // with no delay.
        const auto& output = tailOutput[(size_t) ch];
        auto* out = pieceOut[(size_t) ch].data();
        for (int i = 0; i < n; ++i)
            out[i] += output[(size_t) (start + i)];
    }

    tailPos += n;

    // This block's share of the spectral sum, in proportion to the samples it covers.
    const int used = std::min (tail.heard, tail.partitions);
    // The partitions due so far are ceil(used * tailPos / block). With 45 partitions and
    // 1024-sample blocks, the first 64 samples do 3, and the block's end completes all 45.
    accumulateTail ((used * tailPos + tail.block - 1) / tail.block);

    if (tailPos < tail.block)
        return;

    // The sum is complete: it is the next block's output.
    for (int ch = 0; ch < numChannels; ++ch)
    {
        const auto c = (size_t) ch;
        // The tail's taps start two long blocks in, so the sum over the completed blocks first
        // reaches the output one long block from now. The first half plus the overlap becomes that
        // block's tailOutput, and the second half becomes the next overlap.
        tail.inverse (tail.sumRe[c].data(), tail.sumIm[c].data());

        for (int i = 0; i < tail.block; ++i)
        {
            tailOutput[c][(size_t) i] = tail.work[(size_t) i] + tail.overlap[c][(size_t) i];
            tail.overlap[c][(size_t) i] = tail.work[(size_t) (tail.block + i)];
        }

        std::fill (tail.sumRe[c].begin(), tail.sumRe[c].end(), 0.0f);
        std::fill (tail.sumIm[c].begin(), tail.sumIm[c].end(), 0.0f);
    }

    tailInputWaiting = true;
    tailPos = tailDone = 0;
}

void PartitionedConvolution::accumulateTail (int upTo) noexcept
{
    // tailDone is the next partition to add. Partition p pairs with the spectrum of age p, and
    // each step covers every channel.
    for (; tailDone < upTo; ++tailDone)
        for (int ch = 0; ch < numChannels; ++ch)
            tail.accumulate (ch, tailDone, tail.ringSlot (tailDone));
}

} // namespace qtx
