// The level learner, its smoothing and the input trim towards the working level.
#include "ReferenceEngine.h"
#include "ReferenceEngineMath.h"

#include <algorithm>
#include <cmath>

namespace vusk_reference
{

namespace
{
constexpr double windowSeconds = 0.05;
constexpr double silenceGateDb = -60.0;
constexpr double slowWeight = 0.05;
constexpr double relearnDistanceDb = 6.0;
constexpr double relearnSeconds = 3.0;
constexpr double acceptanceBelowDb = 20.0;
constexpr double cumulativeSeconds = 10.0;
constexpr double followWeight = 0.005;
constexpr double workingLevelDb = -24.0;
constexpr double maxTrimDb = 12.0;

inline double powerDb (double power)
{
    return 10.0 * std::log10 (power + 1e-30);
}
} // namespace

void Engine::learnerStep (const float* const* channels, int n, int i)
{
    double sum = 0.0;
    for (int c = 0; c < n; ++c)
    {
        const double x = cleanInput (channels[c][i], inputClip);
        sum += x * x;
    }
    windowSum += sum / n;
    if (++windowCount >= windowLength)
        closeLearnerWindow();
}

void Engine::closeLearnerWindow()
{
    const double mean = windowSum / windowCount;
    const double windowDb = powerDb (mean);
    windowSum = 0.0;
    windowCount = 0;

    if (windowDb <= silenceGateDb)
        return;

    if (slowPower <= 0.0)
        slowPower = mean;
    else
        slowPower += slowWeight * (mean - slowPower);
    const double slowDb = powerDb (slowPower);

    if (learnedSeconds > 0.0 && std::fabs (slowDb - learnedLevelDb) > relearnDistanceDb)
        relearnTimer += windowSeconds;
    else if ((relearnTimer -= windowSeconds) <= 0.0)
        relearnTimer = 0.0;

    double weight;
    if (relearnTimer >= relearnSeconds)
    {
        // The part has moved for good: start again from the slow level.
        relearnTimer = 0.0;
        learnedPower = slowPower;
        learnedSeconds = windowSeconds;
        learnedLevelDb = slowDb;
        if (windowDb <= slowDb - acceptanceBelowDb)
            return;
        weight = 0.5;
        learnedSeconds = 2.0 * windowSeconds;
    }
    else
    {
        if (learnedSeconds > 0.0 && windowDb <= learnedLevelDb - acceptanceBelowDb)
            return;

        const double s = learnedSeconds + windowSeconds;
        if (s > cumulativeSeconds)
        {
            weight = followWeight;
            learnedSeconds = cumulativeSeconds;
        }
        else
        {
            weight = windowSeconds / s;
            learnedSeconds = s;
        }
    }

    learnedPower += weight * (mean - learnedPower);
    learnedLevelDb = powerDb (learnedPower);
}

bool Engine::smoothLevel()
{
    if (smoothedLevelDb == learnedLevelDb)
        return false;

    const double diff = learnedLevelDb - smoothedLevelDb;
    if (std::fabs (diff) < 1e-4)
        smoothedLevelDb = learnedLevelDb;
    else
        smoothedLevelDb += diff * levelSmoothing;

    applyTrimFromSmoothedLevel();
    inputGain = driveGain * trimGain;
    return true;
}

void Engine::applyTrimFromSmoothedLevel()
{
    const double newTrim = std::clamp (workingLevelDb - smoothedLevelDb, -maxTrimDb, maxTrimDb);
    if (newTrim == trimDb)
        return;

    trimDb = newTrim;
    trimGain = std::pow (10.0, trimDb / 20.0);
    for (int j = 0; j < ShadowBank::lanes; ++j)
    {
        shadows.inputGain[j] = shadows.driveGain[j] * trimGain;
        shadows.outputScale[j] = shadows.inputGain[j] * (1.0 + restRatio);
    }
}

} // namespace vusk_reference
