// Saved state and the deferred hand-over of a restored part level to the audio side.
#include "PluginProcessor.h"

#include <charconv>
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

    // Only a whole, plain number counts: JUCE's own reading takes "abc" as 0 and "60x" as 60.
    double readNumber (const juce::XmlElement& e, const juce::Identifier& name, double whenAbsent)
    {
        if (! e.hasAttribute (name.toString()))
            return whenAbsent;
        const auto text = e.getStringAttribute (name.toString()).toStdString();
        double value = 0.0;
        const auto [end, error] = std::from_chars (text.data(), text.data() + text.size(), value);
        const bool whole = error == std::errc() && end == text.data() + text.size() && ! text.empty();
        return whole && (std::isnormal (value) || value == 0.0) ? value : std::nan ("");
    }

    // A value that is not a number would otherwise stay in the tree, be saved again and disagree with
    // the knob; without the attribute the parameter keeps its default.
    void dropValuesThatAreNotNumbers (juce::XmlElement& root)
    {
        for (auto* param : root.getChildWithTagNameIterator ("PARAM"))
        {
            const double value = readNumber (*param, "value", 0.0);
            if (! std::isfinite (value))
                param->removeAttribute ("value");
            else if (param->hasAttribute ("value"))
                param->setAttribute ("value", value);
        }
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
    auto xml = readWholeXmlFromBinary (data, sizeInBytes);
    if (xml == nullptr || ! xml->hasTagName (apvts.state.getType()))
        return;

    const double seconds = readNumber (*xml, partSecondsId, 0.0);
    if (seconds > 0.0)
    {
        pendingPartLevelDb.store (readNumber (*xml, partLevelDbId, defaultPartLevelDb), std::memory_order_relaxed);
        pendingPartSeconds.store (seconds, std::memory_order_relaxed);
        restorePending.store (true, std::memory_order_release);
    }

    xml->removeAttribute (partLevelDbId);
    xml->removeAttribute (partSecondsId);
    dropValuesThatAreNotNumbers (*xml);
    apvts.replaceState (juce::ValueTree::fromXml (*xml));
}

std::unique_ptr<juce::XmlElement> readWholeXmlFromBinary (const void* data, int sizeInBytes)
{
    // JUCE reads a cut block as far as it goes, and a cut XML text can still parse as some element.
    if (data == nullptr || sizeInBytes <= 8)
        return nullptr;
    const auto textLength = juce::ByteOrder::littleEndianInt (juce::addBytesToPointer (data, 4));
    if ((juce::uint64) textLength > (juce::uint64) sizeInBytes - 8)
        return nullptr;
    return juce::AudioProcessor::getXmlFromBinary (data, sizeInBytes);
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
