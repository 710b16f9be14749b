#include "SkipRule.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace
{
struct Skip
{
    std::string test, reason;
    bool allowed;
};

class SkipRecorder : public testing::EmptyTestEventListener
{
public:
    explicit SkipRecorder (std::vector<Skip>& into) : skips (into) {}

    void OnTestEnd (const testing::TestInfo& info) override
    {
        const auto& result = *info.result();
        if (! result.Skipped())
            return;
        std::string reason;
        for (int i = 0; i < result.total_part_count() && reason.empty(); ++i)
            if (result.GetTestPartResult (i).skipped())
                reason = result.GetTestPartResult (i).message();
        skips.push_back ({ std::string (info.test_suite_name()) + "." + info.name(), reason,
                           reason.rfind (optionalToolMissing, 0) == 0 });
    }

private:
    std::vector<Skip>& skips;
};
} // namespace

int runAllTestsWithSkipRule()
{
    std::vector<Skip> skips;
    auto& unitTest = *testing::UnitTest::GetInstance();
    unitTest.listeners().Append (new SkipRecorder (skips)); // the list owns it
    const int status = RUN_ALL_TESTS();

    int refused = unitTest.reportable_disabled_test_count();
    for (const auto& s : skips)
        refused += s.allowed ? 0 : 1;
    for (const auto& s : skips)
        std::printf ("%s %s: %s\n", s.allowed ? "[ SKIPPED ALLOWED ]" : "[ SKIP REFUSED ]", s.test.c_str(),
                     s.reason.empty() ? "no reason given" : s.reason.c_str());
    if (refused > 0)
    {
        std::printf ("%d test(s) skipped or disabled without a missing optional tool as the reason: the run fails\n",
                     refused);
        std::fflush (stdout);
        return 1;
    }
    std::fflush (stdout);
    if (status != 0)
        return status;
    return skips.empty() ? 0 : skippedForAnOptionalTool;
}
