// Confinement of the directory commands and the Sandbox purge, on a real
// directory tree with symbolic links.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "addin_helpers.h"
#include "config/config.h"
#include "ftp/ftp.h"
#include "util/fwtext.h"

namespace fs = std::filesystem;

namespace {

// ftp/000000000001 is the Sandbox; beside it a directory whose name only
// begins with the Sandbox's, and a directory outside with a link to it.
class SandboxTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The canonical path keeps root equal to the resolved paths the add-in compares against, even
    // when the temporary directory sits behind a link.
    ftp = fs::canonical(tmp.path).string() + "/ftp";
    root = ftp + "/000000000001";
    fs::create_directories(root + "/images/Sub");
    fs::create_directories(ftp + "/0000000000012");
    fs::create_directories(tmp.path + "/outside");
    // escape is a link inside the Sandbox that points to a directory outside it.
    fs::create_directory_symlink(tmp.path + "/outside", root + "/escape");
    ResetSessionForTest();
    fw_copy(session.sandboxRoot, root.c_str());
    fw_copy(session.currentDir, root.c_str());
  }
  // The reply queue is cleared even when a case failed before Reply was called.
  void TearDown() override { clearreply(); }

  // Renders the code and every queued line joined by blanks, then clears the queue, so each check
  // sees only its own reply.
  std::string Reply() {
    std::string text = std::to_string(session.replyCode);
    for (const std::string& line : PendingReplyLines()) text += " " + line;
    clearreply();
    return text;
  }

  TempDir tmp;
  std::string ftp;
  std::string root;
};

TEST_F(SandboxTest, ChangeDirStaysInside) {
  struct Case {
    const char* name;
    const char* start;  // below the Sandbox
    std::string argument;
    std::string reply;     // code and text, root stands for the Sandbox
    const char* endsIn;    // currentDir after, below the Sandbox
  };
  const std::string outside = tmp.path + "/outside";
  // Any target that resolves outside the Sandbox gets "550 Invalid directory!" and leaves
  // currentDir unchanged. This covers the root's parent, /etc, the link, the sibling sharing the
  // prefix and the empty argument (which joins to "/"). A missing target gets the system's error
  // text instead. Backslashes act as separators, and a path that leaves and comes back in is
  // accepted.
  const Case cases[] = {
      {"subdirectory", "", "images", "250 Changed to ROOT/images", "/images"},
      {"two levels", "", "images/Sub", "250 Changed to ROOT/images/Sub", "/images/Sub"},
      {"backslash separator", "", "images\\Sub", "250 Changed to ROOT/images/Sub", "/images/Sub"},
      {"up one", "/images", "..", "250 Changed to ROOT", ""},
      {"absolute inside", "", root + "/images", "250 Changed to ROOT/images", "/images"},
      {"up from the root", "", "..", "550 Invalid directory!", ""},
      {"up and back in", "/images", "../../000000000001/images", "250 Changed to ROOT/images", "/images"},
      {"absolute outside", "", "/etc", "550 Invalid directory!", ""},
      {"empty is the root directory", "", "", "550 Invalid directory!", ""},
      {"symlink leading outside", "", "escape", "550 Invalid directory!", ""},
      {"sibling sharing the prefix", "", "../0000000000012", "550 Invalid directory!", ""},
      {"missing", "", "x", "550 Can't change directory to x: No such file or directory", ""},
      {"case matters", "", "IMAGES", "550 Can't change directory to IMAGES: No such file or directory", ""},
  };
  for (const Case& c : cases) {
    // currentDir is set from start in every case because the case before may have moved it.
    fw_format(session.currentDir, sizeof(session.currentDir), "%s%s", root.c_str(), c.start);
    changedir(c.argument.c_str(), true);
    std::string expected = c.reply;
    size_t at = expected.find("ROOT");
    // "ROOT" in the expected text is replaced by the real Sandbox path.
    if (at != std::string::npos) expected.replace(at, 4, root);
    EXPECT_EQ(Reply(), expected) << c.name;
    EXPECT_EQ(std::string(session.currentDir), root + c.endsIn) << c.name;
  }
}

TEST_F(SandboxTest, MakeAndRemoveDirNeverTouchOutside) {
  struct Case {
    const char* name;
    bool make;
    const char* argument;
    const char* reply;
  };
  // The cases depend on their order. "new" must exist before "make existing" and before the
  // removals, and "new/deeper" must be removed before "new" can be.
  const Case cases[] = {
      {"make", true, "new", "257 MKD command successful."},
      {"make nested with backslash", true, "new\\deeper", "257 MKD command successful."},
      {"make existing", true, "new", "550 Can't create directory"},
      {"make with missing parent", true, "none/x", "550 Can't create directory"},
      {"make dot-dot", true, "..", "550 Can't create directory"},
      {"make outside by dot-dot", true, "../evil", "550 Can't create directory"},
      {"make outside by absolute path", true, "/tmp/xrq_evil_mkd", "550 Can't create directory"},
      {"make through a symlink", true, "escape/evil", "550 Can't create directory"},
      {"remove non-empty", false, "new", "550 Can't remove directory"},
      {"remove nested", false, "new/deeper", "250 RMD command successful."},
      {"remove", false, "new", "250 RMD command successful."},
      {"remove the Sandbox itself", false, ".", "550 Can't remove directory"},
      {"remove a sibling", false, "../0000000000012", "550 Can't remove directory"},
      {"remove the symlink's target", false, "escape", "550 Can't remove directory"},
  };
  for (const Case& c : cases) {
    if (c.make) {
      makedir(c.argument);
    } else {
      removedir(c.argument);
    }
    EXPECT_EQ(Reply(), c.reply) << c.name;
  }
  // Afterwards nothing may have been made outside the Sandbox, and neither the sibling nor the
  // Sandbox itself may be gone.
  EXPECT_TRUE(fs::is_empty(tmp.path + "/outside"));
  EXPECT_FALSE(fs::exists(ftp + "/evil"));
  EXPECT_FALSE(fs::exists("/tmp/xrq_evil_mkd"));
  EXPECT_TRUE(fs::exists(ftp + "/0000000000012"));
  EXPECT_TRUE(fs::exists(root));
}

TEST_F(SandboxTest, PurgeRemovesTheTreeButFollowsNoLink) {
  std::ofstream(root + "/index.html") << "x";
  std::ofstream(root + "/images/Sub/a.gif") << "x";
  std::ofstream(tmp.path + "/outside/keep.txt") << "keep";
  // purgesandbox takes one name below the configured ftpDirectory. The configuration is pointed at
  // the temporary ftp directory for the purge and restored from the saved copy before the checks.
  ServerConfig cfg;
  configget(&cfg);
  ServerConfig saved = cfg;
  fw_copy(cfg.ftpDirectory, ftp.c_str());
  configput(&cfg);

  // Removes the whole Sandbox tree, including the escape link, without following it, so keep.txt
  // outside survives.
  purgesandbox("000000000001");
  // Neither ".." nor the empty name may remove anything, which the sibling check confirms.
  purgesandbox("..");  // refused: not one name below ftpDirectory
  purgesandbox("");

  configput(&saved);
  EXPECT_FALSE(fs::exists(root));
  EXPECT_TRUE(fs::exists(tmp.path + "/outside/keep.txt"));
  EXPECT_TRUE(fs::exists(ftp + "/0000000000012"));
}

TEST(SandboxPaths, JoinAndInside) {
  struct Case {
    const char* name;
    const char* current;
    const char* text;
    const char* joined;
  };
  // A leading slash or backslash makes the text absolute. Backslashes become slashes, and the
  // empty text gives "/".
  const Case joins[] = {
      {"relative", "/s/1", "a", "/s/1/a"},
      {"absolute", "/s/1", "/etc", "/etc"},
      {"backslashes", "/s/1", "a\\b", "/s/1/a/b"},
      {"leading backslash is absolute", "/s/1", "\\etc", "/etc"},
      {"empty is the root", "/s/1", "", "/"},
  };
  for (const Case& c : joins) {
    char out[FTP_PATH_SIZE];
    ASSERT_EQ(jointarget(c.current, c.text, out, sizeof(out)), 0) << c.name;
    EXPECT_STREQ(out, c.joined) << c.name;
  }
  char out[FTP_PATH_SIZE];
  // A 300-character name joined to "/s" does not fit in FTP_PATH_SIZE, so jointarget returns 1.
  EXPECT_EQ(jointarget("/s", std::string(300, 'a').c_str(), out, sizeof(out)), 1);

  // A path is inside when it equals the root or continues it past a slash, so /f/12 is not inside
  // /f/1. The comparison is case-sensitive.
  EXPECT_TRUE(insidesandbox("/f/1", "/f/1"));
  EXPECT_TRUE(insidesandbox("/f/1", "/f/1/a"));
  EXPECT_FALSE(insidesandbox("/f/1", "/f/12"));
  EXPECT_FALSE(insidesandbox("/f/1", "/f"));
  EXPECT_FALSE(insidesandbox("/f/1", "/F/1"));
}

}  // namespace
