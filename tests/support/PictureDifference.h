#pragma once

#include <juce_graphics/juce_graphics.h>

#include <cstdlib>

// How far two pictures of the same size lie apart, channel by channel (alpha too).
struct PictureDifference
{
    int largest = 0;        // the largest channel difference, in levels
    double pixels = 0.0;    // pixels compared
    double differing = 0.0; // pixels with any channel apart
    double overTwo = 0.0;   // pixels with a channel more than two levels apart
    double sum = 0.0;       // all channel differences added up

    double differingShare() const { return pixels > 0.0 ? differing / pixels : 0.0; }

    static PictureDifference of (const juce::Image& a, const juce::Image& b)
    {
        PictureDifference d;
        if (a.getBounds() != b.getBounds())
        {
            d.largest = 255;
            return d;
        }
        // Read as getPixelAt reads them, without its per-pixel set-up.
        const juce::Image::BitmapData da (a, juce::Image::BitmapData::readOnly);
        const juce::Image::BitmapData db (b, juce::Image::BitmapData::readOnly);
        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
            {
                const auto p = da.getPixelColour (x, y).getARGB();
                const auto q = db.getPixelColour (x, y).getARGB();
                int most = 0;
                for (int shift = 0; shift < 32; shift += 8)
                {
                    const auto delta = std::abs ((int) ((p >> shift) & 0xff) - (int) ((q >> shift) & 0xff));
                    most = juce::jmax (most, delta);
                    d.sum += delta;
                }
                d.pixels += 1.0;
                d.differing += most > 0 ? 1.0 : 0.0;
                d.overTwo += most > 2 ? 1.0 : 0.0;
                d.largest = juce::jmax (d.largest, most);
            }
        return d;
    }
};
