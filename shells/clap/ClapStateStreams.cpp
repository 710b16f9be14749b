#include "ClapStateStreams.h"

namespace clapshell
{

bool writeWholly (const clap_ostream_t* stream, const juce::MemoryBlock& data)
{
    if (stream == nullptr || stream->write == nullptr)
        return false;

    const auto* bytes = static_cast<const char*> (data.getData());
    uint64_t done = 0;
    const uint64_t total = data.getSize();

    // A stream may take fewer bytes than offered; a stream that takes none would loop for ever.
    while (done < total)
    {
        const auto written = stream->write (stream, bytes + done, total - done);
        if (written <= 0)
            return false;
        done += (uint64_t) written;
    }
    return true;
}

bool readWholly (const clap_istream_t* stream, juce::MemoryBlock& data, size_t maxBytes)
{
    if (stream == nullptr || stream->read == nullptr)
        return false;

    data.reset();
    char chunk[16384];

    for (;;)
    {
        const auto got = stream->read (stream, chunk, sizeof (chunk));
        if (got < 0)
            return false;
        if (got == 0)
            return true;
        if ((uint64_t) got > sizeof (chunk) || data.getSize() + (size_t) got > maxBytes)
            return false;
        data.append (chunk, (size_t) got);
    }
}

} // namespace clapshell
