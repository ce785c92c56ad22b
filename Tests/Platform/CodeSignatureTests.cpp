#include "Platform/CodeSignature.hpp"

#include <condition_variable>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <thread>
#include <unistd.h>
#include <vector>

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
    EXPECT_TRUE(std::holds_alternative<codesign::Refusal>(codesign::checkProcess(
        ::getpid(), ::getuid(), "com.tovrin.Tovrin", team, hashes, std::chrono::seconds(1))));
    EXPECT_TRUE(std::holds_alternative<codesign::Refusal>(
        codesign::checkProcess(0, ::getuid(), "com.tovrin.Tovrin", team, hashes, std::chrono::seconds(1))));
}

// A read that runs until released, and says when it has started.
class HeldRead {
  public:
    explicit HeldRead(std::string hash) : hash_(std::move(hash)) {}
    std::variant<std::string, codesign::Refusal> operator()() {
        std::unique_lock lock(mutex_);
        ++reads_;
        changed_.notify_all();
        changed_.wait(lock, [this] { return released_; });
        return hash_;
    }
    void waitUntilStarted() {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return reads_ > 0; });
    }
    void release() {
        std::lock_guard lock(mutex_);
        released_ = true;
        changed_.notify_all();
    }
    int reads() {
        std::lock_guard lock(mutex_);
        return reads_;
    }

  private:
    std::string hash_;
    std::mutex mutex_;
    std::condition_variable changed_;
    int reads_ = 0;
    bool released_ = false;
};

using Hashed = std::variant<std::string, codesign::Refusal>;
constexpr uid_t nobody = 65534;
constexpr auto patient = std::chrono::seconds(60);
const codesign::FileStamp fileA{1, 10, 4096, 1, 1};
const codesign::FileStamp fileB{1, 11, 4096, 1, 1};

std::string hashIn(const Hashed& hashed) {
    auto* hash = std::get_if<std::string>(&hashed);
    return hash ? *hash : "refused: " + std::get<codesign::Refusal>(hashed).reason;
}

TEST(HashCache, AFileBeingReadIsReadOnceForEveryone) {
    codesign::HashCache cache;
    HeldRead first("a1"), second("a2");
    Hashed got;
    std::thread reader([&] { got = cache.hash(fileA, nobody, std::ref(first), patient); });
    first.waitUntilStarted();
    // Another user asks for the same file while it is read, and once it is known.
    Hashed shared;
    std::thread waiter([&] { shared = cache.hash(fileA, 0, std::ref(second), patient); });
    first.release();
    reader.join();
    waiter.join();
    EXPECT_EQ(hashIn(got), "a1");
    EXPECT_EQ(hashIn(shared), "a1");
    EXPECT_EQ(hashIn(cache.hash(fileA, 1000, std::ref(second), patient)), "a1");
    EXPECT_EQ(second.reads(), 0);
}

TEST(HashCache, AUserHasOneReadAtATime) {
    codesign::HashCache cache;
    HeldRead held("a");
    std::thread reader([&] { (void)cache.hash(fileA, nobody, std::ref(held), patient); });
    held.waitUntilStarted();
    // The same user's next file waits its turn, and gives up at its bound;
    // another user's file is read meanwhile.
    int reads = 0;
    auto count = [&]() -> Hashed { return "b" + std::to_string(++reads); };
    EXPECT_EQ(hashIn(cache.hash(fileB, nobody, count, std::chrono::milliseconds(0))),
              "refused: another program of user 65534 is being read");
    EXPECT_EQ(hashIn(cache.hash(fileB, 1000, count, std::chrono::milliseconds(0))), "b1");
    held.release();
    reader.join();
    EXPECT_EQ(hashIn(cache.hash(fileB, nobody, count, std::chrono::milliseconds(0))), "b1");
}

// Who reads next, two at a time: "nobody" asks for many, two others for one
// each; each of theirs comes before nobody's second.
TEST(ReadTurns, UsersTakeTurnsTwoAtATime) {
    codesign::ReadTurns turns(2);
    using Time = codesign::ReadTurns::Time;
    const Time now{};
    const auto later = now + std::chrono::seconds(3);
    std::vector<codesign::ReadTurns::Ticket> many;
    for (int i = 0; i < 4; ++i)
        many.push_back(turns.ask(nobody));
    const auto alice = turns.ask(1000), bob = turns.ask(1001);
    struct Step {
        const char* what;
        codesign::ReadTurns::Ticket ticket;
        bool begins;
    } steps[] = {
        {"nobody's second waits for its first", many[1], false},
        {"nobody's first", many[0], true},
        {"nobody's second, while its first reads", many[1], false},
        {"bob, behind alice with one slot left", bob, false},
        {"alice", alice, true},
        {"bob, both slots taken", bob, false},
    };
    for (const auto& s : steps)
        EXPECT_EQ(turns.begin(s.ticket, now, later), s.begins) << s.what;
    // Nobody's first returns: bob's turn comes before nobody's second.
    turns.end(many[0]);
    EXPECT_FALSE(turns.begin(many[1], now, later));
    EXPECT_TRUE(turns.begin(bob, now, later));
    // Alice's read never returns: past its deadline its slot is free, alice's turn is not.
    EXPECT_EQ(turns.nextDeadline(now), later);
    EXPECT_FALSE(turns.begin(many[1], now, later));
    EXPECT_TRUE(turns.begin(many[1], later, later + std::chrono::seconds(3)));
    const auto alicesNext = turns.ask(1000);
    EXPECT_FALSE(turns.begin(alicesNext, later + std::chrono::seconds(4), later + std::chrono::seconds(7)));
    EXPECT_TRUE(turns.reading(1000));
}

TEST(HashCache, TwoReadsAtATimeInAll) {
    codesign::HashCache cache;
    HeldRead first("a"), second("b");
    std::thread one([&] { (void)cache.hash(fileA, nobody, std::ref(first), patient); });
    std::thread two([&] { (void)cache.hash(fileB, 1000, std::ref(second), patient); });
    first.waitUntilStarted();
    second.waitUntilStarted();
    const codesign::FileStamp fileC{1, 12, 4096, 1, 1};
    int reads = 0;
    auto count = [&]() -> Hashed { return "c" + std::to_string(++reads); };
    EXPECT_EQ(hashIn(cache.hash(fileC, 1001, count, std::chrono::milliseconds(0))),
              "refused: other users' programs are being read");
    first.release();
    one.join();
    EXPECT_EQ(hashIn(cache.hash(fileC, 1001, count, std::chrono::milliseconds(0))), "c1");
    second.release();
    two.join();
}

TEST(HashCache, AFailedReadIsNotKept) {
    codesign::HashCache cache;
    int reads = 0;
    auto failing = [&]() -> Hashed {
        ++reads;
        return codesign::Refusal{"changed while it was read"};
    };
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(hashIn(cache.hash(fileA, nobody, failing, patient)), "refused: changed while it was read");
    EXPECT_EQ(reads, 2);
}

} // namespace
