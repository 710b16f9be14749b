#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// Painting checks without a window: render a component (or a drawing) into an image and read pixels.
namespace snapshot
{
inline juce::Image of (juce::Component& c, float scale = 1.0f)
{
    return c.createComponentSnapshot (c.getLocalBounds(), true, scale);
}

inline juce::Image drawn (int width, int height, const std::function<void (juce::Graphics&)>& paint)
{
    juce::Image image (juce::Image::ARGB, width, height, true);
    juce::Graphics g (image);
    paint (g);
    return image;
}

inline juce::uint32 argb (const juce::Image& image, int x, int y)
{
    return image.getPixelAt (x, y).getARGB();
}

// How many pixels of the area are within a small distance of the colour.
inline int count (const juce::Image& image, juce::Colour colour, juce::Rectangle<int> area = {}, int tolerance = 6)
{
    if (area.isEmpty())
        area = image.getBounds();
    int n = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            const auto p = image.getPixelAt (x, y);
            if (std::abs (p.getRed() - colour.getRed()) <= tolerance
                && std::abs (p.getGreen() - colour.getGreen()) <= tolerance
                && std::abs (p.getBlue() - colour.getBlue()) <= tolerance
                && std::abs (p.getAlpha() - colour.getAlpha()) <= tolerance)
                ++n;
        }
    return n;
}
} // namespace snapshot
