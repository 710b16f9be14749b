#pragma once

namespace vusk
{

// Four-times oversampling of one or two channels with cascaded polyphase IIR half-band stages built from
// first-order allpass sections. Every independent allpass branch of both channels is one lane, so each
// stage runs as a few vector operations: stage 1 has two branches per channel (four lanes), stage 2 has
// one half-band per phase of stage 1, so four branches per channel (eight lanes).
class Oversampler
{
public:
    static const double stage1Coefs[8];
    static const double stage2Coefs[4];

    // A group of allpass branches run side by side; section s of lane l uses coef[s][l].
    template <int Sections, int Lanes>
    struct AllpassLanes
    {
        alignas (64) double in[Sections][Lanes];
        alignas (64) double out[Sections][Lanes];
        alignas (64) double coef[Sections][Lanes];
    };

    Oversampler() { clear(); }

    // Zeroes every memory (including the decimators' delayed inputs) and sets the coefficients.
    void clear();

    // One input sample per channel (v[1] is ignored with one channel) to four sub-samples per channel.
    void up (const double v[2], double sub[2][4]);

    // Four processed sub-samples per channel back to one value per channel.
    void down (const double sub[2][4], double y[2]);

    AllpassLanes<4, 4> upStage1;   // lanes: ch0 branch A, ch0 branch B, ch1 A, ch1 B
    AllpassLanes<2, 8> upStage2;   // lanes per channel: stage 2A branch A, 2A B, 2B A, 2B B
    AllpassLanes<2, 8> downStage2; // same lane order as upStage2
    AllpassLanes<4, 4> downStage1; // same lane order as upStage1
    double delayedStage2[2][2] {}; // per channel: second value of the last pair into 2A and into 2B
    double delayedStage1[2] {};    // per channel: second value of the last pair into stage 1
};

} // namespace vusk
