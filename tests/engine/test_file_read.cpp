// The one reader of outside files: regular files only, read up to the caller's limit, and never a
// wait on a pipe.
#include "engine/file_read.h"

#include "tests/support/fifo_rescue.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;
using slope_stability::FileReadFailure;
using slope_stability::read_regular_file;

// Gives each test a new directory of its own, so that tests running side by side cannot meet each
// other's files.
class FileReadTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "file_read_XXXXXX").string();
        // mkdtemp writes the final name over the X's in place, so it needs the string's own
        // writable buffer. The path is kept only once the directory exists.
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
    }
    void TearDown() override { fs::remove_all(dir_); }
    std::string write(const std::string &name, const std::string &bytes) {
        const fs::path path = dir_ / name;
        // The stream is a temporary that closes at the end of the statement, so the bytes are
        // written out before the path is handed on. Binary mode keeps line ends as they are.
        std::ofstream(path, std::ios::binary) << bytes;
        return path.string();
    }
    fs::path dir_;
};

TEST_F(FileReadTest, ReadsARegularFileUpToItsLimit) {
    // The limit itself is still allowed: 10 bytes pass a limit of 10 and 11 do not. The case with
    // zero bytes gives its length, because a plain C string would end at the first zero. Names
    // double as file names, so they cannot contain a slash.
    const struct {
        const char *name;
        std::string bytes;
        std::uint64_t limit;
        FileReadFailure failure;
    } cases[] = {
        {"empty", "", 10, FileReadFailure::none},
        {"at the limit", std::string(10, 'a'), 10, FileReadFailure::none},
        {"one byte over", std::string(11, 'a'), 10, FileReadFailure::too_large},
        {"far over, many reads", std::string(200000, 'b'), 150000, FileReadFailure::too_large},
        {"binary bytes kept", std::string("a\0\r\nb", 5), 5, FileReadFailure::none},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = write(c.name, c.bytes);
        const auto read = read_regular_file(path, c.limit);
        EXPECT_EQ(read.failure, c.failure);
        if (c.failure == FileReadFailure::none) {
            EXPECT_EQ(read.bytes, c.bytes);
            EXPECT_TRUE(read.reason.empty());
        } else {
            // A file over the limit yields no bytes at all, so a caller cannot take a cut-off
            // beginning for the whole.
            EXPECT_TRUE(read.bytes.empty());
            EXPECT_EQ(read.reason, "it is " + slope_stability::size_limit_text(c.limit));
        }
    }
}

TEST_F(FileReadTest, RefusesWhatIsNoRegularFileWithoutWaiting) {
    // Opening a pipe for reading normally waits until someone writes to it, and /dev/zero never
    // comes to an end. Both must be refused for their kind, not by reading them up to the limit.
    test_support::FifoRescue fifo((dir_ / "pipe").string());
    ASSERT_TRUE(fifo.ok());
    fs::create_directory(dir_ / "folder");
    const struct {
        const char *name;
        std::string path;
        FileReadFailure failure;
    } cases[] = {
        {"a pipe", fifo.path(), FileReadFailure::not_regular},
        {"an endless device", "/dev/zero", FileReadFailure::not_regular},
        {"a folder", (dir_ / "folder").string(), FileReadFailure::not_regular},
        {"missing", (dir_ / "missing").string(), FileReadFailure::cannot_open},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const auto read = read_regular_file(c.path, 1 << 20);
        EXPECT_EQ(read.failure, c.failure);
        EXPECT_TRUE(read.bytes.empty());
        EXPECT_FALSE(read.reason.empty());
        // The wording is fixed only for things of the wrong kind; a missing file just has to give
        // some reason.
        if (c.failure == FileReadFailure::not_regular)
            EXPECT_EQ(read.reason, "it is not a regular file");
    }
}

TEST(FileReadLimitText, NamesWholeMegabytesAndOtherwiseBytes) {
    // 64u << 20 is 67108864, exactly 64 times 1048576, so it is named in megabytes. One byte more
    // than a megabyte is no whole number of them and is given in bytes.
    EXPECT_EQ(slope_stability::size_limit_text(64u << 20), "larger than 64 MB");
    EXPECT_EQ(slope_stability::size_limit_text(1000), "larger than 1000 bytes");
    EXPECT_EQ(slope_stability::size_limit_text((1u << 20) + 1), "larger than 1048577 bytes");
}

// A text that turns to zero bytes for good was cut by a crash or a full disk; zero bytes that the
// text holds elsewhere too are another encoding, not damage.
TEST(ZeroTailDamage, NamesATextThatEndsInZeroBytes) {
    const std::string how = ", as a crash or a full disk leaves a file that was being written";
    // Positions count from 1: the text before the zero tail has 7 bytes, so the damage starts at
    // byte 8. The UTF-16 case also ends in a zero byte, but it has others between its characters,
    // and that keeps it from being reported.
    const struct {
        const char *name;
        std::string bytes;
        std::string damage;
    } cases[] = {
        {"nothing but zeros", std::string(4096, '\0'),
         "is damaged: it holds nothing but zero bytes (4096 of them)" + how},
        {"one zero byte", std::string(1, '\0'), "is damaged: it holds nothing but zero bytes (1 of them)" + how},
        {"a zero tail", "{\"a\": 1" + std::string(512, '\0'),
         "is damaged: its last 512 bytes, from byte 8 on, are zero bytes where its text should be" + how},
        {"one zero byte at the end", "{}" + std::string(1, '\0'),
         "is damaged: its last byte, byte 3, is a zero byte where its text should be" + how},
        {"no zero byte", "{}\n", ""},
        {"empty", "", ""},
        {"zeros inside, text after them", std::string("a\0\0b", 4), ""},
        {"UTF-16 text ending in its zero byte", std::string("{\0}\0\n\0", 6), ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(slope_stability::zero_tail_damage(c.bytes), c.damage);
    }
}

} // namespace
