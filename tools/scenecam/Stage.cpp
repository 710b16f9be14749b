#include "Stage.h"

namespace juce
{
// JUCE's own step of the Linux message loop.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

namespace scenecam
{
Stage::Stage (int width, int height)
{
    proc.setPlayConfigDetails (2, 2, 48000.0, 512);
    proc.prepareToPlay (48000.0, 512);
    ed = std::make_unique<VuskEditor> (proc);
    probe().animTimer().stopTimer();
    ed->setSize (width, height);
    ed->setTopLeftPosition (0, 0);
    ed->addToDesktop (juce::ComponentPeer::windowAppearsOnTaskbar);
    ed->setVisible (true);
    pumpFor (200);
}

Stage::~Stage()
{
    ed.reset();
    pumpFor (50);
}

void Stage::setKnob (float value)
{
    auto* parameter = proc.apvts.getParameter ("vusk");
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}

void Stage::pumpFor (int ms)
{
    const auto end = juce::Time::getMillisecondCounterHiRes() + ms;
    while (juce::Time::getMillisecondCounterHiRes() < end)
        if (! juce::dispatchNextMessageOnSystemQueue (true))
            juce::Thread::sleep (1);
}

void Stage::paintPending()
{
    if (auto* peer = ed->getPeer())
        peer->performAnyPendingRepaintsNow();
    juce::dispatchNextMessageOnSystemQueue (true);
}

void Stage::step (float dt)
{
    ed->stepForTool (dt);
    paintPending();
}

void Stage::run (float seconds)
{
    for (float t = 0.0f; t < seconds; t += 1.0f / 60.0f)
        step (1.0f / 60.0f);
}

bool Stage::waitForWarming (int timeoutMs)
{
    const auto end = juce::Time::getMillisecondCounterHiRes() + timeoutMs;
    auto p = probe();
    // The first paint starts warming; a level of 0 means no paint yet.
    while (p.warmLevel() == 0 || p.artPool().getNumJobs() > 0 || p.warmCache().size() < 44)
    {
        if (juce::Time::getMillisecondCounterHiRes() > end)
            return false;
        if (! juce::dispatchNextMessageOnSystemQueue (true))
            juce::Thread::sleep (2);
    }
    return true;
}

void Stage::repaintAll()
{
    ed->repaint();
    paintPending();
    pumpFor (300);
}

bool Stage::grab (const juce::File& file)
{
    auto* peer = ed->getPeer();
    if (peer == nullptr)
        return false;

    const auto window = (juce::uint64) (juce::pointer_sized_uint) peer->getNativeHandle();
    file.getParentDirectory().createDirectory();
    juce::ChildProcess import;
    if (! import.start (juce::StringArray { "import", "-window", "0x" + juce::String::toHexString ((juce::int64) window),
                                            file.getFullPathName() }))
        return false;
    import.waitForProcessToFinish (20000);
    return import.getExitCode() == 0 && file.existsAsFile();
}
} // namespace scenecam
