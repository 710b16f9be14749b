#include "ArtFixture.h"

#include <cstring>

namespace artfixture
{

namespace
{
struct Resource
{
    std::string name;
    std::vector<char> bytes;
};

std::vector<char> toBytes (const juce::MemoryBlock& block)
{
    auto* p = static_cast<const char*> (block.getData());
    return { p, p + block.getSize() };
}

std::vector<char> toBytes (const char* text)
{
    return { text, text + std::strlen (text) };
}

std::vector<char> densityPng (int density)
{
    return toBytes (makePng (4 * density, 3 * density, densityColour (density)));
}

std::vector<char> stripPng()
{
    juce::Image image (juce::Image::ARGB, 30, 10, true);
    juce::Graphics g (image);
    const juce::Colour colours[] = { juce::Colours::red, juce::Colours::lime, juce::Colours::blue };

    for (int i = 0; i < 3; ++i)
    {
        g.setColour (colours[i]);
        g.fillRect (i * 10, 0, 10, 10);
    }

    juce::MemoryOutputStream out;
    juce::PNGImageFormat().writeImageToStream (image, out);
    return toBytes (out.getMemoryBlock());
}

std::vector<Resource>& resources()
{
    static std::vector<Resource> list = []
    {
        std::vector<Resource> r;
        r.push_back ({ "common_json", toBytes (R"({"frames": {"lamp": 3, "toggle": 2},
                                                       "knob": {"startDegrees": -150, "endDegrees": 150}})") });
        r.push_back ({ "twoOnly2x_png", densityPng (2) });
        r.push_back ({ "oneThree1x_png", densityPng (1) });
        r.push_back ({ "oneThree3x_png", densityPng (3) });
        r.push_back ({ "oneTwo1x_png", densityPng (1) });
        r.push_back ({ "oneTwo2x_png", densityPng (2) });
        r.push_back ({ "all1x_png", densityPng (1) });
        r.push_back ({ "all_2x_png", densityPng (2) });
        r.push_back ({ "all3x_png", densityPng (3) });
        r.push_back ({ "flaky1x_png", densityPng (1) });
        r.push_back ({ "flaky2x_png", densityPng (2) });
        r.push_back ({ "flaky3x_png", densityPng (3) });
        r.push_back ({ "broken1x_png", toBytes ("not a png at all") });
        r.push_back ({ "strip1x_png", stripPng() });
        r.push_back ({ "bar1x_png", toBytes (makePng (20, 6, juce::Colours::white)) });
        r.push_back ({ "dup1x_png", toBytes (makePng (4, 3, juce::Colours::red)) });
        r.push_back ({ "dup_1x_png", toBytes (makePng (4, 3, juce::Colours::lime)) });
        r.push_back ({ "panel1x_png", densityPng (1) });
        r.push_back ({ "art_json", toBytes (R"({"frames": {"lamp": 5}, "layout": {"logo": [1, 2, 3, 4]}})") });
        r.push_back ({ "charset_json", toBytes (R"({"frames": {"lamp": 9}})") });
        r.push_back ({ "notes_txt", toBytes ("notes") });
        r.push_back ({ "ghost1x_png", {} });
        return r;
    }();
    return list;
}

const char* lookup (const char* name, int& size)
{
    size = 0;

    if (name == nullptr)
        return nullptr;

    for (auto& r : resources())
    {
        if (r.name == name && ! r.bytes.empty())
        {
            size = (int) r.bytes.size();
            return r.bytes.data();
        }
    }

    return nullptr;
}

std::vector<const char*>& names()
{
    static std::vector<const char*> list = []
    {
        std::vector<const char*> n;

        for (auto& r : resources())
            n.push_back (r.name.c_str());

        return n;
    }();
    return list;
}
} // namespace

juce::Colour densityColour (int density)
{
    switch (density)
    {
        case 1: return juce::Colours::red;
        case 2: return juce::Colours::lime;
        default: return juce::Colours::blue;
    }
}

juce::MemoryBlock makePng (int width, int height, juce::Colour colour)
{
    juce::Image image (juce::Image::ARGB, width, height, false);
    image.clear (image.getBounds(), colour);
    juce::MemoryOutputStream out;
    juce::PNGImageFormat().writeImageToStream (image, out);
    return out.getMemoryBlock();
}

zq::ArtSource source()
{
    return { names().data(), (int) names().size(), &lookup };
}

void setFlakyBroken (bool broken)
{
    for (auto& r : resources())
        if (r.name == "flaky2x_png")
            r.bytes[1] = broken ? 'X' : 'P'; // the "PNG" of the signature
}

} // namespace artfixture
