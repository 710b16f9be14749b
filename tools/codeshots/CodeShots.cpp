// Opens the product editor in code mode (the scene art without its "panel" and "logo" layers, so the
// toolkit's plain backdrop shows) in a real window, and grabs it with ImageMagick's import twice: the
// lamp dark at the default knob, then lit by 20 dB of gain reduction with the knob at 70.
// Usage: vusk_codeshots <width> <height> <output folder>; needs an X server (shoot.sh brings one).
#include "EditorProbe.h"
#include "OpenInWindow.h"
#include "PluginEditor.h"
#include "PluginProcessor.h"
#include "SceneArt.h"
#include "SetKnob.h"

#include <cstdlib>
#include <iostream>

namespace
{
class Shots
{
public:
    Shots (int width, int height, juce::File folder)
        : size (juce::String (width) + "x" + juce::String (height)),
          outFolder (std::move (folder))
    {
        editor.setSize (width, height);
        openInWindow (editor);

        juce::Timer::callAfterDelay (1000,
                                     [this]
                                     {
                                         grab ("dark");
                                         light();
                                         juce::Timer::callAfterDelay (
                                             1000,
                                             [this]
                                             {
                                                 grab ("lit");
                                                 juce::MessageManager::getInstance()->stopDispatchLoop();
                                             });
                                     });
    }

    bool failed = false;

private:
    // Twenty blocks of 20 dB at the tick rate: the lamp is fully lit after seven.
    void light()
    {
        setKnob (processor, 70.0f);
        for (int i = 0; i < 20; ++i)
        {
            processor.grPeakDb.store (20.0f);
            processor.blockCounter.fetch_add (1);
            editor.stepForTool (1.0f / 30.0f);
        }
    }

    void grab (const juce::String& lamp)
    {
        const auto file = outFolder.getChildFile ("code-mode-" + size + "-lamp-" + lamp + ".png");
        // The window's area of the screen, as the X server shows it.
        const auto area = editor.getScreenBounds();
        const auto command = "import -window root -crop " + juce::String (area.getWidth()) + "x"
                             + juce::String (area.getHeight()) + "+" + juce::String (area.getX()) + "+"
                             + juce::String (area.getY()) + " +repage \"" + file.getFullPathName() + "\"";
        if (std::system (command.toRawUTF8()) != 0 || ! file.existsAsFile())
        {
            std::cerr << "could not grab " << file.getFullPathName() << "\n";
            failed = true;
            return;
        }
        std::cout << file.getFullPathName() << " (lamp level " << VuskEditorProbe (editor).codeLampLevel() << ", "
                  << editor.getLamp().getDescription() << ")\n";
    }

    juce::String size;
    juce::File outFolder;
    SceneArt art { { 1 }, { "panel", "logo" } };
    VuskProcessor processor;
    VuskEditor editor { processor, art.source() };
};
} // namespace

int main (int argc, char** argv)
{
    if (argc != 4)
    {
        std::cerr << "usage: vusk_codeshots <width> <height> <output folder>\n";
        return 2;
    }
    const juce::File folder (juce::File::getCurrentWorkingDirectory().getChildFile (argv[3]));
    folder.createDirectory();

    juce::ScopedJuceInitialiser_GUI gui;
    bool failed = false;
    {
        Shots shots (std::atoi (argv[1]), std::atoi (argv[2]), folder);
        juce::MessageManager::getInstance()->runDispatchLoop();
        failed = shots.failed;
    }
    return failed ? 1 : 0;
}
