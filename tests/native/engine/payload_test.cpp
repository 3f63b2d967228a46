/*
 * Tests payload handling, where manifest entry n lives in a resource named a<n> of type <n>a.
 * payloadIntact compares every payload with a table of XXH3-64 checksums, and extractPayload
 * writes each entry into the install folder and logs it for uninstall. The Extraction fixture
 * gives the fake an existing folder chain and four payloads. extract() runs extractPayload with
 * the fixture's state, wizard, platform and log, optionally capturing the SetupError that stopped
 * it. The checksum tests compare against xxHash compiled inline in this test.
 */
#include "fake_setup_platform.h"
#include "setup/engine/install_state.h"
#include "setup/engine/payload.h"
#include "setup/engine/payload_checksum.h"
#include "setup/engine/uninstall_log.h"
#include "setup/payload/payload_manifest.h"

#include <gtest/gtest.h>
#define XXH_INLINE_ALL  // the reference: xxHash itself, in this test
#include <xxhash.h>

namespace setup::testing {
namespace {

const std::string folder = "D:\\Apps\\Karvelo\\";

class Extraction : public ::testing::Test {
protected:
    void SetUp() override {
        p.dirs = {"D:", "D:\\Apps", "D:\\Apps\\Karvelo"};
        // Each payload ends in a NUL byte, so a write that stopped at the first zero byte would
        // fail the content checks.
        for (int i = 1; i <= 4; ++i) p.setPayload(i, "bytes of payload " + std::to_string(i) + std::string(1, '\0'));
        state.installFolder = folder;
        log.reset();
    }
    bool extract(std::optional<SetupError>* failure = nullptr) {
        return extractPayload(state, productManifest(), wizard, p, log, failure);
    }
    FakeSetupPlatform p;
    FakeWizard wizard;
    InstallState state;
    UninstallLog log;
};

TEST(Payload, ManifestAndResourceNames) {
    EXPECT_EQ(productManifest(), (PayloadManifest{"Help.CHM", "Karvelo.exe", "unin00000.exe", "Fileoperation.DLL"}));
    // Names and types use the decimal index with no padding, so entry 12 is a12 of type 12a.
    EXPECT_EQ(payloadResourceName(1), "a1");
    EXPECT_EQ(payloadResourceType(1), "1a");
    EXPECT_EQ(payloadResourceName(12), "a12");
    EXPECT_EQ(payloadResourceType(12), "12a");
}

TEST(PayloadChecksum, IsXxh3Of64BitsStoredLeastSignificantByteFirst) {
    // Reference values of XXH3-64 with the default secret and seed 0.
    EXPECT_EQ(payloadChecksum({}), 0x2D06800538D394C2ull);
    const std::string abc = "abc";
    EXPECT_EQ(payloadChecksum(std::as_bytes(std::span(abc))), 0x78AF5F94892F3950ull);

    const std::string a = "first", b(5000, 'b');
    // The table holds eight bytes per payload in manifest order, lowest byte first, so two
    // payloads give 16 bytes and byte 7 is the first checksum's top byte.
    const std::vector<std::byte> table =
        payloadChecksumTable({std::as_bytes(std::span(a)), std::as_bytes(std::span(b))});
    ASSERT_EQ(table.size(), 16u);
    const std::uint64_t sumA = payloadChecksum(std::as_bytes(std::span(a)));
    EXPECT_EQ(static_cast<std::uint8_t>(table[0]), sumA & 0xFF);
    EXPECT_EQ(static_cast<std::uint8_t>(table[7]), sumA >> 56);
    std::uint64_t stored = 0;
    // storedChecksum takes a 1-based index. It fails for 0, for an index past the table, and for a
    // table cut short of the entry's eight bytes, as the 15-byte case shows.
    ASSERT_TRUE(storedChecksum(table, 1, stored));
    EXPECT_EQ(stored, sumA);
    ASSERT_TRUE(storedChecksum(table, 2, stored));
    EXPECT_EQ(stored, payloadChecksum(std::as_bytes(std::span(b))));
    EXPECT_FALSE(storedChecksum(table, 3, stored));
    EXPECT_FALSE(storedChecksum(table, 0, stored));
    EXPECT_FALSE(storedChecksum(std::span(table).first(15), 2, stored));
}

TEST(PayloadChecksum, IsXxh3OnBothSidesOfEveryLengthWhereXxh3ChangesItsPath) {
    // Setup hashes short and long inputs in separately compiled code.
    std::string bytes(100000, '\0');
    // The pattern varies with position, so every length hashes different, non-constant data.
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 131 + (i >> 8));
    // Each pair of lengths sits on both sides of a point where XXH3 switches its internal routine.
    for (std::size_t length : {1u, 3u, 4u, 8u, 9u, 16u, 17u, 128u, 129u, 240u, 241u, 1024u, 1025u, 100000u}) {
        const std::span<const std::byte> input = std::as_bytes(std::span(bytes).first(length));
        EXPECT_EQ(payloadChecksum(input), XXH3_64bits(bytes.data(), length)) << length << " bytes";
    }
}

TEST_F(Extraction, PayloadIntactOnlyWhileEveryPayloadMatchesItsStoredChecksum) {
    // Checking integrity reads payloads but must not write any file.
    EXPECT_TRUE(payloadIntact(productManifest(), p));
    EXPECT_TRUE(p.callsStartingWith("writeFile").empty());

    struct Case {
        const char* what;
        void (*spoil)(FakeSetupPlatform&);
    };
    // Each spoiler works on a copy of the fixture platform, whose resource keys are upper-cased
    // name and type, so A4/4A is the fourth payload. The table must match the payload count
    // exactly, neither shorter nor longer, and each checksum must sit at its own entry's index.
    const Case cases[] = {
        {"a flipped bit", [](FakeSetupPlatform& f) { f.damagePayload(3); }},
        {"a missing payload", [](FakeSetupPlatform& f) { f.payloads.erase("A4/4A"); }},
        {"no checksums", [](FakeSetupPlatform& f) { f.payloads.erase("SUMS/PAYLOADSUMS"); }},
        {"a short table", [](FakeSetupPlatform& f) { f.payloads["SUMS/PAYLOADSUMS"].pop_back(); }},
        {"a longer table", [](FakeSetupPlatform& f) { f.payloads["SUMS/PAYLOADSUMS"] += std::string(8, '\0'); }},
        {"payloads swapped", [](FakeSetupPlatform& f) { std::swap(f.payloads["A1/1A"], f.payloads["A2/2A"]); }},
    };
    for (const Case& c : cases) {
        FakeSetupPlatform spoiled = p;
        c.spoil(spoiled);
        EXPECT_FALSE(payloadIntact(productManifest(), spoiled)) << c.what;
    }
}

TEST_F(Extraction, WritesEveryPayloadInOrderWithProgressPumpAndPause) {
    // An existing file at the target is overwritten, not kept.
    p.files[folder + "Karvelo.exe"] = "an older program";
    ASSERT_TRUE(extract());

    for (int i = 1; i <= 4; ++i)
        EXPECT_EQ(p.files.at(folder + productManifest()[i - 1]),
                  "bytes of payload " + std::to_string(i) + std::string(1, '\0'));
    // The log begins with a title line, lists each written file in manifest order and ends with
    // the uninstall text file's path.
    EXPECT_EQ(log.lines(), (std::vector<std::string>{"Karvelo Uninstall", folder + "Help.CHM", folder + "Karvelo.exe",
                                                     folder + "unin00000.exe", folder + "Fileoperation.DLL",
                                                     folder + "Uninstall.txt"}));
    // currentFile is left naming the last entry written.
    EXPECT_EQ(state.currentFile, folder + "Fileoperation.DLL");

    std::vector<std::string> expectedCalls, expectedEvents;
    for (int i = 1; i <= 4; ++i) {
        const std::string path = folder + productManifest()[i - 1];
        const std::string n = std::to_string(i);
        // Per entry, the platform sees events pumped, the resource read, the file written and then
        // a pause of 18, in that order.
        expectedCalls.insert(expectedCalls.end(),
                             {"pumpEvents", "readPayload a" + n + " " + n + "a", "writeFile " + path, "pause 18"});
        // For each entry the wizard first hears the file's path, then that entry's 1-based
        // progress position.
        expectedEvents.insert(expectedEvents.end(), {"file " + path, "position " + n});
    }
    EXPECT_EQ(p.calls, expectedCalls);
    EXPECT_EQ(wizard.events, expectedEvents);
}

TEST_F(Extraction, FailureAtEntryKKeepsEarlierEntriesAndLogsNothingAfter) {
    struct Case {
        const char* name;
        int failing;  // 1-based entry
        bool missingResource;
    } cases[] = {
        {"missing first resource", 1, true},
        {"missing third resource", 3, true},
        {"locked program file", 2, false},
        {"locked last file", 4, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // SetUp is rerun so each case starts from four intact payloads and a fresh log; files,
        // calls and events are then cleared as well.
        SetUp();
        p.files.clear();
        p.calls.clear();
        wizard.events.clear();
        const std::string failingPath = folder + productManifest()[c.failing - 1];
        if (c.missingResource)
            p.payloads.erase("A" + std::to_string(c.failing) + "/" + std::to_string(c.failing) + "A");
        else
            p.lockedFiles = {failingPath};

        std::optional<SetupError> failure;
        EXPECT_FALSE(extract(&failure));
        ASSERT_TRUE(failure);
        // A missing resource reports no path, while a write failure reports the target path and
        // quotes it in the message.
        EXPECT_EQ(failure->path(), c.missingResource ? "" : failingPath);
        EXPECT_EQ(failure->what(), c.missingResource ? "Resource a" + std::to_string(c.failing) + " not found"
                                                     : "Cannot create file \"" + failingPath + "\". Access denied");

        // The log holds the title and only the entries before the failing one, with no closing
        // uninstall text line, and exactly that many files exist.
        std::vector<std::string> expectedLog{"Karvelo Uninstall"};
        for (int i = 1; i < c.failing; ++i) expectedLog.push_back(folder + productManifest()[i - 1]);
        EXPECT_EQ(log.lines(), expectedLog);
        EXPECT_EQ(p.files.size(), static_cast<size_t>(c.failing - 1));
        // No later entry's resource is read after the failure.
        for (int i = c.failing + 1; i <= 4; ++i)
            EXPECT_EQ(p.callsStartingWith("readPayload a" + std::to_string(i)).size(), 0u);
        // No progress is shown for the failing entry.
        if (c.failing == 1)
            EXPECT_TRUE(wizard.events.empty());
        else
            EXPECT_EQ(wizard.events.back(), "position " + std::to_string(c.failing - 1));
    }
}

TEST_F(Extraction, ManifestOfNEntriesEndsAtPositionN) {
    PayloadManifest seven;
    for (int i = 1; i <= 7; ++i) {
        seven.push_back("file" + std::to_string(i) + ".bin");
        p.setPayload(i, std::string(static_cast<size_t>(i) * 3, 'x'));
    }
    // Extraction is not tied to four entries: seven end at position 7, log seven files between
    // title and trailer, pause once per entry, and entry 7 holds 7 × 3 = 21 bytes.
    ASSERT_TRUE(extractPayload(state, seven, wizard, p, log));
    EXPECT_EQ(wizard.events.back(), "position 7");
    EXPECT_EQ(log.lines().size(), 1u + 7u + 1u);
    EXPECT_EQ(p.callsStartingWith("pause 18").size(), 7u);
    EXPECT_EQ(p.files.at(folder + "file7.bin").size(), 21u);
}

}  // namespace
}  // namespace setup::testing
