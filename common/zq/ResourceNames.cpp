#include "ResourceNames.h"

namespace zq
{

namespace
{
bool isDensityDigit (juce::juce_wchar c) noexcept
{
    return c >= '1' && c <= '3';
}
} // namespace

bool splitResourceName (const juce::String& resourceName, juce::String& base, int& scale, juce::String& ext)
{
    const int underscore = resourceName.lastIndexOfChar ('_');

    if (underscore < 1)
        return false;

    ext = resourceName.substring (underscore + 1).toLowerCase();

    auto b = resourceName.substring (0, underscore);
    const int n = b.length();
    scale = 1;

    // Both "layer_2x" and "layer2x" carry a density; a bare name is 1x.
    if (n >= 3 && b[n - 3] == '_' && isDensityDigit (b[n - 2]) && b[n - 1] == 'x')
    {
        scale = (int) (b[n - 2] - '0');
        b = b.dropLastCharacters (3);
    }
    else if (n > 2 && isDensityDigit (b[n - 2]) && b[n - 1] == 'x')
    {
        scale = (int) (b[n - 2] - '0');
        b = b.dropLastCharacters (2);
    }

    base = b;
    return b.isNotEmpty();
}

const char* originalFilename (OriginalFilenameLookup lookup, const char* resourceName)
{
    if (lookup == nullptr || resourceName == nullptr)
        return nullptr;

    return lookup (resourceName);
}

} // namespace zq
