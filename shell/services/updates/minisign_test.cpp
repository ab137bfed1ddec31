/*
 * These tests check that signature verification accepts intact files and gives the expected error
 * text for each kind of damage. Each round feeds Base64 key and signature texts through
 * parse_public_key and verify_file_signature, and a helper turns the outcome into a string so that
 * success and failure compare alike. Signatures come from a signer in the test code, and the last
 * test uses stored files so that signer and verifier cannot merely agree with each other.
 */
#include "services/updates/minisign.hpp"

#include <gtest/gtest.h>

#include "services/testing/minisign_signer.hpp"
#include "services/updates/update_error.hpp"
#include "testing/files.hpp"
#include "testing/temp_folder.hpp"

namespace shell {
namespace {

using kovanta::testing::read_file;
using kovanta::testing::TempFolder;
using testing::MinisignSigner;
using testing::to_base64;

// An empty result means the signature was accepted. Only UpdateError is turned into text; another
// exception type escapes and fails the test. A malformed key would also end up here, so callers
// pass a good key when they test signatures.
std::string verify_error(const std::string& key, const std::string& signature,
                         const std::filesystem::path& file) {
    try {
        verify_file_signature(parse_public_key(key), signature, file);
        return "";
    } catch (const UpdateError& e) {
        return e.what();
    }
}

// The signature file's text with `line` (0..3) replaced.
std::string with_line(const std::string& base64_signature, int line, const std::string& text) {
    // Work on the decoded text, because the outer Base64 covers the whole file and hides its line
    // breaks.
    const std::string decoded = testing::from_base64(base64_signature);
    std::vector<std::string> lines;
    // The text has to end with a newline, since each round continues just past the newline it
    // found. The newlines are dropped here and put back when joining.
    for (std::size_t start = 0; start < decoded.size();) {
        const auto end = decoded.find('\n', start);
        lines.push_back(decoded.substr(start, end - start));
        start = end + 1;
    }
    // Using at() makes a line number beyond the file throw instead of writing out of bounds.
    lines.at(line) = text;
    std::string joined;
    for (const auto& l : lines) joined += l + "\n";
    return to_base64(joined);
}

TEST(Minisign, AcceptsBothAlgorithmsAndRefusesEveryTampering) {
    TempFolder folder;
    const std::string data(200'000, 'k');
    const auto file = folder.write("update.tar.gz", data);
    const auto other_file = folder.write("other.tar.gz", data + "!");
    const MinisignSigner signer;
    // A second signer with its own key: its signature of the same data is sound in itself, so only
    // the key id can give it away.
    const MinisignSigner stranger;
    const std::string key = signer.public_key();
    const std::string good = signer.sign(data);
    // Passing false asks for the older form, which signs the file itself rather than its hash.
    const std::string legacy = signer.sign(data, false);

    const std::string malformed = "署名の形式が正しくありません";
    // Each damaged case changes one thing, so the error shows which check caught it. The unknown
    // algorithm line has 2 + 72 = 74 bytes, the full length of algorithm, key id (8) and signature
    // (64), so it cannot be refused for its length.
    struct Case {
        const char* what;
        std::string signature;
        std::filesystem::path file;
        std::string error;
    } const cases[] = {
        {"prehashed", good, file, ""},
        {"legacy", legacy, file, ""},
        {"another file", good, other_file, "署名が一致しません"},
        {"legacy, another file", legacy, other_file, "署名が一致しません"},
        {"another key", stranger.sign(data), file, "署名の鍵が一致しません"},
        {"trusted comment changed", with_line(good, 2, "trusted comment: timestamp:0"), file,
         "署名が一致しません"},
        {"global signature of another comment", with_line(good, 3, to_base64(std::string(64, 'x'))),
         file, "署名が一致しません"},
        {"no trusted comment", with_line(good, 2, "comment: x"), file, malformed},
        {"signature line cut", with_line(good, 1, "RUQ="), file, malformed},
        {"unknown algorithm", with_line(good, 1, to_base64("Xx" + std::string(72, 'a'))), file,
         malformed},
        {"not Base64", "***", file, malformed},
        {"empty", "", file, malformed},
        {"missing file", good, folder / "missing", "ダウンロードした更新ファイルを読めません"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(verify_error(key, c.signature, c.file), c.error) << c.what;
}

TEST(Minisign, RefusesAMalformedPublicKey) {
    const std::string bad = "更新の公開鍵が正しくありません";
    // The last two cases differ in what is wrong: 2 + 20 = 22 bytes is too short for algorithm,
    // key id and key (2 + 8 + 32 = 42), while 2 + 40 has the right length but a wrong algorithm.
    const std::string cases[] = {
        "",
        "not base64 ***",
        to_base64("untrusted comment: x\n"),
        to_base64("untrusted comment: x\n" + to_base64("Ed" + std::string(20, 'a')) + "\n"),
        to_base64("untrusted comment: x\n" + to_base64("Xy" + std::string(40, 'a')) + "\n"),
    };
    for (const auto& key : cases) {
        try {
            parse_public_key(key);
            ADD_FAILURE() << key;
        } catch (const UpdateError& e) {
            EXPECT_EQ(e.what(), bad) << key;
        }
    }
    // The signer's key text must be as long as the tool's key file, which the next test measures
    // too.
    EXPECT_EQ(MinisignSigner().public_key().size(), 152u);
}

// Files made once with the minisign tool itself (key without password; `-S` and `-S -l`), so
// the verifier is checked against the format as the tool writes it, not only against our signer.
TEST(Minisign, VerifiesSignaturesMadeByTheMinisignTool) {
    const std::filesystem::path data = KOVANTA_SOURCE_DIR "/shell/services/updates/testdata";
    const auto base64_of = [&data](const char* name) { return to_base64(read_file(data / name)); };
    const std::string key = base64_of("kovanta.pub");
    EXPECT_EQ(key.size(), 152u);
    EXPECT_EQ(verify_error(key, base64_of("payload.ED.minisig"), data / "payload.bin"), "");
    EXPECT_EQ(verify_error(key, base64_of("payload.Ed.minisig"), data / "payload.bin"), "");

    TempFolder folder;
    // One added space is enough to change the contents, and both algorithms must notice it.
    const auto changed = folder.write("payload.bin", read_file(data / "payload.bin") + " ");
    EXPECT_EQ(verify_error(key, base64_of("payload.ED.minisig"), changed), "署名が一致しません");
    EXPECT_EQ(verify_error(key, base64_of("payload.Ed.minisig"), changed), "署名が一致しません");
}

}  // namespace
}  // namespace shell
