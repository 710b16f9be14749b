#include "Stage.h"

#include "JuceOwnDrawing.h"
#include "MessagePump.h"
#include "OpenInWindow.h"
#include "SetKnob.h"

namespace scenecam
{
Stage::Stage (int width, int height)
{
    proc.setPlayConfigDetails (2, 2, 48000.0, 512);
    proc.prepareToPlay (48000.0, 512);
    ed = std::make_unique<VuskEditor> (proc);
    probe().animTimer().stopTimer();
    ed->setSize (width, height);
    openInWindow (*ed);
    pumpFor (200);
}

Stage::~Stage()
{
    ed.reset();
    pumpFor (50);
}

void Stage::setKnob (float value)
{
    ::setKnob (proc, value);
}

void Stage::pumpFor (int ms)
{
    pump::during (ms);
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
    auto p = probe();
    // The first paint starts warming; a level of 0 means no paint yet.
    return pump::until (
        [&]
        {
            return p.warmLevel() != 0 && p.artPool().getNumJobs() == 0
                   && p.warmCache().size() >= (size_t) VuskEditor::artLayers().size();
        },
        timeoutMs);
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
    if (! import.start (juce::StringArray {
            "import", "-window", "0x" + juce::String::toHexString ((juce::int64) window), file.getFullPathName() }))
        return false;
    import.waitForProcessToFinish (20000);
    return import.getExitCode() == 0 && file.existsAsFile();
}

bool Stage::paintByJuce (const juce::File& file)
{
    auto* peer = ed->getPeer();
    if (peer == nullptr)
        return false;

    // As the peer paints: its own scale, then each axis stretched so the editor fills the window's pixels.
    const auto platform = (float) peer->getPlatformScaleFactor();
    const auto window = peer->getBounds();
    juce::Image image (juce::Image::ARGB, juce::roundToInt ((float) window.getWidth() * platform),
                       juce::roundToInt ((float) window.getHeight() * platform), true);
    drawnByJuce (image,
                 [&] (juce::Graphics& g)
                 {
                     g.addTransform (juce::AffineTransform::scale (platform));
                     g.addTransform (
                         juce::AffineTransform::scale ((float) window.getWidth() / (float) ed->getWidth(),
                                                       (float) window.getHeight() / (float) ed->getHeight()));
                     ed->paintEntireComponent (g, true);
                 });
    file.getParentDirectory().createDirectory();
    file.deleteFile();
    juce::FileOutputStream out (file);
    return out.openedOk() && juce::PNGImageFormat().writeImageToStream (image, out);
}
} // namespace scenecam
