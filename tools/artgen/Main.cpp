// artgen: draws Vusk's editor art as vectors and writes it as PNG layers at
// 1x, 2x and 3x, with the manifests, the bundle's CMake list and previews.
//
//   artgen --out <repo root> [--no-previews]   write everything into the tree
//   artgen --verify <repo root> --scratch <dir> regenerate and compare

#include "Generate.h"
#include "Layout.h"
#include "Verify.h"

int main (int argc, char* argv[])
{
    juce::StringArray args;
    for (int i = 1; i < argc; ++i)
        args.add (argv[i]);

    auto valueOf = [&] (const char* option) -> juce::String
    {
        const int i = args.indexOf (option);
        return i >= 0 && i + 1 < args.size() ? args[i + 1] : juce::String();
    };
    auto dirOf = [] (const juce::String& path) { return juce::File::getCurrentWorkingDirectory().getChildFile (path); };

    if (valueOf ("--verify").isNotEmpty())
    {
        const auto scratch = valueOf ("--scratch");
        if (scratch.isEmpty())
        {
            std::cerr << "--verify needs --scratch <dir>" << std::endl;
            return 2;
        }
        return artgen::verify (dirOf (valueOf ("--verify")), dirOf (scratch));
    }

    if (valueOf ("--out").isNotEmpty())
    {
        // The manifests have fixed sizes; their comments are tuned to fit.
        const std::pair<juce::String, int> manifests[] = {
            { artgen::artManifest(), artgen::artManifestBytes },
            { artgen::commonManifest(), artgen::commonManifestBytes },
            { artgen::charsetManifest(), artgen::charsetManifestBytes },
        };
        for (const auto& [text, bytes] : manifests)
        {
            const auto size = (int) text.getNumBytesAsUTF8();
            if (size != bytes)
            {
                std::cerr << "a manifest has " << size << " bytes instead of " << bytes << ": adjust its comment by "
                          << bytes - size << std::endl;
                return 1;
            }
        }

        const auto files = artgen::generateAll (! args.contains ("--no-previews"));
        juce::String error;
        if (! artgen::writeAll (files, dirOf (valueOf ("--out")), error))
        {
            std::cerr << error << std::endl;
            return 1;
        }
        std::cout << "wrote " << files.size() << " files" << std::endl;
        return 0;
    }

    std::cerr << "usage: artgen --out <repo root> [--no-previews] | --verify <repo root> --scratch <dir>" << std::endl;
    return 2;
}
