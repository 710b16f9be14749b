// scenecam: pictures of the product editor's scene from a real window.
//
//   vusk_scenecam still --out FILE [--size WxH] [--scale S] [--knob V] [--crossfade-to V] [--stress]
//                       [--sweep] [--reference FILE] [--juce FILE]
//
// still: opens the editor at the size, turns the knob to V and lets the scene settle (ticks of 1/60 s
// with the window painted after each, as the timer would), waits until the art of the window's density
// is warm, then grabs the window into FILE.
//   --scale S         JUCE's global scale (a desktop at S x 100 %): the window is the editor's size
//                     times S rounded to whole pixels, and JUCE scales each axis to fit it;
//   --crossfade-to V  then turns the knob to V and stops half way through the room's crossfade;
//   --stress          puts the painted scene in its most expensive state (stressForTool);
//   --sweep           before settling, turns the knob 0 -> 100 -> 0 a quarter step a tick, so that the
//                     grab shows whatever a turning dial left behind; --reference then repaints the
//                     whole window and grabs it again, for comparison;
//   --juce FILE       also writes the same state painted by JUCE's own calls alone at the window's
//                     scales, the picture the grab must match.
//
// Modes are a table: a new one (an animation, say) is a function over a Stage and the arguments.
#include "Stage.h"

#include <functional>
#include <iostream>
#include <map>

namespace
{
using Mode = std::function<int (const juce::ArgumentList&)>;

// "--out FILE" or "--out=FILE".
juce::String valueOf (const juce::ArgumentList& args, const juce::String& option)
{
    if (const auto value = args.getValueForOption (option); value.isNotEmpty())
        return value;
    const auto i = args.indexOfOption (option);
    return i >= 0 && i + 1 < args.size() ? args[i + 1].text : juce::String();
}

juce::Point<int> sizeOf (const juce::ArgumentList& args)
{
    const auto text = valueOf (args, "--size");
    if (text.isEmpty())
        return { 560, 420 };
    return { text.upToFirstOccurrenceOf ("x", false, true).getIntValue(),
             text.fromFirstOccurrenceOf ("x", false, true).getIntValue() };
}

int fail (const juce::String& message)
{
    std::cerr << "scenecam: " << message << std::endl;
    return 1;
}

int still (const juce::ArgumentList& args)
{
    const auto out = valueOf (args, "--out");
    if (out.isEmpty())
        return fail ("--out FILE is needed");

    const auto size = sizeOf (args);
    if (const auto scale = valueOf (args, "--scale"); scale.isNotEmpty())
        juce::Desktop::getInstance().setGlobalScaleFactor (scale.getFloatValue());
    scenecam::Stage stage (size.x, size.y);

    if (args.containsOption ("--sweep"))
    {
        for (float v = 0.0f; v <= 100.0f; v += 0.25f)
        {
            stage.setKnob (v);
            stage.step (1.0f / 60.0f);
        }
        for (float v = 100.0f; v >= 0.0f; v -= 0.25f)
        {
            stage.setKnob (v);
            stage.step (1.0f / 60.0f);
        }
    }

    const auto knob = valueOf (args, "--knob");
    if (knob.isNotEmpty())
        stage.setKnob (knob.getFloatValue());
    stage.run (0.6f);

    if (! stage.waitForWarming())
        return fail ("the art did not warm");

    if (const auto to = valueOf (args, "--crossfade-to"); to.isNotEmpty())
    {
        // A crossfade lasts 0.25 s: two ticks of 1/16 s reach half way.
        stage.setKnob (to.getFloatValue());
        stage.step (1.0f / 16.0f);
        stage.step (1.0f / 16.0f);
    }

    if (args.containsOption ("--stress"))
        stage.editor().stressForTool();

    // A sweep's picture is what the window shows after the ticks' own repaints; anything else is
    // painted whole first.
    if (! args.containsOption ("--sweep"))
        stage.repaintAll();
    else
        stage.pumpFor (300);

    if (! stage.grab (juce::File::getCurrentWorkingDirectory().getChildFile (out)))
        return fail ("could not grab the window into " + out);

    if (const auto juceOwn = valueOf (args, "--juce"); juceOwn.isNotEmpty())
        if (! stage.paintByJuce (juce::File::getCurrentWorkingDirectory().getChildFile (juceOwn)))
            return fail ("could not write " + juceOwn);

    if (const auto reference = valueOf (args, "--reference"); reference.isNotEmpty())
    {
        stage.repaintAll();
        if (! stage.grab (juce::File::getCurrentWorkingDirectory().getChildFile (reference)))
            return fail ("could not grab the window into " + reference);
    }
    return 0;
}

const std::map<juce::String, Mode>& modes()
{
    static const std::map<juce::String, Mode> table { { "still", still } };
    return table;
}
} // namespace

int main (int argc, char** argv)
{
    const juce::ArgumentList args (argc, argv);
    const auto mode = args.size() > 0 ? args[0].text : juce::String();
    const auto found = modes().find (mode);
    if (found == modes().end())
    {
        std::cerr << "usage: vusk_scenecam still --out FILE [--size WxH] [--scale S] [--knob V] [--crossfade-to V]"
                     " [--stress] [--sweep] [--reference FILE] [--juce FILE]"
                  << std::endl;
        return 2;
    }

    // JUCE lets X errors end the process unless it runs as an application; a bare X server without a
    // window manager lacks some of the atoms it asks about, which is harmless once the errors are taken.
    juce::JUCEApplicationBase::createInstance = []() -> juce::JUCEApplicationBase* { return nullptr; };
    juce::ScopedJuceInitialiser_GUI gui;
    return found->second (args);
}
