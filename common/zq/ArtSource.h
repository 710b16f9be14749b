#pragma once

namespace zq
{

// Looks a resource up by name: its bytes, and their count in size (null and 0 when absent).
using ResourceLookup = const char* (*) (const char* name, int& size);

// An embedded art bundle as the toolkit sees it. Nothing here is owned: the list and the
// bytes are static data that outlive every store. The address of `names` identifies the
// source in the process-wide store cache.
struct ArtSource
{
    const char* const* names = nullptr;
    int count = 0;
    ResourceLookup getResource = nullptr;
};

} // namespace zq
