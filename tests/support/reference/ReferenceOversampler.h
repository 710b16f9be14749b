#pragma once

#include <cstddef>

namespace vusk_reference
{

// Four-times oversampling of one or two channels with cascaded polyphase IIR half-band stages built from
// first-order allpass sections. Every independent allpass branch of both channels is one lane of a
// four-double vector: stage 1 has two branches per channel (one vector), stage 2 has a half-band per
// phase of stage 1, four branches per channel (one vector per channel).
class Oversampler
{
public:
    using Lanes = double __attribute__ ((vector_size (32)));

    static const double stage1Coefs[8];
    static const double stage2Coefs[4];

    // Allpass sections run on four lanes at once: branches A and B alternate across the lanes.
    template <int Sections>
    struct AllpassLanes
    {
        Lanes in[(std::size_t) Sections];
        Lanes out[(std::size_t) Sections];
        Lanes coef[(std::size_t) Sections];
    };

    Oversampler() { clear(); }

    // Zeroes every memory (including the decimators' delayed inputs) and sets the coefficients.
    void clear();

    // One input sample per channel (v[1] is ignored with one channel) to four sub-samples per channel.
    void up (const double v[2], double sub[2][4]);

    // Four processed sub-samples per channel back to one value per channel.
    void down (const double sub[2][4], double y[2]);

    AllpassLanes<4> upStage1;      // lanes: ch0 branch A, ch0 B, ch1 A, ch1 B
    AllpassLanes<2> upStage2[2];   // per channel, lanes: stage 2A branch A, 2A B, 2B A, 2B B
    AllpassLanes<2> downStage2[2]; // same lanes as upStage2
    AllpassLanes<4> downStage1;    // same lanes as upStage1
    double delayedStage2[2][2] {}; // per channel: second value of the last pair into 2A and into 2B
    double delayedStage1[2] {};    // per channel: second value of the last pair into stage 1
};

} // namespace vusk_reference
