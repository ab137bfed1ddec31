/*
 * Runs unpack_update() on small archives made from lists of entries and looks at the staging
 * folder or the error text. Most cases go through unpack_error(), which turns the outcome into a
 * string: empty for success, otherwise the UpdateError's message. One comparison thus checks the
 * reason and, where the message has it, the entry's name.
 */
#include "services/updates/update_unpack.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "services/testing/tar_builder.hpp"
#include "services/updates/update_error.hpp"
#include "testing/files.hpp"
#include "testing/temp_folder.hpp"

namespace shell {
namespace {

namespace fs = std::filesystem;
using kovanta::testing::read_file;
using kovanta::testing::TempFolder;
using testing::make_tar_gz;
using testing::TarEntry;
using Kind = TarEntry::Kind;

// The staging folder is made anew on each call, since a refused archive may leave files or links
// that would affect the next case. Exceptions other than UpdateError are not caught and fail the
// test.
std::string unpack_error(const TempFolder& scratch, const std::vector<TarEntry>& entries,
                         const UnpackLimits& limits = {}) {
    const auto archive = scratch.write("update.tar.gz", make_tar_gz(entries));
    fs::remove_all(scratch / "staging");
    fs::create_directory(scratch / "staging");
    try {
        unpack_update(archive, scratch / "staging", limits);
        return "";
    } catch (const UpdateError& e) {
        return e.what();
    }
}

TEST(UnpackUpdate, UnpacksFilesFoldersAndInnerLinksWithTheirModes) {
    TempFolder scratch;
    // Stops the test on an error, as the checks below need the unpacked files. The "./" entry adds
    // nothing, and "./kovanta" lands directly in the staging folder.
    ASSERT_EQ(unpack_error(scratch, {{"./", "", Kind::kFolder},
                                     {"./kovanta", "new shell", Kind::kFile, 04755},
                                     {"share/kovanta/config.yaml", "a: 1", Kind::kFile, 0644},
                                     {"share/current", "kovanta", Kind::kSymlink}}),
              "");
    const auto staging = scratch / "staging";
    EXPECT_EQ(read_file(staging / "kovanta"), "new shell");
    // perms::mask keeps the set-id bits as well, so the comparison with 0755 would fail if the
    // 04000 of the entry had survived.
    EXPECT_EQ(fs::status(staging / "kovanta").permissions() & fs::perms::mask, fs::perms(0755))
        << "set-id bits are dropped";
    EXPECT_EQ(read_file(staging / "share/kovanta/config.yaml"), "a: 1");
    // Reads the link's own text without following it; seen from "share", it leads to
    // "share/kovanta".
    EXPECT_EQ(fs::read_symlink(staging / "share/current"), "kovanta");
}

TEST(UnpackUpdate, RefusesEntriesThatReachOutsideOrAreNotPlainFiles) {
    const std::string bad = "更新ファイルの中身が正しくありません: ";
    struct Case {
        std::vector<TarEntry> entries;
        std::string error;
    } const cases[] = {
        {{{"/etc/evil", "x"}}, bad + "絶対パスが含まれています（/etc/evil）"},
        {{{"../evil", "x"}}, bad + "親フォルダへのパスが含まれています（../evil）"},
        {{{"a/../../evil", "x"}}, bad + "親フォルダへのパスが含まれています（a/../../evil）"},
        {{{"link", "/etc", Kind::kSymlink}},
         bad + "フォルダの外を指すリンクが含まれています（link）"},
        {{{"a/link", "../../x", Kind::kSymlink}},
         bad + "フォルダの外を指すリンクが含まれています（a/link）"},
        // Each looks harmless on its own: "s" is the folder itself, "y" its parent through "s".
        {{{"s", ".", Kind::kSymlink}, {"y", "s/..", Kind::kSymlink}},
         bad + "フォルダの外を指すリンクが含まれています（y）"},
        {{{"kovanta", "x"}, {"hard", "kovanta", Kind::kHardlink}},
         bad + "ハードリンクは使えません（hard）"},
        {{{"null", "", Kind::kDevice}}, bad + "通常のファイルでないものが含まれています（null）"},
        {{{"pipe", "", Kind::kFifo}}, bad + "通常のファイルでないものが含まれています（pipe）"},
    };
    TempFolder scratch;
    for (const auto& c : cases) {
        // A failure is labelled with the first entry's path, even where a later entry is the
        // refused one, as "y" is after "s".
        EXPECT_EQ(unpack_error(scratch, c.entries), c.error) << c.entries.front().path;
    }
    // From the staging folder, "../evil" and "a/../../evil" both lead to "evil" in the scratch
    // folder. The folder above that is checked as well.
    EXPECT_FALSE(fs::exists(scratch.path().parent_path() / "evil"));
    EXPECT_FALSE(fs::exists(scratch / "evil"));
}

TEST(UnpackUpdate, AnInnerLinkCannotBeWrittenThrough) {
    TempFolder scratch;
    // "dir" is a link inside the folder, to a folder inside; then a file is written "through" it.
    const auto error = unpack_error(
        scratch, {{"real", "", Kind::kFolder}, {"dir", "real", Kind::kSymlink}, {"dir/file", "x"}});
    // Names and link target all pass the checks on their text, "real" having no ".." step. The
    // refusal comes from the disk writer, which will not go through "dir", hence the message about
    // writing.
    EXPECT_EQ(error, "更新ファイルの中身が正しくありません: 書き込めません（dir/file）");
}

TEST(UnpackUpdate, RefusesWhatIsNotATarGzOrTooBig) {
    TempFolder scratch;
    const auto garbage = scratch.write("garbage", "not an archive at all");
    fs::create_directory(scratch / "staging");
    // Called directly, because unpack_error() would wrap its entries in a well-formed archive; the
    // staging folder is therefore made by hand above.
    EXPECT_THROW(unpack_update(garbage, scratch / "staging"), UpdateError);

    const std::vector<TarEntry> two = {{"a", std::string(600, 'a')}, {"b", std::string(600, 'b')}};
    // Either file of 600 bytes fits within 1000, but their sum of 1200 does not, so this shows
    // that the total carries over between entries. The next case leaves room for the bytes and
    // fails on the second entry.
    EXPECT_EQ(unpack_error(scratch, two, {.max_total_bytes = 1000, .max_entries = 10}),
              "更新ファイルの中身が正しくありません: 展開後の大きさが上限を超えます");
    EXPECT_EQ(unpack_error(scratch, two, {.max_total_bytes = 10'000, .max_entries = 1}),
              "更新ファイルの中身が正しくありません: ファイルの数が上限を超えます");
}

}  // namespace
}  // namespace shell
