/*
 * Checks fromAnswer, which parses the probe's text output into a single Result: supported,
 * unsupported with a reason, or failed. It also checks message, which builds the sentence for an
 * unsupported reason.
 */
#include "Logic/Service/ProbeAnswer.hpp"

#include <gtest/gtest.h>

using namespace app::probe;

TEST(ProbeAnswer, EveryAnswerGivesOneResult) {
    struct Case {
        std::string output;
        Result expected;
    };
    // Any JSON object is an answer. Missing fields default to "?", no discharge and false, and an
    // unknown reason or a bad supported value gives unknownHardware. Empty text, plain text or a
    // non-object fails.
    const Case cases[] = {
        {R"({"supported": true})", Supported{"?", std::nullopt, false}},
        {R"({"discharge":"CHIE","led":true,"mode":"CHTE","supported":true})",
         Supported{"CHTE", "CHIE", true}},
        {R"({"supported": false, "reason": "system-locked"})", Unsupported::systemLocked},
        {R"({"supported": false, "reason": "no-key"})", Unsupported::unknownHardware},
        {R"({"supported": "yes"})", Unsupported::unknownHardware},
        {R"({})", Unsupported::unknownHardware},
        {"", Failed{senseless()}},
        {"\xe2\x9b\x94\xef\xb8\x8f Could not open AppleSMC.\n", Failed{senseless()}},
        {"[true]", Failed{senseless()}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(fromAnswer(c.output), c.expected) << c.output;
}

TEST(ProbeAnswer, TheLockedSentenceNamesTheMajorVersion) {
    // The major version passed in appears in the locked sentence.
    EXPECT_TRUE(
        message(Unsupported::systemLocked, 27).startsWith("macOS 27 changed the way charging is controlled"));
    EXPECT_TRUE(message(Unsupported::unknownHardware, 27).startsWith("Tovrin couldn"));
}
