// The standalone program: JUCE's standalone window and plug-in holder, with an application of our own so
// that the settings file keeps up with the user. JUCE's own application writes the plug-in state only at
// a clean exit, so a kill or a crash brought back an old knob and an unmuted input (a feedback risk).

#include <juce_audio_utils/juce_audio_utils.h>
#include <juce_audio_plugin_client/Standalone/juce_StandaloneFilterWindow.h>

#include "StandaloneSettings.h"

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <iostream>
#include <vector>

namespace
{
std::atomic<bool> quitSignalled { false };
static_assert (std::atomic<bool>::is_always_lock_free, "read from a signal handler");

extern "C" void noteQuitSignal (int)
{
    quitSignalled.store (true);
}

void quitOnTerminationSignals()
{
    struct sigaction action
    {
    };
    action.sa_handler = noteQuitSignal;
    sigemptyset (&action.sa_mask);
    sigaction (SIGTERM, &action, nullptr);
    sigaction (SIGINT, &action, nullptr);
}

// Why the program cannot show a window, or empty when it can. JUCE's window code takes the primary display
// for granted and crashed without one. Without DISPLAY, JUCE would try ":0.0" behind the user's back;
// like other X programs, Vusk asks for DISPLAY instead.
juce::String whyNoDisplay()
{
    const char* name = std::getenv ("DISPLAY");
    if (name == nullptr || *name == 0)
        return "DISPLAY is not set";
    if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
        return "cannot open display \"" + juce::String (name) + "\"";
    return {};
}
} // namespace

class VuskStandaloneApp : public juce::JUCEApplication, private juce::Timer
{
public:
    VuskStandaloneApp()
    {
        settingsOptions.applicationName = getApplicationName();
        settingsOptions.filenameSuffix = ".settings";
        settingsOptions.folderName = "~/.config";
        settingsOptions.millisecondsBeforeSaving = savingDelayMs;
    }

    const juce::String getApplicationName() override { return JucePlugin_Name; }
    const juce::String getApplicationVersion() override { return JucePlugin_VersionString; }
    bool moreThanOneInstanceAllowed() override { return true; }
    void anotherInstanceStarted (const juce::String&) override {}

    void initialise (const juce::String&) override
    {
        if (const auto why = whyNoDisplay(); why.isNotEmpty())
        {
            std::cerr << "Vusk needs an X11 display (" << why << ")" << std::endl;
            setApplicationReturnValue (1);
            quit();
            return;
        }

        settings = standalone::openSettings (settingsOptions, std::cerr, saveProblemSaid);
        mainWindow = std::make_unique<juce::StandaloneFilterWindow> (
            getApplicationName(),
            juce::LookAndFeel::getDefaultLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId),
            settings.get(), false);
        mainWindow->setVisible (true);

        lastSeen = snapshot();
        quitOnTerminationSignals();
        startTimer (pollMs);
    }

    void shutdown() override
    {
        stopTimer();
        if (mainWindow != nullptr)
            writeSettings();
        mainWindow = nullptr;
        saveSettings();
        settings = nullptr;
    }

    void systemRequestedQuit() override
    {
        if (juce::ModalComponentManager::getInstance()->cancelAllModalComponents())
            juce::Timer::callAfterDelay (100,
                                         []
                                         {
                                             if (auto* app = getInstance())
                                                 app->systemRequestedQuit();
                                         });
        else
            quit();
    }

private:
    // What the user changes: every parameter's value and the mute. The processor is asked afresh each
    // time, since the window's "Reset to default state" makes a new one. The learned part level is not
    // watched: it moves with every block and is saved with the next change or at exit.
    std::vector<float> snapshot() const
    {
        std::vector<float> values;
        auto& holder = *mainWindow->pluginHolder;
        values.push_back ((bool) holder.getMuteInputValue().getValue() ? 1.0f : 0.0f);
        if (auto* processor = holder.processor.get())
            for (auto* parameter : processor->getParameters())
                values.push_back (parameter->getValue());
        return values;
    }

    void writeSettings()
    {
        auto& holder = *mainWindow->pluginHolder;
        holder.savePluginState();
        if (auto* held = holder.settings.get())
            held->setValue ("shouldMuteInput", (bool) holder.getMuteInputValue().getValue());
        saveSettings();
    }

    // Writes what changed; the first failure is said once, with its reason, and the program goes on.
    void saveSettings()
    {
        if (settings == nullptr || settings->saveIfNeeded() || saveProblemSaid)
            return;
        saveProblemSaid = true;
        const auto file = settingsOptions.getDefaultFile();
        auto why = standalone::whyNotWritable (file);
        std::cerr << "Vusk: cannot save the settings to " << file.getFullPathName() << " ("
                  << (why.isNotEmpty() ? why : juce::String ("writing it failed"))
                  << "); changes made from now on will be lost at exit" << std::endl;
    }

    void timerCallback() override
    {
        if (quitSignalled.exchange (false))
        {
            systemRequestedQuit();
            return;
        }

        auto now = snapshot();
        if (now != lastSeen)
        {
            lastSeen = std::move (now);
            changedAt = juce::Time::getMillisecondCounter();
            pending = true;
        }
        else if (pending && juce::Time::getMillisecondCounter() - changedAt >= (juce::uint32) savingDelayMs)
        {
            pending = false;
            writeSettings();
        }
    }

    static constexpr int savingDelayMs = 3000;
    static constexpr int pollMs = 100;

    juce::PropertiesFile::Options settingsOptions;
    std::unique_ptr<juce::PropertiesFile> settings;
    bool saveProblemSaid = false;
    std::unique_ptr<juce::StandaloneFilterWindow> mainWindow;
    std::vector<float> lastSeen;
    juce::uint32 changedAt = 0;
    bool pending = false;
};

START_JUCE_APPLICATION (VuskStandaloneApp)
