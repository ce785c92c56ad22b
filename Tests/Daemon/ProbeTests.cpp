/*
 * Pins the two renderings of a probe result: probeJSON for programs and probePlain for people.
 * Both read ProbeFacts, built either from a working ChargeGate with three availability flags (LED,
 * battery current, CHSC) or from a GateFailure. The gate's mechanism picks the charging label and
 * its adapter cut picks the discharge label. A failure renders a reason and a message instead.
 */
#include "Daemon/Gate/Probe.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace {

using Mechanism = ChargeGate::Mechanism;
using AdapterCut = ChargeGate::AdapterCut;

// Builds facts for a working gate. The LED, current and CHSC flags all default to available, so a
// case spells out only what it turns off.
ProbeFacts supported(Mechanism mechanism, AdapterCut cut, bool led = true, bool current = true,
                     bool chsc = true) {
    return {ChargeGate{mechanism, cut}, led, current, chsc};
}

TEST(Probe, JSONAnswerIsCompactSortedAndUnterminated) {
    struct Case {
        ProbeFacts facts;
        const char* json;
    } cases[] = {
        {supported(Mechanism::singleKey, AdapterCut::chie),
         R"({"discharge":"CHIE","led":true,"mode":"CHTE","supported":true})"},
        {supported(Mechanism::singleKey, AdapterCut::none), R"({"led":true,"mode":"CHTE","supported":true})"},
        {supported(Mechanism::keyPair, AdapterCut::ch0j, false),
         R"({"discharge":"CH0J","led":false,"mode":"CH0B+CH0C","supported":true})"},
        {supported(Mechanism::firmwareBand, AdapterCut::ch0i),
         R"({"discharge":"CH0I","led":true,"mode":"bfD0/bfE0/bfF0","supported":true})"},
        {supported(Mechanism::nativeLimit, AdapterCut::none, false),
         R"({"discharge":"macOS","led":false,"mode":"macOS","supported":true})"},
        {{GateFailure{GateFailure::Kind::noKey}},
         "{\"detail\":\"no known charge-control key (looked for CHTE, CH0B+CH0C, bfF0/bfD0/bfE0)\","
         "\"message\":\"Tovrin couldn\xE2\x80\x99t find a way to control charging on this Mac. It needs an "
         "Apple "
         "Silicon Mac, an M1 or newer.\",\"reason\":\"none\",\"supported\":false}"},
    };
    // The text must match byte for byte: keys sorted, no spaces, no trailing newline. A gate whose
    // cut is none omits the discharge key, except nativeLimit, which reports macOS as both mode
    // and discharge.
    for (const auto& c : cases)
        EXPECT_EQ(probeJSON(c.facts), c.json);

    // The locked failure is checked by field rather than by text. Only its reason, its supported
    // flag and its count of four keys are fixed, the same shape as the noKey answer.
    auto locked = nlohmann::json::parse(probeJSON({GateFailure{GateFailure::Kind::systemLocked}}));
    EXPECT_EQ(locked["reason"], "system-locked");
    EXPECT_EQ(locked["supported"], false);
    EXPECT_EQ(locked.size(), 4u);
}

TEST(Probe, PlainAnswerForPeople) {
    struct Case {
        ProbeFacts facts;
        const char* text;
    } cases[] = {
        {supported(Mechanism::singleKey, AdapterCut::chie), "charging   : CHTE\n"
                                                            "discharge  : CHIE\n"
                                                            "MagSafe LED: ACLC\n"
                                                            "verified by: AppleSmartBattery current\n"
                                                            "will write : CHTE, CHIE (+ ACLC)\n"},
        {supported(Mechanism::keyPair, AdapterCut::none, false, false, true),
         "charging   : CH0B+CH0C\n"
         "discharge  : not supported\n"
         "MagSafe LED: not supported\n"
         "verified by: CHSC\n"
         "will write : CH0B, CH0C (+ ACLC)\n"},
        {supported(Mechanism::nativeLimit, AdapterCut::none, true, false, false),
         "charging   : macOS\n"
         "discharge  : macOS (down to the limit)\n"
         "MagSafe LED: ACLC\n"
         "verified by: nothing\n"
         "will write : macOS charge limit (PowerUI, mclLimitValue below 80%) (+ ACLC)\n"},
        {{GateFailure{GateFailure::Kind::noKey}},
         "no usable charge control.\nTovrin couldn\xE2\x80\x99t find a way to control charging on this Mac. "
         "It "
         "needs an Apple Silicon Mac, an M1 or newer.\n"},
    };
    // A gate gives five labelled lines, while a failure gives a heading followed by the message.
    // "verified by" names battery current when it is available, otherwise CHSC, and otherwise
    // nothing.
    for (const auto& c : cases)
        EXPECT_EQ(probePlain(c.facts), c.text);
}

} // namespace
