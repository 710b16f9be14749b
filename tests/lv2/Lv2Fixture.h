#pragma once

// The fixture the LV2 tests share: one lilv world over the built bundle, the host's URID map and features
// for the whole suite, Vusk's plug-in looked up for each test.

#include "Lv2Host.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#ifndef VUSK_LV2_BUNDLE_DIR
#define VUSK_LV2_BUNDLE_DIR ""
#endif

class Lv2Fixture : public ::testing::Test
{
protected:
    static constexpr double sampleRate = 48000.0;
    static constexpr int maxBlock = 512;

    static void SetUpTestSuite()
    {
        world = new lv2host::World (VUSK_LV2_BUNDLE_DIR);
        urids = new lv2host::UridMap();
        features = new lv2host::HostFeatures (*urids, sampleRate, maxBlock);
    }
    static void TearDownTestSuite()
    {
        delete features;
        delete urids;
        delete world;
    }

    void SetUp() override
    {
        plugin = world->plugin ("https://tavisk.audio/lv2/vusk");
        ASSERT_NE (plugin, nullptr) << "Vusk.lv2 not found; set LV2_PATH to the folder that holds it";
    }

    std::unique_ptr<lv2host::Instance> instantiate() const
    {
        auto inst = std::make_unique<lv2host::Instance> (*world, plugin, *urids, sampleRate, maxBlock, features->all());
        EXPECT_TRUE (inst->ok());
        return inst;
    }

    static inline lv2host::World* world = nullptr;
    static inline lv2host::UridMap* urids = nullptr;
    static inline lv2host::HostFeatures* features = nullptr;
    const LilvPlugin* plugin = nullptr;
};
