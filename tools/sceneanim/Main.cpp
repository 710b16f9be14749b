// sceneanim: frames of the product editor's scene while a drum loop plays through the processor.
//
//   vusk_sceneanim --out DIR [--seconds S] [--fps F] [--knob V] [--size WxH]
//
// Opens the editor in a window (an X display is needed), plays the drum loop on an audio thread through
// processBlock at 48 kHz and lets the editor's own timer animate the scene. Once the art is warm, it
// writes DIR/frame-000.png ... at F frames a second for S seconds (defaults 3 and 20), each from the
// editor's own snapshot, and prints what the scene did meanwhile.
#include "DrumFeed.h"
#include "EditorProbe.h"
#include "MessagePump.h"
#include "OpenInWindow.h"
#include "PluginProcessor.h"
#include "SetKnob.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <iostream>

namespace
{
juce::String valueOf (const juce::ArgumentList& args, const juce::String& option, const juce::String& fallback)
{
    const auto i = args.indexOfOption (option);
    return i >= 0 && i + 1 < args.size() ? args[i + 1].text : fallback;
}

int run (const juce::ArgumentList& args)
{
    const auto out = valueOf (args, "--out", {});
    if (out.isEmpty())
    {
        std::cerr << "sceneanim: --out DIR is needed" << std::endl;
        return 1;
    }
    const auto seconds = valueOf (args, "--seconds", "3").getDoubleValue();
    const auto fps = valueOf (args, "--fps", "20").getDoubleValue();
    const auto knob = valueOf (args, "--knob", "35").getFloatValue();
    const auto size = valueOf (args, "--size", "560x420");
    const int width = size.upToFirstOccurrenceOf ("x", false, true).getIntValue();
    const int height = size.fromFirstOccurrenceOf ("x", false, true).getIntValue();

    const juce::File dir (juce::File::getCurrentWorkingDirectory().getChildFile (out));
    dir.createDirectory();

    VuskProcessor processor;
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (juce::AudioChannelSet::stereo());
    layout.outputBuses.add (juce::AudioChannelSet::stereo());
    processor.setBusesLayout (layout);
    processor.prepareToPlay (48000.0, 512);
    setKnob (processor, knob);

    VuskEditor editor (processor);
    VuskEditorProbe probe (editor);
    if (! editor.hasFace())
    {
        std::cerr << "sceneanim: the scene art is incomplete, the editor is in code mode" << std::endl;
        return 1;
    }
    editor.setSize (width, height);
    openInWindow (editor);

    // Warm the art first, so that no frame waits for a decode.
    pumpMessages (500.0);
    for (int i = 0; i < 200 && (probe.warmLevel() == 0 || probe.artPool().getNumJobs() > 0); ++i)
        pumpMessages (50.0);

    DrumFeed feed (processor, bench::drumSignal (48000.0, 8.0));
    feed.start();
    pumpMessages (1000.0); // a bar in, so the scene is already playing on the first frame

    const auto hits0 = std::make_tuple (probe.lowHits(), probe.midHits(), probe.highHits());
    const auto frames = (int) std::lround (seconds * fps);
    const auto start = juce::Time::getMillisecondCounterHiRes();
    for (int i = 0; i < frames; ++i)
    {
        pumpMessages (start + 1000.0 * (double) i / fps - juce::Time::getMillisecondCounterHiRes());
        const auto image = editor.createComponentSnapshot (editor.getLocalBounds());
        const auto file = dir.getChildFile (juce::String::formatted ("frame-%03d.png", i));
        file.deleteFile();
        juce::FileOutputStream stream (file);
        if (! stream.openedOk() || ! juce::PNGImageFormat().writeImageToStream (image, stream))
        {
            std::cerr << "sceneanim: cannot write " << file.getFullPathName() << std::endl;
            return 1;
        }
    }
    feed.stop();

    std::cout << frames << " frames in " << dir.getFullPathName() << "; hits low/mid/high "
              << probe.lowHits() - std::get<0> (hits0) << "/" << probe.midHits() - std::get<1> (hits0) << "/"
              << probe.highHits() - std::get<2> (hits0) << std::endl;
    editor.removeFromDesktop();
    return 0;
}
} // namespace

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI gui;
    return run (juce::ArgumentList (argc, argv));
}
