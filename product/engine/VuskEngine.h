#pragma once

#include "Oversampler.h"

#include <vector>

namespace vusk
{

// Per-knob circuit values of the one-knob model.
struct KnobLaw
{
    double ratio = 1.0;
    double threshold = 1.0;
    double limiterThreshold = 1.0;
    double attackResistor = 1000.0;
    double releaseResistor = 27000.0;
    double driveGain = 1.0;

    static KnobLaw at (double knob);
};

// The compressor's signal path: a four-times oversampled FET-style circuit model with
// a learned input trim and a loudness-matched makeup. Plain C++ so it tests headless.
class Engine
{
public:
    // Per channel: the DC blocker's memories.
    struct DcBlocker
    {
        double dcIn = 0.0, dcOut = 0.0;
    };

    // The eleven shadow models: reduced copies of the circuit at fixed knobs, stepped once per input
    // sample. Stored field by field with one lane per model so that a step runs as vector code; lane 11
    // pads the bank to a whole number of vectors and mirrors model 10.
    struct ShadowBank
    {
        static constexpr int models = 11;
        static constexpr int lanes = 12;

        alignas (64) double ratio[lanes], threshold[lanes], limiterThreshold[lanes], inputGain[lanes],
            outputScale[lanes], driveGain[lanes], kneeWidth[lanes], limiterKneeWidth[lanes];
        // The network step V' = M V + w u: attack (diode conducting) and release matrices.
        alignas (64) double attack00[lanes], attack01[lanes], attack10[lanes], attack11[lanes];
        alignas (64) double release00[lanes], release01[lanes], release10[lanes], release11[lanes];
        alignas (64) double w0[lanes], w1[lanes];
        alignas (64) double cap1[lanes], cap2[lanes], limiterState[lanes], lastOut[lanes];
        alignas (64) double energyFast[lanes], energySlow[lanes], correctionDb[lanes];

        ShadowBank();
    };

    static const double matchKnob[11];
    static const double makeupLevelDb[6];
    static const double makeupTableDb[6 * 21];

    Engine();

    void prepare (double sampleRate, int channelCount);
    void reset();
    void setKnob (double knob);
    void applyRestoredLevel (double levelDb, double seconds);
    void process (float* const* channels, int numChannels, int numSamples, float* grOut);
    void runShadows (const float* const* channels, int numChannels, int sampleIndex, double inputPeak);
    // One sub-sample of the linked circuit over one or two channel values, in place; returns the control value F.
    double circuitStep (double& left, double& right, int numChannels);

    // Makeup table lookup, bilinear over knob and part level.
    static double tableMakeupDb (double knob, double levelDb);
    // z^1.062 by polynomial, as the shadows' control law uses it.
    static double fastPow1062 (double z);
    // Soft knee of the detector for an overshoot d and half-width hw.
    static double softKnee (double d, double hw)
    {
        if (d <= -hw)
            return 0.0;
        if (d >= hw)
            return d;
        return (d + hw) * (d + hw) / (4.0 * hw);
    }

    bool isPrepared() const { return prepared; }

    double sampleRate = 44100.0;
    double subPeriod = 1.0 / 176400.0;
    int numChannels = 2;
    double restRatio = 0.0;
    double squareCoef = 1.0;
    double releaseResistor = 27000.0;
    double limiterAttack = 0.0;
    double limiterRelease = 0.0;
    double dcCoef = 0.0;
    Oversampler oversampler;
    DcBlocker dcBlockers[2];
    double cap1 = 0.0, cap2 = 0.0, limiterState = 0.0;
    double lastOut[2] {};
    double ratio = 1.0;
    double threshold = 1.0;
    double attackConductance = 0.001;
    double inputGain = 1.0;
    double makeupGain = 1.0;
    double limiterKneeGain = 1.0;
    double limiterThreshold = 1.0;
    double driveGain = 1.0;
    double trimGain = 1.0;
    double trimDb = 0.0;
    double knobCurrent = 35.0;
    double knobTarget = 35.0;
    double knobStep = 0.0;
    int rampCounter = 0;
    int rampLength = 1;
    bool knobSet = false;
    double learnedLevelDb = -24.0;
    double smoothedLevelDb = -24.0;
    double levelSmoothing = 0.0;
    double learnedPower = 0.0039810717055349725;
    double learnedSeconds = 0.0;
    double windowSum = 0.0;
    double slowPower = 0.0;
    double relearnTimer = 0.0;
    int windowLength = 2205;
    int windowCount = 0;
    std::vector<float> delayRing;
    int delayIndex = 0;
    ShadowBank shadows;
    double kShelf[5] { 1, 0, 0, 0, 0 };
    double kHighPass[5] { 1, 0, 0, 0, 0 };
    double kState[2][4] {};
    double samplePeriod = 1.0 / 44100.0;
    double shadowLimiterAttack = 0.0;
    double shadowLimiterRelease = 0.0;
    double energyStepFinal[2] {};
    double gateSmoothing = 0.0;
    double gateThreshold = 1e-6;
    double gatePower = 0.0;
    double inputEnergy[2] {};
    double energyTime = 0.4;
    double makeupDb = 0.0;
    int correctionCountdown = 0;
    bool makeupDirty = false;
    float grLastDb = 0.0f;
    float grBlockMaxDb = 0.0f;
    // Every input sample is clipped to this before anything (learner, detector, shadows, the signal)
    // sees it: +18 dBFS is far above any room track the trim is made for, and one absurd value would
    // otherwise sit in the learned level and the energies for minutes. Infinity turns the clip off.
    static constexpr double inputClipLevel = 8.0;
    double inputClip = inputClipLevel;

private:
    // What the circuit step needs beyond the public members, worked out once per knob or rate so that the
    // step itself divides by nothing but its gain law.
    struct CircuitTerms
    {
        // One trapezoidal step of the capacitor network as V' = M V + w u:
        // [0] with the diode conducting, [1] with it blocking (w = 0).
        struct Network
        {
            double m00, m01, m10, m11, w0, w1;
        } network[2];
        double kneeWidth, kneeScale, limiterKneeWidth, limiterKneeScale;
        double halfOverSquare, quarterOverSquare, fourSquare, outputScale;
    };

    // Shadows j and j + 1 and the fraction between them at a knob position.
    struct KnobSegment
    {
        double knob;
        int j;
        double fraction;
    };

    // Without the makeup gain, which the makeup update of the same sample then works out: a ramp step.
    void modelUpdate (double knob, bool withMakeupGain = true);
    void applyTrimFromSmoothedLevel();
    void makeupUpdate();
    void correctionUpdate();
    void shiftDetectorStates (const KnobSegment& from, const KnobSegment& to);
    // The segment at a knob; the last one is kept, since a ramp step asks for the same knob in the detector
    // shift, the makeup update and the next step's shift.
    KnobSegment segmentAt (double knob);
    void learnerStep (const float* const* channels, int n, int i);
    void closeLearnerWindow();
    bool smoothLevel();
    void setUpShadows();
    void setUpKWeighting();
    void updateCircuitTerms();

    bool prepared = false;
    CircuitTerms circuit {};
    KnobSegment lastSegment { -1.0, 0, 0.0 };
    bool makeupGainStale = false;
};

} // namespace vusk
