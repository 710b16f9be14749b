#pragma once

#include "EditorBase.h"

namespace zq
{
// Covers the whole editor: the product, its version, its maker, a link to the maker's site and Close.
class EditorBase::AboutPanel : public juce::Component
{
public:
    AboutPanel();
    ~AboutPanel() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    // Opens the maker's site in the desktop's browser.
    static bool openMakerSite();
    // Starts a program fully detached from this process, so that it never lingers as a zombie child.
    // The first argument is the program's absolute path.
    static bool launchDetached (const juce::StringArray& arguments);

    static constexpr const char* makerDomain = "tavisk.audio";
    static constexpr const char* makerAddress = "https://tavisk.audio";

    LookAndFeel look;
    juce::Label titleLabel;
    juce::Label versionLabel;
    juce::Label noteLabel;
    juce::TextButton linkButton { makerDomain };
    juce::TextButton closeButton { "Close" };

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AboutPanel)
};
} // namespace zq
