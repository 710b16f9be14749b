#pragma once

#include "EditorProbe.h"
#include "PluginEditor.h"
#include "PluginProcessor.h"
#include "SceneArt.h"

// An editor on the flat-colour scene art, with its processor and its probe. Destroyed editor first,
// then the processor, then the art.
struct EditorOnArt
{
    explicit EditorOnArt (const juce::StringArray& without = {}, std::initializer_list<int> densities = { 1 })
        : art (densities, without),
          editor (processor, art.source()),
          probe (editor)
    {
    }

    // Code mode: the scene without its dial.
    static juce::StringArray codeMode() { return { "dial" }; }

    // The audio side's publication of one block's gain reduction.
    void block (float grDb)
    {
        processor.grPeakDb.store (grDb);
        processor.blockCounter.fetch_add (1);
    }

    SceneArt art;
    VuskProcessor processor;
    VuskEditor editor;
    VuskEditorProbe probe;
};
