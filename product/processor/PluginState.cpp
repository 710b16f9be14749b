// Saved state and the deferred hand-over of a restored part level to the audio side.
#include "PluginProcessor.h"

#include <cmath>

namespace
{
    const juce::Identifier partLevelDbId { "partLevelDb" };
    const juce::Identifier partSecondsId { "partSeconds" };
    constexpr double defaultPartLevelDb = -24.0;

    bool clampRestoredLevel (double& levelDb, double& seconds)
    {
        if (! std::isfinite (levelDb) || ! (seconds > 0.0))
            return false;
        levelDb = juce::jlimit (-80.0, 6.0, levelDb);
        seconds = juce::jmin (seconds, 10.0);
        return true;
    }

    // A value="nan" would otherwise reach the parameter; without the attribute it keeps its default.
    void dropNonFiniteParameterValues (juce::XmlElement& root)
    {
        for (auto* param : root.getChildWithTagNameIterator ("PARAM"))
            if (param->hasAttribute ("value") && ! std::isfinite (param->getDoubleAttribute ("value")))
                param->removeAttribute ("value");
    }
}

void VuskProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    auto xml = apvts.copyState().createXml();
    if (xml == nullptr)
        return;

    double seconds = lastPartSeconds.load (std::memory_order_relaxed);
    double levelDb = lastPartLevelDb.load (std::memory_order_relaxed);

    // A restore that no block has taken yet is still the state the user expects saved.
    if (restorePending.load (std::memory_order_acquire))
    {
        double pendingLevel = pendingPartLevelDb.load (std::memory_order_relaxed);
        double pendingSeconds = pendingPartSeconds.load (std::memory_order_relaxed);
        if (clampRestoredLevel (pendingLevel, pendingSeconds))
        {
            levelDb = pendingLevel;
            seconds = pendingSeconds;
        }
    }

    if (seconds > 0.0)
    {
        xml->setAttribute (partLevelDbId, levelDb);
        xml->setAttribute (partSecondsId, seconds);
    }
    copyXmlToBinary (*xml, destData);
}

void VuskProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    auto xml = getXmlFromBinary (data, sizeInBytes);
    if (xml == nullptr || ! xml->hasTagName (apvts.state.getType()))
        return;

    const double seconds = xml->getDoubleAttribute (partSecondsId, 0.0);
    if (seconds > 0.0)
    {
        pendingPartLevelDb.store (xml->getDoubleAttribute (partLevelDbId, defaultPartLevelDb),
                                  std::memory_order_relaxed);
        pendingPartSeconds.store (seconds, std::memory_order_relaxed);
        restorePending.store (true, std::memory_order_release);
    }

    xml->removeAttribute (partLevelDbId);
    xml->removeAttribute (partSecondsId);
    dropNonFiniteParameterValues (*xml);
    apvts.replaceState (juce::ValueTree::fromXml (*xml));
}

void VuskProcessor::takeRestore()
{
    if (restorePending.exchange (false, std::memory_order_acq_rel))
        applyPendingRestore();
}

void VuskProcessor::applyPendingRestore()
{
    double levelDb = pendingPartLevelDb.load (std::memory_order_relaxed);
    double seconds = pendingPartSeconds.load (std::memory_order_relaxed);
    if (! clampRestoredLevel (levelDb, seconds))
        return;

    engine.applyRestoredLevel (levelDb, seconds);

    // Published at once, so a save before the next block keeps the restored level.
    lastPartLevelDb.store (engine.learnedLevelDb, std::memory_order_relaxed);
    lastPartSeconds.store (engine.learnedSeconds, std::memory_order_relaxed);
}
