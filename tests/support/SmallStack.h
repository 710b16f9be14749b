#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <pthread.h>

// Runs f on a thread with a small stack, as a host's worker thread may have.
inline void onSmallStack (size_t stackBytes, std::function<void()> f)
{
    pthread_attr_t attributes;
    pthread_attr_init (&attributes);
    ASSERT_EQ (pthread_attr_setstacksize (&attributes, stackBytes), 0);
    pthread_t thread;
    const auto run = [] (void* arg) -> void*
    {
        (*static_cast<std::function<void()>*> (arg))();
        return nullptr;
    };
    ASSERT_EQ (pthread_create (&thread, &attributes, run, &f), 0);
    pthread_join (thread, nullptr);
    pthread_attr_destroy (&attributes);
}
