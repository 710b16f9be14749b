#include "AboutPanel.h"

#include "Colours.h"

#include <cerrno>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace zq
{
EditorBase::AboutPanel::AboutPanel()
{
    setOpaque (true);
    setLookAndFeel (&look);

    const auto setUp = [this] (juce::Label& label, const juce::String& text, juce::Font font, juce::Colour colour)
    {
        label.setText (text, juce::dontSendNotification);
        label.setFont (font);
        label.setColour (juce::Label::textColourId, colour);
    };
    setUp (titleLabel, EditorBase::productName(), LookAndFeel::titleFont (26.0f), colours::text);
    setUp (versionLabel, "Version " + EditorBase::productVersion(), LookAndFeel::bodyFont (13.0f), colours::textDim);
    setUp (noteLabel, "Free, from Tavisk Audio.", LookAndFeel::bodyFont (14.0f), colours::textDim);

    for (auto* label : { &titleLabel, &versionLabel, &noteLabel })
    {
        label->setJustificationType (juce::Justification::centred);
        addAndMakeVisible (label);
    }

    closeButton.onClick = [this] { setVisible (false); };
    linkButton.onClick = [] { openMakerSite(); };
    linkButton.setTitle (juce::String ("Open ") + makerDomain);

    addAndMakeVisible (linkButton);
    addAndMakeVisible (closeButton);
}

EditorBase::AboutPanel::~AboutPanel()
{
    setLookAndFeel (nullptr);
}

void EditorBase::AboutPanel::resized()
{
    const auto w = juce::jmin (300, getWidth() - 24);
    const auto x0 = (getWidth() - w) / 2;
    const auto y0 = (getHeight() - 166) / 2;

    titleLabel.setBounds (x0, y0, w, 38);
    versionLabel.setBounds (x0, y0 + 38, w, 28);
    noteLabel.setBounds (x0, y0 + 66, w, 28);
    linkButton.setBounds (x0, y0 + 106, w, 28);
    closeButton.setBounds (x0, y0 + 138, w, 28);
}

void EditorBase::AboutPanel::paint (juce::Graphics& g)
{
    g.fillAll (colours::background);
    g.setColour (colours::accentSoft);
    g.fillRect (getLocalBounds().withHeight (juce::jmin (getHeight(), 3)));
}

bool EditorBase::AboutPanel::openMakerSite()
{
    // The address is fixed and handed over as an argument, never spliced into the command.
    return launchDetached ({ "/bin/sh", "-c", "exec xdg-open \"$0\"", makerAddress });
}

// JUCE's own launcher forks without ever waiting for the child, leaving one zombie per click.
// Here an intermediate child starts the program and exits at once; it is reaped straight away and
// the program is adopted by init.
bool EditorBase::AboutPanel::launchDetached (const juce::StringArray& arguments)
{
    if (arguments.isEmpty() || ! juce::File::isAbsolutePath (arguments[0]))
        return false;

    // Everything is prepared before forking: only async-signal-safe calls may follow it.
    std::vector<std::string> storage;
    for (const auto& a : arguments)
        storage.push_back (a.toStdString());
    std::vector<char*> argv;
    for (auto& s : storage)
        argv.push_back (s.data());
    argv.push_back (nullptr);

    const auto child = fork();
    if (child < 0)
        return false;

    if (child == 0)
    {
        setsid();
        const auto grandchild = fork();
        if (grandchild == 0)
        {
            execv (argv[0], argv.data());
            _exit (127);
        }
        _exit (grandchild < 0 ? 1 : 0);
    }

    int status = 0;
    while (waitpid (child, &status, 0) < 0)
        if (errno != EINTR)
            return false;

    return WIFEXITED (status) && WEXITSTATUS (status) == 0;
}
} // namespace zq
