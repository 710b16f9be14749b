#include "StandaloneSettings.h"

#include "PluginProcessor.h"
#include "StateText.h"

#include <cstring>

namespace standalone
{
namespace
{
const char* const muteKey = "shouldMuteInput";
const char* const stateKey = "filterState";

// Why bytes are not a settings document as JUCE reads one (one "PROPERTIES" element); empty when they are.
juce::String whatIsWrong (const juce::MemoryBlock& bytes)
{
    if (bytes.isEmpty())
        return "it is empty";
    auto* text = static_cast<const char*> (bytes.getData());
    auto length = bytes.getSize();
    // JUCE's reader skips a byte-order mark.
    if (length >= 3 && std::memcmp (text, "\xef\xbb\xbf", 3) == 0)
    {
        text += 3;
        length -= 3;
    }
    if (! isWholeXmlDocument (text, length, maxSettingsNesting))
        return "it is not one whole XML document in UTF-8 nested at most " + juce::String (maxSettingsNesting)
               + " levels deep";
    // The root alone: its children are JUCE's to read.
    const auto xml = juce::XmlDocument (juce::String::fromUTF8 (text, (int) length)).getDocumentElement (true);
    if (xml == nullptr || ! xml->hasTagName ("PROPERTIES"))
        return "its root is not <PROPERTIES>";
    return {};
}

// JUCE parses every value that starts like XML (when it reads the audio setup, and at each save).
bool isXmlJuceWouldRecurseInto (const juce::String& value)
{
    const auto text = value.trimStart();
    if (! text.startsWithChar ('<'))
        return false;
    return ! isWholeXmlDocument (text.toRawUTF8(), text.getNumBytesAsUTF8(), maxSettingsNesting);
}
} // namespace

bool keepDamagedCopy (const juce::File& settingsFile, bool move, juce::String& where, juce::String& whyNot)
{
    const auto copy = settingsFile.getSiblingFile (settingsFile.getFileName() + ".damaged");
    where = copy.getFullPathName();
    if (copy.isDirectory())
        whyNot = where + " is a directory";
    else if (move ? settingsFile.moveFileTo (copy) : settingsFile.copyFileTo (copy))
        return true;
    else
        whyNot = whyNotWritable (copy);
    if (whyNot.isEmpty())
        whyNot = "the file system refused";
    return false;
}

juce::String whyNotWritable (const juce::File& settingsFile)
{
    if (settingsFile.isDirectory())
        return settingsFile.getFullPathName() + " is a directory";
    const auto folder = settingsFile.getParentDirectory();
    if (folder.existsAsFile())
        return folder.getFullPathName() + " is a file, not a folder";
    if (! folder.isDirectory())
        return "the folder " + folder.getFullPathName() + " does not exist";
    if (! folder.hasWriteAccess())
        return "the folder " + folder.getFullPathName() + " is not writable";
    if (settingsFile.existsAsFile() && ! settingsFile.hasWriteAccess())
        return settingsFile.getFullPathName() + " is read-only";
    return {};
}

std::unique_ptr<juce::PropertiesFile> openSettings (const juce::PropertiesFile::Options& options, std::ostream& log,
                                                    bool& saveProblemSaid)
{
    const auto file = options.getDefaultFile();
    const auto path = file.getFullPathName();
    // With no file the settings start empty and every save fails without touching the disk.
    const auto inMemory = [&] { return std::make_unique<juce::PropertiesFile> (juce::File(), options); };

    if (file.isDirectory())
    {
        log << "Vusk: " << path << " is a directory, not a settings file: starting with the default settings"
            << " (the input muted), which cannot be saved" << std::endl;
        saveProblemSaid = true;
        return inMemory();
    }

    if (file.exists())
    {
        juce::MemoryBlock bytes;
        const auto problem = file.loadFileAsData (bytes) ? whatIsWrong (bytes) : juce::String ("it cannot be read");
        if (problem.isNotEmpty())
        {
            juce::String where, whyNot;
            if (! keepDamagedCopy (file, true, where, whyNot))
            {
                log << "Vusk: " << path << " is not a settings file (" << problem << ") and cannot be moved to "
                    << where << " (" << whyNot << "): starting with the default settings (the input muted),"
                    << " which will not be saved over it" << std::endl;
                saveProblemSaid = true;
                return inMemory();
            }
            log << "Vusk: " << path << " is not a settings file (" << problem << "); moved it to " << where
                << ". Starting with the default settings: audio device, knob and window place reset, the input muted"
                << std::endl;
        }
    }

    // A settings file made read-only is left as it is: the user said so.
    auto settingsOptions = options;
    if (file.existsAsFile() && ! file.hasWriteAccess())
        settingsOptions.doNotSave = true;
    auto settings = std::make_unique<juce::PropertiesFile> (file, settingsOptions);

    // What each value would do to Vusk, said before anything is changed; the file stays as it was until the
    // next save, so a copy can still be kept.
    juce::StringArray said;
    const auto keys = settings->getAllProperties().getAllKeys();
    for (const auto& key : keys)
        if (isXmlJuceWouldRecurseInto (settings->getValue (key)))
            said.add ("Vusk: the setting \"" + key + "\" in " + path + " is XML that is cut or nested deeper than "
                      + juce::String (maxSettingsNesting) + " levels; it is reset");

    bool dropState = false;
    if (settings->containsKey (stateKey))
    {
        const auto text = settings->getValue (stateKey).toStdString();
        dropState = ! isRestorableStateText (text.data(), text.size());
        if (dropState)
            said.add ("Vusk: ignoring the saved state in " + path
                      + ": it is damaged or not a Vusk state; starting with the default state and the input muted");
    }

    const auto mute = settings->getValue (muteKey, "1");
    const bool junkMute = mute != "0" && mute != "1";
    if (junkMute && ! dropState)
        said.add ("Vusk: \"" + juce::String (muteKey) + "\" in " + path + " reads \"" + mute
                  + "\", not 0 or 1: the input starts muted");

    if (said.isEmpty())
        return settings;

    juce::String where, whyNot;
    const bool kept = keepDamagedCopy (file, false, where, whyNot);
    for (const auto& line : said)
        log << line << std::endl;
    log << (kept ? "Vusk: the settings file as it was is kept as " + where
                 : "Vusk: could not keep a copy of the settings file as " + where + " (" + whyNot + ")")
        << std::endl;

    for (const auto& key : keys)
        if (isXmlJuceWouldRecurseInto (settings->getValue (key)))
            settings->removeValue (key);
    if (dropState)
        settings->removeValue (stateKey);
    if (dropState || junkMute)
        settings->setValue (muteKey, "1");
    return settings;
}
} // namespace standalone
