#include "FakeArt.h"

#include <array>

namespace
{
constexpr int maxLiveBundles = 8;
std::array<FakeArt*, maxLiveBundles> liveBundles {};
} // namespace

// The lookup is a plain function pointer, so each live bundle gets its own instantiation.
struct FakeArtLookup
{
    template <int slot>
    static const char* lookup (const char* name, int& size)
    {
        size = 0;
        if (name == nullptr || liveBundles[(size_t) slot] == nullptr)
            return nullptr;
        return liveBundles[(size_t) slot]->find (name, size);
    }
};

namespace
{
constexpr std::array<zq::ResourceLookup, maxLiveBundles> lookups {
    &FakeArtLookup::lookup<0>, &FakeArtLookup::lookup<1>, &FakeArtLookup::lookup<2>, &FakeArtLookup::lookup<3>,
    &FakeArtLookup::lookup<4>, &FakeArtLookup::lookup<5>, &FakeArtLookup::lookup<6>, &FakeArtLookup::lookup<7>
};
} // namespace

FakeArt::FakeArt()
{
    for (int i = 0; i < maxLiveBundles; ++i)
    {
        if (liveBundles[(size_t) i] == nullptr)
        {
            liveBundles[(size_t) i] = this;
            slot = i;
            return;
        }
    }
    jassertfalse;
}

FakeArt::~FakeArt()
{
    if (slot >= 0)
        liveBundles[(size_t) slot] = nullptr;
}

juce::Image FakeArt::solidImage (int width, int height, juce::Colour colour)
{
    juce::Image picture (juce::Image::ARGB, width, height, false);
    picture.clear (picture.getBounds(), colour);
    return picture;
}

void FakeArt::add (const juce::String& name, juce::MemoryBlock bytes)
{
    const auto key = name.toStdString();
    if (data.find (key) == data.end())
        names.push_back (key);
    data[key] = std::move (bytes);
}

FakeArt& FakeArt::image (const juce::String& layer, int density, const juce::Image& picture)
{
    juce::MemoryOutputStream out;
    juce::PNGImageFormat().writeImageToStream (picture, out);
    add (layer + juce::String (density) + "x_png", out.getMemoryBlock());
    return *this;
}

FakeArt& FakeArt::solid (const juce::String& layer, int density, int width, int height, juce::Colour colour)
{
    return image (layer, density, solidImage (width, height, colour));
}

FakeArt& FakeArt::strip (const juce::String& layer, int density, int frameWidth, int height,
                         const std::vector<juce::Colour>& frames)
{
    juce::Image picture (juce::Image::ARGB, frameWidth * (int) frames.size(), height, true);
    for (size_t i = 0; i < frames.size(); ++i)
        picture.clear ({ (int) i * frameWidth, 0, frameWidth, height }, frames[i]);
    return image (layer, density, picture);
}

FakeArt& FakeArt::json (const juce::String& manifest, const juce::String& text)
{
    add (manifest + "_json", juce::MemoryBlock (text.toRawUTF8(), text.getNumBytesAsUTF8()));
    return *this;
}

const char* FakeArt::find (const char* name, int& size) const
{
    const auto it = data.find (name);
    if (it == data.end())
        return nullptr;
    size = (int) it->second.getSize();
    return static_cast<const char*> (it->second.getData());
}

zq::ArtSource FakeArt::source()
{
    namePointers.clear();
    for (const auto& n : names)
        namePointers.push_back (n.c_str());
    return { namePointers.data(), (int) namePointers.size(), lookups[(size_t) slot] };
}
