#pragma once

#include "dsp/RealFft.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <vector>

namespace qtx
{

/** Zero-latency convolution of one input with a one- or two-channel impulse at an even cost
    per sample.

    The first two long blocks' worth of taps run in short partitions, transformed on every call.
    The rest run in long partitions; because they start two long blocks late, the spectral sum
    a long block needs can be gathered bit by bit during the block before it is heard, so no
    call pays for a whole long partition's work at once (which is what makes a 2-second impulse
    glitch at small buffer sizes when the long partitions are summed in one go).

    The constructor allocates everything; reset and process never allocate or lock. */
class PartitionedConvolution
{
public:
    static constexpr int headOrder = 7;
    static constexpr int headBlock = 1 << (headOrder - 1);

    /** Takes the first two channels of impulse. */
    explicit PartitionedConvolution (const juce::AudioBuffer<float>& impulse);

    int getImpulseLength() const noexcept { return impulseLength; }
    /** Length of the long partitions; the head covers the first two of them. */
    int getTailBlock() const noexcept { return tail.block; }

    /** Forgets all input heard so far. The long blocks then start tailPhase samples in (modulo
        the long block, rounded down to a short block), so convolutions started together can be
        kept from finishing their long blocks in the same call. */
    void reset (int tailPhase = 0) noexcept;

    /** Where in its long block this convolution is, in samples. */
    int getTailPhase() const noexcept { return tailPos; }

    /** Convolves numSamples of input with each impulse channel. out1 may be null; with a mono
        impulse it receives the same result as out0. input may be out0. */
    void process (const float* input, float* out0, float* out1, int numSamples) noexcept;

    /** While on, a silent input whose every earlier sample has left the impulse's reach costs
        only a zero check: the output is the zeros the transforms would give. Off only to compare. */
    bool skipSilence = true;

private:
    /** Transforms and spectra of one partition size. Spectra are kept split (real parts,
        then imaginary parts) so the multiply-accumulate runs over plain float arrays. */
    struct Level
    {
        Level (int order, int firstTap, int numTaps, const juce::AudioBuffer<float>& impulse, int channels);

        const float* impulseRe (int channel, int partition) const noexcept;
        const float* impulseIm (int channel, int partition) const noexcept;
        /** Ring slot of the input spectrum `age` blocks older than the newest. */
        int ringSlot (int age) const noexcept;

        /** Zero-pads block samples to the transform size and stores their spectrum in re/im. */
        void transform (const float* samples, float* re, float* im) noexcept;
        /** Makes the newest ring slot the spectrum of block samples. */
        void pushInput (const float* samples) noexcept;
        /** pushInput of a silent block, without the transform. */
        void pushSilence() noexcept;
        /** sumRe/sumIm += input spectrum in ring slot * impulse partition. */
        void accumulate (int channel, int partition, int slot) noexcept;
        /** Inverse transform of re/im into work (fftSize samples). */
        void inverse (const float* re, const float* im) noexcept;
        void reset() noexcept;

        int block, bins, partitions;
        RealFft fft;
        std::vector<float> spectra;       // [channel][partition] real parts, then imaginary parts
        std::vector<float> ringRe, ringIm; // input spectra of the latest blocks
        int newest = 0, heard = 0;        // newest ring slot; blocks heard since reset (capped)
        std::vector<float> work;          // time-domain samples of the last inverse transform
        std::vector<float> input;         // the block being collected
        std::array<std::vector<float>, 2> sumRe, sumIm, overlap;
    };

    /** The transform order of the long partitions that costs least per sample for an impulse
        of this length: short impulses want short long blocks, long ones longer. */
    static int tailOrderFor (int impulseLength);

    void processHead (const float* input, int n) noexcept;
    void processTail (const float* input, int n) noexcept;
    void accumulateTail (int upTo) noexcept;
    /** Moves the block positions on as processHead and processTail would for n silent samples
        when all they hold is zeros. */
    void skipSilentPiece (int n) noexcept;

    int impulseLength = 0;
    int numChannels = 1;
    int tailOrder;
    Level head, tail;
    int headPos = 0, tailPos = 0, tailDone = 0;
    bool tailInputWaiting = false;          // the last long block still to be transformed
    int silentSamples = 0;                  // zero input samples since the last non-zero one (capped)
    int silenceHorizon = 0;                 // silent samples after which every state is zero
    std::vector<float> currentRe, currentIm; // spectrum of the head block so far
    std::vector<float> mixRe, mixIm;         // a head spectrum being put together for the inverse
    std::array<std::vector<float>, 2> tailOutput; // the long partitions' share of this long block
    std::array<std::vector<float>, 2> pieceOut;
};

} // namespace qtx
