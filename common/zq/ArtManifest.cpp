#include "ArtManifest.h"

namespace zq
{

void ArtManifest::addLayer (const void* data, int size)
{
    if (data == nullptr || size <= 0)
        return;

    auto parsed = juce::JSON::parse (juce::String::fromUTF8 (static_cast<const char*> (data), size));

    // JUCE counts arrays as objects too; only a real JSON object is a layer.
    if (parsed.getDynamicObject() != nullptr)
        layers.push_back (parsed);
}

juce::var ArtManifest::lookup (const juce::String& path) const
{
    juce::StringArray tokens;
    tokens.addTokens (path, ".", "");

    for (auto layer = layers.rbegin(); layer != layers.rend(); ++layer)
    {
        juce::var value = *layer;
        bool found = true;

        for (const auto& token : tokens)
        {
            // Arrays hold no DynamicObject, so a path never indexes into one; JUCE
            // identifiers cannot be empty, so an empty token names nothing.
            auto* object = value.getDynamicObject();

            if (object == nullptr || token.isEmpty() || ! object->hasProperty (token))
            {
                found = false;
                break;
            }

            value = object->getProperty (token);
        }

        // A JSON null hides nothing: an older layer may still answer.
        if (found && ! value.isVoid())
            return value;
    }

    return {};
}

juce::Rectangle<float> ArtManifest::rect (const juce::String& name, juce::Rectangle<float> fallback) const
{
    const auto value = lookup ("layout." + name);

    if (auto* array = value.getArray(); array != nullptr && array->size() >= 4)
        return { (float) array->getReference (0), (float) array->getReference (1), (float) array->getReference (2),
                 (float) array->getReference (3) };

    return fallback;
}

bool ArtManifest::hasRect (const juce::String& name) const
{
    const auto value = lookup ("layout." + name);
    auto* array = value.getArray();
    return array != nullptr && array->size() >= 4;
}

int ArtManifest::frames (const juce::String& name, int fallback) const
{
    const auto value = lookup ("frames." + name);

    if (value.isVoid())
        return fallback;

    return juce::jmax (1, (int) value);
}

juce::String ArtManifest::glyphOrder (const juce::String& fallback) const
{
    const auto value = lookup ("glyphs.order");
    return value.isVoid() ? fallback : value.toString();
}

juce::Range<float> ArtManifest::knobAngles (juce::Range<float> fallback) const
{
    const auto start = lookup ("knob.startDegrees");
    const auto end = lookup ("knob.endDegrees");

    if (start.isVoid() || end.isVoid())
        return fallback;

    constexpr float radiansPerDegree = 0.017453292f;
    const float from = (float) start * radiansPerDegree;
    const float to = (float) end * radiansPerDegree;
    return { from, juce::jmax (from, to) };
}

juce::Point<int> ArtManifest::designSize (juce::Point<int> fallback) const
{
    const auto width = lookup ("design.width");
    const auto height = lookup ("design.height");

    if (width.isVoid() || height.isVoid())
        return fallback;

    return { (int) width, (int) height };
}

} // namespace zq
