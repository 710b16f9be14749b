// The standalone program: JUCE's standalone window and plug-in holder, with an application of our own so
// that the settings file keeps up with the user. JUCE's own application writes the plug-in state only at
// a clean exit, so a kill or a crash brought back an old knob and an unmuted input (a feedback risk).

#include <juce_audio_utils/juce_audio_utils.h>
#include <juce_audio_plugin_client/Standalone/juce_StandaloneFilterWindow.h>

#include "StateText.h"

#include <atomic>
#include <csignal>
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
} // namespace

class VuskStandaloneApp : public juce::JUCEApplication, private juce::Timer
{
public:
    VuskStandaloneApp()
    {
        juce::PropertiesFile::Options options;
        options.applicationName = getApplicationName();
        options.filenameSuffix = ".settings";
        options.folderName = "~/.config";
        options.millisecondsBeforeSaving = savingDelayMs;
        appProperties.setStorageParameters (options);
    }

    const juce::String getApplicationName() override { return JucePlugin_Name; }
    const juce::String getApplicationVersion() override { return JucePlugin_VersionString; }
    bool moreThanOneInstanceAllowed() override { return true; }
    void anotherInstanceStarted (const juce::String&) override {}

    void initialise (const juce::String&) override
    {
        dropDamagedState();
        mainWindow = std::make_unique<juce::StandaloneFilterWindow> (
            getApplicationName(),
            juce::LookAndFeel::getDefaultLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId),
            appProperties.getUserSettings(), false);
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
        appProperties.saveIfNeeded();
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
    // JUCE's holder decodes "filterState" by allocating whatever byte count the text starts with, so a
    // damaged settings file would abort every start. Such a state is dropped before the holder reads it,
    // and the program starts as a new one: default state, input muted.
    void dropDamagedState()
    {
        auto* settings = appProperties.getUserSettings();
        if (settings == nullptr)
            return;

        // JUCE's "common to all users" file is this same file here ("~/.config" wins over "/var"), and the
        // user settings fall back to it: a key removed below would come back from that stale copy.
        settings->setFallbackPropertySet (nullptr);
        if (! settings->containsKey ("filterState"))
            return;

        const auto text = settings->getValue ("filterState").toStdString();
        if (isRestorableStateText (text.data(), text.size()))
            return;

        std::cerr << "Vusk: ignoring the saved state in " << settings->getFile().getFullPathName()
                  << ": it is damaged or not a Vusk state; starting with the default state and the input muted"
                  << std::endl;
        settings->removeValue ("filterState");
        settings->removeValue ("shouldMuteInput");
    }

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
        if (auto* settings = holder.settings.get())
            settings->setValue ("shouldMuteInput", (bool) holder.getMuteInputValue().getValue());
        appProperties.saveIfNeeded();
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

    juce::ApplicationProperties appProperties;
    std::unique_ptr<juce::StandaloneFilterWindow> mainWindow;
    std::vector<float> lastSeen;
    juce::uint32 changedAt = 0;
    bool pending = false;
};

START_JUCE_APPLICATION (VuskStandaloneApp)
