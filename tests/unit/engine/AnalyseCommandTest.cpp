#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "Command.h"

namespace tool {
namespace {

// The whole analysis takes seconds; here only what is refused before it starts.
TEST(AnalyseCommandTest, BadArgumentsExitTwoNamingThem) {
    const struct {
        std::vector<std::string> args;
        const char* named;
    } cases[] = {
        {{"--threads", "0"}, "--threads takes 1 to 64, not '0'"},
        {{"--threads", "many"}, "not 'many'"},
        {{"--threads"}, "--threads needs a value"},
        {{"--simulate", "-5"}, "--simulate takes a number of hands, not '-5'"},
        {{"--seed", "1e9"}, "not '1e9'"},
        {{"--fast"}, "unknown argument '--fast'"},
    };
    for (const auto& c : cases) {
        std::ostringstream out;
        std::ostringstream err;
        EXPECT_EQ(RunAnalyse(c.args, out, err), kExitBadInput) << c.named;
        EXPECT_EQ(out.str(), "");
        EXPECT_NE(err.str().find(c.named), std::string::npos) << err.str();
    }
    std::ostringstream out;
    std::ostringstream err;
    EXPECT_EQ(RunAnalyse(std::vector<std::string>{"--help"}, out, err), kExitOk);
    EXPECT_NE(out.str().find("usage: zindle-tool analyse"), std::string::npos);
}

}  // namespace
}  // namespace tool
