#include "Layout.h"

namespace artgen
{
const std::vector<LayoutEntry>& layoutEntries()
{
    static const std::vector<LayoutEntry> entries {
        { "content", "[0, 0, 560, 420]" },
        { "room", "[0, 0, 560, 420]" },
        { "lip50", "[140, 235, 286, 47]" },
        { "lip75", "[137, 237, 286, 45]" },
        { "lip100", "[140, 125, 283, 157]" },
        { "floorY", "[0.0, 267.624, 0, 0]" },
        { "ripples", "[98, 233, 369, 68]" },
        { "kitCentre", "[281.547, 251.381, 0, 0]" },
        { "micL", "[140, 86, 84, 167]" },
        { "micShakeL", "[171, 84, 66, 41]" },
        { "micFootL", "[167.459, 250.608, 0, 0]" },
        { "micR", "[338, 86, 85, 167]" },
        { "micShakeR", "[325, 84, 66, 41]" },
        { "micFootR", "[394.088, 250.608, 0, 0]" },
        { "micLean0", "[0.0, 0, 0, 0]" },
        { "micLean20", "[0.0, 0, 0, 0]" },
        { "micLean35", "[0.0, 0, 0, 0]" },
        { "micLean50", "[2.5, 0, 0, 0]" },
        { "micLean75", "[5.0, 0, 0, 0]" },
        { "micLean100", "[9.0, 0, 0, 0]" },
        { "micSink0", "[0.0, 0, 0, 0]" },
        { "micSink20", "[0.0, 0, 0, 0]" },
        { "micSink35", "[0.0, 0, 0, 0]" },
        { "micSink50", "[1.547, 0, 0, 0]" },
        { "micSink75", "[3.094, 0, 0, 0]" },
        { "micSink100", "[10.055, 0, 0, 0]" },
        { "clown", "[209, 91, 159, 186]" },
        { "kickLeg", "[221, 168, 68, 106]" },
        { "hip", "[242.415, 189.761, 0, 0]" },
        { "legLift", "[7.0, 4.47, 0, 0]" },
        { "body", "[247, 101, 110, 166]" },
        { "head", "[245, 101, 95, 80]" },
        { "headCentre", "[289.83, 142.825, 0, 0]" },
        { "blink", "[276, 133, 27, 20]" },
        { "blinkOK0", "[0, 0, 0, 0]" },
        { "blinkOK20", "[0, 0, 0, 0]" },
        { "blinkOK35", "[1, 0, 0, 0]" },
        { "blinkOK50", "[0, 0, 0, 0]" },
        { "blinkOK75", "[0, 0, 0, 0]" },
        { "blinkOK100", "[0, 0, 0, 0]" },
        { "wince", "[246, 110, 90, 59]" },
        { "sweat", "[213, 97, 149, 81]" },
        { "arms", "[219, 105, 138, 110]" },
        { "kitArea", "[246, 185, 80, 94]" },
        { "cymbalArea", "[259, 183, 49, 24]" },
        { "tomL", "[248, 203, 34, 29]" },
        { "tomR", "[286, 204, 37, 29]" },
        { "kit", "[250, 202, 66, 73]" },
        { "kickBoom", "[258, 227, 50, 47]" },
        { "flash", "[293, 200, 25, 13]" },
        { "hose", "[42, 264, 102, 100]" },
        { "puff", "[0, 264, 95, 148]" },
        { "lampLit", "[0, 276, 78, 81]" },
        { "lampCentre", "[37.127, 317.901, 0, 0]" },
        { "dial", "[13, 329, 46, 46]" },
        { "dialCentre", "[35.773, 351.74, 0, 0]" },
        { "dialHit", "[7.077, 323.044, 57.392, 57.392]" },
        { "dialAngle", "[-21.98, 0, 0, 0]" },
        { "logo", "[510, 370, 44, 44]" },
    };
    return entries;
}

juce::Rectangle<float> rect (const juce::String& key)
{
    for (const auto& e : layoutEntries())
    {
        if (key == e.key)
        {
            juce::StringArray parts;
            parts.addTokens (juce::String (e.value).removeCharacters ("[]"), ",", "");
            jassert (parts.size() == 4);
            return { parts[0].trim().getFloatValue(), parts[1].trim().getFloatValue(), parts[2].trim().getFloatValue(),
                     parts[3].trim().getFloatValue() };
        }
    }
    jassertfalse;
    return {};
}

juce::Rectangle<int> pixelRect (const juce::String& key)
{
    return rect (key).toNearestInt();
}

juce::Point<float> point (const juce::String& key)
{
    return rect (key).getPosition();
}

float scalar (const juce::String& key)
{
    return rect (key).getX();
}

float stateScalar (const char* prefix, int state)
{
    return scalar (juce::String (prefix) + juce::String (stateValues[state]));
}

// The "_comment" texts are sized so each manifest has its fixed byte count.
juce::String artManifest()
{
    juce::String s;
    s << "{\n"
      << "  \"_comment\": [\n"
      << "    \"Vusk scene layout, written by tools/artgen with the PNG layers: edit tools/artgen/Layout.cpp, not this "
         "file.\",\n"
      << "    \"All values are in design pixels of the 560 x 420 design space.\",\n"
      << "    \"Rectangles are [x, y, width, height]; a layer's 1x image has exactly its rectangle's size, 2x and 3x "
         "twice and three times it.\",\n"
      << "    \"Points are [x, y, 0, 0] and scalars [value, 0, 0, 0]; an editor treats a missing rectangle as empty "
         "(its layer is skipped) and a missing point or scalar as 0.\",\n"
      << "    \"content, logo: the editor base's content area and its logo badge (opens the About panel).\",\n"
      << "    \"room: every room state (room0, room20, panel, room50, room75, room100); lip50, lip75, lip100: the "
         "castle's front over the drummer.\",\n"
      << "    \"floorY: the floor line the castle squashes towards; kitCentre: where the ripples grow from.\",\n"
      << "    \"micL, micR, micShakeL, micShakeR: the microphones and their shake lines; micFootL, micFootR: the "
         "points they tilt about.\",\n"
      << "    \"micLean (degrees, outwards) and micSink (pixels, down) per room state; per-state keys end in 0, 20, "
         "35, 50, 75 or 100.\",\n"
      << "    \"clown, kitArea: repaint areas of the drummer and the kit; hip: the kick leg's pivot; legLift: "
         "[degrees, pixels] at full lift.\",\n"
      << "    \"head: every head state; headCentre: where the sweat grows from; blinkOK: blinking allowed when x > "
         "0.5.\",\n"
      << "    \"arms: every arm pose; cymbalArea: every cymbal tilt; tomR lifts on a tom hit and flash lights it.\",\n"
      << "    \"Painting order: room, ripples, micL, micR, kickLeg, body, head, wince or blink, sweat, arms, kit, "
         "tomL, tomR, cymbal, kickBoom, flash, lip, hose, puff, lampLit, dial.\",\n"
      << "    \"Pivots: micFootL and micFootR tilt the microphones, hip turns the kick leg, dialCentre turns the dial; "
         "the room squashes towards floorY.\",\n"
      << "    \"hose, puff: the blower's air; lampLit: the lit lamp; dial: the knob art, drawn at dialAngle degrees "
         "and turned about dialCentre; dialHit: the dial's mouse area.\"\n"
      << "  ],\n"
      << "  \"design\": { \"width\": 560, \"height\": 420 },\n"
      << "  \"layout\": {\n";
    const auto& entries = layoutEntries();
    for (size_t i = 0; i < entries.size(); ++i)
        s << ("    \"" + juce::String (entries[i].key) + "\": ").paddedRight (' ', 19) << entries[i].value
          << (i + 1 < entries.size() ? ",\n" : "\n");
    s << "  }\n}\n";
    return s;
}

juce::String commonManifest()
{
    juce::String s;
    s << "{\n"
      << "  \"_comment\": [\n"
      << "    \"The maker's shared toolkit manifest, written by tools/artgen; a product's art.json may override any "
         "key.\",\n"
      << "    \"frames: frame counts of the film-strip widget layers, their frames running left to right in one image "
         "file.\",\n"
      << "    \"glyphs: character order of the bitmap value-text sheet (its template is in art/charset.json).\",\n"
      << "    \"knob: rotary angle range in degrees, zero straight up, clockwise positive; used only when both ends "
         "are given.\"\n"
      << "  ],\n"
      << "  \"frames\": { \"toggle\": 2, \"button\": 2, \"lamp\": 3, \"selector\": 3 },\n"
      << "  \"glyphs\": { \"order\": \"0123456789.-+% ABCDEFGHIJKLMNOPQRSTUVWXYZ\" },\n"
      << "  \"knob\": { \"startDegrees\": -150, \"endDegrees\": 150 }\n"
      << "}\n";
    return s;
}

juce::String charsetManifest()
{
    juce::String s;
    s << "{\n"
      << "  \"_comment\": [\n"
      << "    \"Drawing template for the toolkit's glyph sheet; no code reads this file at run time.\",\n"
      << "    \"Written by tools/artgen. A product that wants bitmap value text draws the sheet from this\",\n"
      << "    \"template and ships it as its 'glyphs' layer; Vusk has none and draws its value text with fonts.\",\n"
      << "    \"The character order must match glyphs.order in common.json.\"\n"
      << "  ],\n"
      << "  \"sheet\": {\n"
      << "    \"title\": \"Value-text glyph sheet: the digits, signs, a space and the letters\",\n"
      << "    \"pieces\": [\n"
      << "      {\n"
      << "        \"name\": \"glyphs\",\n"
      << "        \"aspect\": 0.62,\n"
      << "        \"mm\": 18,\n"
      << "        \"frames\": 41,\n"
      << "        \"chars\": \"0123456789.-+% ABCDEFGHIJKLMNOPQRSTUVWXYZ\",\n"
      << "        \"note\": \"One frame per character in the order of chars, running left to right; each frame is "
         "aspect times as wide as it is high and mm millimetres high at print size. Light strokes on a transparent "
         "ground, centred, one baseline for all frames. Export it at 1x, 2x and 3x like every other layer; frames must "
         "equal the length of chars.\"\n"
      << "      }\n"
      << "    ]\n"
      << "  }\n"
      << "}\n";
    return s;
}
} // namespace artgen
