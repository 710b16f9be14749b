// The scene's manifest values and art layers, looked up once for the editor's life.
#include "PluginEditor.h"
#include "PluginProcessor.h"

// Fills ScenePlaces from the manifest's named rects and points, then pairs each art layer with
// where it is drawn.
VuskEditor::ScenePlaces VuskEditor::findPlaces() const
{
    ScenePlaces p;
    p.dial = rect ("dial");
    p.room = rect ("room");
    p.clown = rect ("clown");
    p.kitArea = rect ("kitArea");
    p.lip50 = rect ("lip50");
    p.lip75 = rect ("lip75");
    p.lip100 = rect ("lip100");
    p.ripples = rect ("ripples");
    p.micL = rect ("micL");
    p.micR = rect ("micR");
    p.sweat = rect ("sweat");
    p.lampLit = rect ("lampLit");
    p.hose = rect ("hose");
    p.puff = rect ("puff");
    p.head = rect ("head");
    p.arms = rect ("arms");
    p.cymbalArea = rect ("cymbalArea");

    p.floorY = point ("floorY");
    p.kitCentre = point ("kitCentre");
    p.micFootL = point ("micFootL");
    p.micFootR = point ("micFootR");
    p.hip = point ("hip");
    p.headCentre = point ("headCentre");
    p.dialCentre = point ("dialCentre");
    p.legLift = point ("legLift");
    // Single numbers are carried as the x of a named rect, as dialAngle is here.
    p.dialAngle = rect ("dialAngle").getX();
    // getRawParameterValue gives the parameter's live atomic value, so reading knob later follows
    // the parameter without another lookup.
    p.knob = processorRef.apvts.getRawParameterValue ("vusk");

    // A layer is a name, the skin's art of that name and the rect it is stretched over; own places
    // the art over the manifest rect of the same name.
    const auto layer = [this] (const juce::String& name, juce::Rectangle<float> r) {
        return SceneLayer { name, skin.art (name), r };
    };
    const auto own = [&] (const juce::String& name) { return layer (name, rect (name)); };

    auto& l = p.layers;
    for (int i = 0; i < 6; ++i)
    {
        // Names are suffixed with the state's value cast to int, not with i.
        const juce::String number ((int) stateValues[i]);
        p.micLean[i] = rect ("micLean" + number).getX();
        p.micSink[i] = rect ("micSink" + number).getX();
        // A flag stored as a rect's x counts as set above 0.5.
        p.blinkOK[i] = rect ("blinkOK" + number).getX() > 0.5f;
        l.rooms[i] = layer (roomName (i), p.room);
        l.heads[i] = layer ("head" + number, p.head);
        // Only the crushed states have a lip in front of the drummer.
        l.lips[i] = i < 3 ? SceneLayer {} : own ("lip" + number);
        l.poses[i] = layer (poseName (i), p.arms);
    }
    const char* const cymbals[3] = { "cymbal", "cymbalL", "cymbalR" };
    // All three cymbals are placed over cymbalArea.
    for (int i = 0; i < 3; ++i)
        l.cymbals[i] = layer (cymbals[i], p.cymbalArea);

    // The remaining layers each take both their art and their place from one name.
    l.ripples = own ("ripples");
    l.mics[0] = own ("micL");
    l.mics[1] = own ("micR");
    l.micShakes[0] = own ("micShakeL");
    l.micShakes[1] = own ("micShakeR");
    l.kickLeg = own ("kickLeg");
    l.body = own ("body");
    l.wince = own ("wince");
    l.blink = own ("blink");
    l.sweat = own ("sweat");
    l.kit = own ("kit");
    l.tomL = own ("tomL");
    l.tomR = own ("tomR");
    l.kickBoom = own ("kickBoom");
    l.flash = own ("flash");
    l.hose = own ("hose");
    l.puff = own ("puff");
    l.lampLit = own ("lampLit");
    l.dial = own ("dial");
    return p;
}
