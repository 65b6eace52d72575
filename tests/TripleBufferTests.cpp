/*
 * Tests qtx::TripleBuffer with records of 64 ints all filled with one number, so a record that
 * mixes two writes shows up as unequal fields. One test checks on a single thread that read
 * returns the newest written record and repeats it until a newer write. The other runs a writer
 * thread against a reading loop and counts torn and out-of-order records.
 */
#include "dsp/TripleBuffer.h"

#include <gtest/gtest.h>

#include <array>
#include <thread>
#include <vector>

namespace
{
struct Record
{
    std::array<int, 64> fields {};
};

Record recordOf (int n)
{
    Record r;
    r.fields.fill (n);
    return r;
}
} // namespace

TEST (TripleBuffer, TheReaderGetsTheNewestRecordAndKeepsItUntilANewerOne)
{
    qtx::TripleBuffer<Record> buffer;
    EXPECT_EQ (buffer.read().fields[0], 0);

    struct Step { std::vector<int> written; int read; };
    // Several writes between reads leave only the last one, so 2, 3, 4 reads as 4, and a step with
    // no writes repeats the previous read.
    const Step steps[] { { { 1 }, 1 }, { {}, 1 }, { { 2, 3, 4 }, 4 }, { {}, 4 }, { { 5 }, 5 }, { { 6, 7 }, 7 } };

    for (const auto& step : steps)
    {
        for (const int n : step.written)
            buffer.write (recordOf (n));
        EXPECT_EQ (buffer.read().fields, recordOf (step.read).fields);
    }
}

// Under ThreadSanitizer this also shows that the slots never race.
TEST (TripleBuffer, AReaderOnAnotherThreadSeesWholeRecordsInOrder)
{
    qtx::TripleBuffer<Record> buffer;
    constexpr int last = 20000;

    std::thread writer ([&]
    {
        for (int n = 1; n <= last; ++n)
            buffer.write (recordOf (n));
    });

    int previous = 0, mixed = 0, backwards = 0;
    while (previous < last)
    {
        const auto& record = buffer.read();
        const int n = record.fields[0];
        mixed += record.fields != recordOf (n).fields ? 1 : 0;
        backwards += n < previous ? 1 : 0;
        previous = n;
    }
    writer.join();

    EXPECT_EQ (mixed, 0);
    EXPECT_EQ (backwards, 0);
}
