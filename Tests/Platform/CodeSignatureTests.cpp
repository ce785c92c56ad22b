#include "Platform/CodeSignature.hpp"

#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <unistd.h>

namespace {

namespace codesign = platform::codesign;

codesign::Signature daemonSignature() {
    std::ifstream in(TOVRIN_DAEMON_SIGNATURE);
    std::stringstream text;
    text << in.rdbuf();
    auto signature = codesign::parse(text.str());
    EXPECT_TRUE(signature) << "the build signs the service";
    return signature.value_or(codesign::Signature{});
}

TEST(CodeSignature, ASignatureStandsOnlyAsTheKeySignedIt) {
    const auto genuine = daemonSignature();
    EXPECT_TRUE(codesign::selfConsistent(genuine));
    EXPECT_EQ(genuine.identifier, "com.tovrin.daemon");

    // Each field changed after signing: another team claimed with the same key,
    // another identifier, another file.
    auto otherTeam = genuine;
    otherTeam.teamIdentifier = "ABCDE12345";
    auto otherIdentifier = genuine;
    otherIdentifier.identifier = "com.tovrin.Tovrin";
    auto otherFile = genuine;
    otherFile.sha256[0] = otherFile.sha256[0] == '0' ? '1' : '0';
    for (const auto& forged : {otherTeam, otherIdentifier, otherFile})
        EXPECT_FALSE(codesign::selfConsistent(forged)) << codesign::serialise(forged);
}

TEST(CodeSignature, OnlyWholeSignaturesParse) {
    auto text = codesign::serialise(daemonSignature());
    EXPECT_EQ(codesign::parse(text), daemonSignature());
    for (std::string bad :
         {std::string("[]"), std::string("{}"), text.substr(0, text.size() / 2),
          std::string(
              R"({"identifier":"x","teamIdentifier":"y","sha256":"00","publicKey":"00","signature":"00"})")})
        EXPECT_FALSE(codesign::parse(bad)) << bad;
}

TEST(CodeSignature, SignaturesLiveBesideTheBundlesPrograms) {
    EXPECT_EQ(codesign::signaturePath("/Applications/Tovrin.app/Contents/MacOS/Tovrin"),
              "/Applications/Tovrin.app/Contents/_CodeSignature/Tovrin.sig");
    EXPECT_EQ(codesign::signaturePath("/usr/bin/sleep"), std::nullopt);
    EXPECT_EQ(codesign::signaturePath("/tmp/MacOS/Tovrin"), std::nullopt);
}

TEST(CodeSignature, AProgramOutsideABundleHasNoIdentity) {
    EXPECT_EQ(codesign::ownIdentity(), std::nullopt);
    codesign::Identity team{"com.tovrin.Tovrin", "X", std::string(64, '0')};
    codesign::HashCache hashes;
    EXPECT_TRUE(std::holds_alternative<codesign::Refusal>(
        codesign::checkProcess(::getpid(), "com.tovrin.Tovrin", team, hashes)));
    EXPECT_TRUE(std::holds_alternative<codesign::Refusal>(
        codesign::checkProcess(0, "com.tovrin.Tovrin", team, hashes)));
}

} // namespace
