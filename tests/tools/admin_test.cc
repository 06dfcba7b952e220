// xrq-admin, run as a real program on a real data directory. The databases
// it inspects are filled through the runtime in this process, which is
// closed again before the program runs.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "notesapi/addin.h"
#include "notesapi/compoundtext.h"
#include "notesapi/nsfdb.h"
#include "notesapi/nsfnote.h"
#include "notesapi/osmisc.h"
#include "notesapi/runtime.h"

// The spawned program inherits this process's environment.
extern char** environ;

namespace {

using Json = nlohmann::json;
namespace fs = std::filesystem;

// rc is the exit code, or -1 when the program could not be started or did not exit normally. out
// and err hold its stdout and stderr.
struct Result {
  int rc;
  std::string out;
  std::string err;
};

// Reads the whole file as bytes. A missing file yields an empty string.
std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// --data dir is put in front of the arguments, and stdin comes from /dev/null. stdout and stderr
// go to dir + ".out" and dir + ".err", which sit beside the data directory rather than in it. They
// are read back and removed after the child exits.
Result Admin(const std::string& dir, std::vector<std::string> args) {
  std::string bin = XRQ_BINARY_DIR "/xrq-admin";
  std::string out = dir + ".out", err = dir + ".err";
  args.insert(args.begin(), {bin, "--data", dir});
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&fa, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&fa, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  pid_t pid;
  int spawned = posix_spawn(&pid, bin.c_str(), &fa, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&fa);
  if (spawned != 0) return {-1, "", "cannot start " + bin};
  int status = 0;
  waitpid(pid, &status, 0);
  // A child ended by a signal is reported with rc -1.
  Result r{WIFEXITED(status) ? WEXITSTATUS(status) : -1, Slurp(out), Slurp(err)};
  unlink(out.c_str());
  unlink(err.c_str());
  return r;
}

// --json is appended and exit code 0 is expected. If stdout does not parse, a failure is recorded
// and a null Json is returned, so later lookups fail without throwing. args[0] here is the
// subcommand, because Admin inserts the binary only into its own copy.
Json RunJson(const std::string& dir, std::vector<std::string> args) {
  args.push_back("--json");
  Result r = Admin(dir, args);
  EXPECT_EQ(0, r.rc) << args[0] << ": " << r.err;
  try {
    return Json::parse(r.out);
  } catch (const std::exception& e) {
    ADD_FAILURE() << args[0] << ": not JSON: " << r.out;
    return Json();
  }
}

// A data directory set up by the program itself.
class AdminTest : public ::testing::Test {
 protected:
  // The data directory is a not-yet-existing "data" under the temporary root, and init creates it
  // with build 321. The root also holds test files kept out of the data directory.
  void SetUp() override {
    char tmpl[] = "/tmp/xrq-admin-XXXXXX";
    ASSERT_NE(nullptr, mkdtemp(tmpl));
    root_ = tmpl;
    dir_ = root_ + "/data";
    OSLogToStdout(FALSE);
    Result r = Admin(dir_, {"init", "--server", "xrq/Local", "--build", "321"});
    ASSERT_EQ(0, r.rc) << r.err;
  }
  void TearDown() override {
    // Terminating here also covers a test that failed between Open and Close.
    OSRuntimeTerm();
    fs::remove_all(root_);
  }
  // The tests call Close before each run of the program that follows an Open.
  void Open() { ASSERT_EQ(0, OSRuntimeInit(dir_.c_str())); }
  void Close() { OSRuntimeTerm(); }

  std::string root_, dir_;
};

// The database info is read, its title field is changed, and the whole info is written back.
void SetTitle(DBHANDLE db, const char* title) {
  char info[NSF_INFO_SIZE];
  ASSERT_EQ(0, NSFDbInfoGet(db, info));
  NSFDbInfoModify(info, INFOPARSE_TITLE, title);
  ASSERT_EQ(0, NSFDbInfoSet(db, info));
}

// The text is converted with one paragraph per line. The item stores the converted bytes starting
// two bytes in.
void AppendRichText(NOTEHANDLE note, const char* item, const std::string& text) {
  HANDLE h;
  DWORD len;
  ASSERT_EQ(0, ConvertItemToComposite(text.data(), (DWORD)text.size(), 0x0A000001, "", CONVERT_PARA_PER_LINE, &h,
                                      &len));
  const char* p = static_cast<const char*>(OSLockObject(h));
  ASSERT_EQ(0, NSFItemAppend(note, 0, item, (WORD)strlen(item), TYPE_COMPOSITE, p + 2, len - 2));
  OSUnlockObject(h);
  OSMemFree(h);
}

TEST_F(AdminTest, InitTwiceCompletesAndDestroysNothing) {
  // These are the files and directory that init must create.
  for (const char* f : {"notes.ini", "names.nsf", "log.nsf", "mail.box", "domino/xrq"}) {
    EXPECT_TRUE(fs::exists(dir_ + "/" + f)) << f;
  }
  std::string ini = Slurp(dir_ + "/notes.ini");
  EXPECT_NE(std::string::npos, ini.find("ServerName=CN=xrq/O=Local\n")) << ini;
  EXPECT_NE(std::string::npos, ini.find("ServerBuild=321\n")) << ini;
  EXPECT_NE(std::string::npos, ini.find("NAMES=names.nsf\n")) << ini;

  // Something of the administrator's in mail.box, and a removed piece.
  Open();
  DBHANDLE box;
  ASSERT_EQ(0, NSFDbOpen("mail.box", &box));
  NOTEHANDLE memo;
  ASSERT_EQ(0, NSFNoteCreate(box, &memo));
  ASSERT_EQ(0, NSFItemSetText(memo, "Subject", "keep me", MAXWORD));
  ASSERT_EQ(0, NSFNoteUpdate(memo, 0));
  NSFNoteClose(memo);
  NSFDbClose(box);
  Close();
  fs::remove_all(dir_ + "/domino");
  fs::remove(dir_ + "/log.nsf");

  // The second init gets a different server and build. notes.ini must stay byte-for-byte
  // unchanged, mail.box must keep its memo, and the removed directory must come back. log.nsf must
  // be recreated with the original build, 321.
  Result r = Admin(dir_, {"init", "--server", "other/Elsewhere", "--build", "999"});
  ASSERT_EQ(0, r.rc) << r.err;
  EXPECT_EQ(ini, Slurp(dir_ + "/notes.ini"));
  EXPECT_NE(std::string::npos, r.out.find("mail.box: exists, left alone")) << r.out;
  EXPECT_NE(std::string::npos, r.out.find("--server ignored")) << r.out;
  EXPECT_TRUE(fs::is_directory(dir_ + "/domino/xrq"));
  EXPECT_EQ(321, RunJson(dir_, {"db", "show", "log.nsf"})["build"]) << "recreated log.nsf must keep the build";
  Json mail = RunJson(dir_, {"mail", "list"});
  ASSERT_EQ(1u, mail.size());
  EXPECT_EQ("keep me", mail[0]["subject"]);

  // A new directory without a server name: refused before anything is made.
  std::string fresh = root_ + "/fresh";
  // Without --server, a new directory is refused with status 2, and the directory is never
  // created.
  r = Admin(fresh, {"init"});
  EXPECT_EQ(2, r.rc);
  EXPECT_NE(std::string::npos, r.err.find("--server")) << r.err;
  EXPECT_FALSE(fs::exists(fresh));
}

TEST_F(AdminTest, InspectsDatabasesNotesItemsAndAttachments) {
  // The payload is 70000 bytes, more than 65535, filled with a repeating pattern so that a
  // truncated or shifted extraction shows up.
  std::string payload(70000, '\0');
  for (size_t i = 0; i < payload.size(); i++) payload[i] = (char)(i * 7);
  std::ofstream(root_ + "/photo.bin", std::ios::binary) << payload;
  std::ofstream(dir_ + "/junk.nsf") << "not a database";

  Open();
  ASSERT_EQ(0, NSFDbCreate("sub/dir/site.nsf"));
  DBHANDLE db;
  ASSERT_EQ(0, NSFDbOpen("sub/dir/site.nsf", &db));
  SetTitle(db, "My Site");
  NOTEHANDLE n;
  ASSERT_EQ(0, NSFNoteCreate(db, &n));
  ASSERT_EQ(0, NSFItemSetText(n, "Form", "MediaAsset", MAXWORD));
  ASSERT_EQ(0, NSFItemSetText(n, "AssetName", "photo.bin", MAXWORD));
  ASSERT_EQ(0, NSFItemCreateTextList(n, "Tags", "a", 1));
  ASSERT_EQ(0, NSFItemAppendTextList(n, "Tags", "b c", 3, FALSE));
  NUMBER num = 2121.7;
  ASSERT_EQ(0, NSFItemSetNumber(n, "Size", &num));
  // TIMEDATE counts microseconds, so this is 1700000000 seconds.
  TIMEDATE td{1700000000LL * 1000000};
  ASSERT_EQ(0, NSFItemSetTime(n, "Taken", &td));
  AppendRichText(n, "Body", "first line\nsecond line");
  std::string src = root_ + "/photo.bin";
  ASSERT_EQ(0, NSFNoteAttachFile(n, "$FILE", 5, src.c_str(), "photo.bin", 0));
  ASSERT_EQ(0, NSFNoteUpdate(n, 0));
  NOTEID media;
  NSFNoteGetInfo(n, _NOTE_ID, &media);
  NSFNoteClose(n);
  ASSERT_EQ(0, NSFNoteCreate(db, &n));
  ASSERT_EQ(0, NSFItemSetText(n, "Form", "HTMLAsset", MAXWORD));
  ASSERT_EQ(0, NSFItemSetText(n, "Subject", "Home page", MAXWORD));
  ASSERT_EQ(0, NSFNoteUpdate(n, 0));
  NSFNoteClose(n);
  NSFDbClose(db);
  Close();

  // db list: nested paths, titles, and a broken file that hides nothing.
  Json list = RunJson(dir_, {"db", "list"});
  // Entries are keyed by path, so the test does not depend on listing order.
  std::map<std::string, Json> byPath;
  for (const Json& e : list) byPath[e["path"]] = e;
  EXPECT_EQ("My Site", byPath["sub/dir/site.nsf"]["title"]);
  EXPECT_EQ("Outgoing Mail", byPath["mail.box"]["title"]);
  // The unreadable junk.nsf is listed with an error, and the other databases are still listed.
  EXPECT_TRUE(byPath["junk.nsf"].contains("error")) << byPath["junk.nsf"];
  EXPECT_TRUE(byPath.count("names.nsf"));

  Json show = RunJson(dir_, {"db", "show", "sub/dir/site.nsf"});
  EXPECT_EQ(2, show["notes"]["documents"]);
  EXPECT_EQ(321, show["build"]);
  EXPECT_EQ("No Access", show["acl"]["default"]);

  // The form filter "htmlasset" finds "HTMLAsset", so it ignores case.
  Json notes = RunJson(dir_, {"notes", "sub/dir/site.nsf", "--form", "htmlasset"});
  ASSERT_EQ(1u, notes.size()) << notes;
  EXPECT_EQ("Home page", notes[0]["title"]);

  Json note = RunJson(dir_, {"note", "sub/dir/site.nsf", std::to_string(media)});
  std::map<std::string, Json> items;
  for (const Json& i : note["items"]) items[i["name"]] = i;
  struct Case {
    const char* item;
    const char* typeName;
    Json value;
  } cases[] = {
      {"AssetName", "text", "photo.bin"},
      {"Tags", "text list", Json::array({"a", "b c"})},
      {"Size", "number", 2121.7},
      {"Taken", "time", "2023-11-14 22:13:20"},
      {"$FILE", "object", Json{{"file", "photo.bin"}, {"size", payload.size()}}},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(items.count(c.item)) << c.item;
    EXPECT_EQ(c.typeName, items[c.item]["typeName"]) << c.item;
    EXPECT_EQ(c.value, items[c.item]["value"]) << c.item;
  }
  EXPECT_EQ("first line\nsecond line", items["Body"]["value"]["text"]);
  std::vector<std::string> records;
  for (const Json& r : items["Body"]["value"]["records"]) {
    // Each rich-text record is shown as its name, followed by its text when it has one.
    records.push_back(r["name"].get<std::string>() + (r.contains("text") ? " " + r["text"].get<std::string>() : ""));
  }
  // Two lines give one leading definition, then a paragraph, reference and text record for each
  // line.
  EXPECT_EQ((std::vector<std::string>{"CDPABDEFINITION", "CDPARAGRAPH", "CDPABREFERENCE", "CDTEXT first line",
                                      "CDPARAGRAPH", "CDPABREFERENCE", "CDTEXT second line"}),
            records);

  // The text form of the same note, one row per item.
  Result text = Admin(dir_, {"note", "sub/dir/site.nsf", std::to_string(media)});
  ASSERT_EQ(0, text.rc) << text.err;
  EXPECT_NE(std::string::npos, text.out.find("\"a\" : \"b c\"")) << text.out;
  EXPECT_NE(std::string::npos, text.out.find("2121.7")) << text.out;
  EXPECT_NE(std::string::npos, text.out.find("CDPABREFERENCE")) << text.out;
  EXPECT_NE(std::string::npos, text.out.find("\"second line\"")) << text.out;  // its CDTEXT row

  std::string out = root_ + "/out.bin";
  Result r = Admin(dir_, {"attachment", "sub/dir/site.nsf", std::to_string(media), "photo.bin", "--out", out});
  ASSERT_EQ(0, r.rc) << r.err;
  // A plain comparison is used so that a failure does not print 70000 bytes.
  EXPECT_TRUE(Slurp(out) == payload) << "extracted bytes differ";
}

TEST_F(AdminTest, MailListShowsDepositedMemos) {
  Open();
  DBHANDLE box;
  ASSERT_EQ(0, NSFDbOpen("mail.box", &box));
  NOTEHANDLE memo;
  ASSERT_EQ(0, NSFNoteCreate(box, &memo));
  ASSERT_EQ(0, NSFItemSetText(memo, "Form", "Memo", MAXWORD));
  ASSERT_EQ(0, NSFItemSetText(memo, "SendTo", "CN=Jane Doe/O=Acme", MAXWORD));
  ASSERT_EQ(0, NSFItemSetText(memo, "From", "CN=xrq/O=Local", MAXWORD));
  ASSERT_EQ(0, NSFItemSetText(memo, "Subject", "Status of XRQ Import #000000000001", MAXWORD));
  TIMEDATE td{1700000000LL * 1000000};
  ASSERT_EQ(0, NSFItemSetTime(memo, "ComposedDate", &td));
  AppendRichText(memo, "Body", "Your XRQ import is complete.");
  ASSERT_EQ(0, NSFNoteUpdate(memo, 0));
  NSFNoteClose(memo);
  NSFDbClose(box);
  Close();

  Json mail = RunJson(dir_, {"mail", "list"});
  ASSERT_EQ(1u, mail.size());
  EXPECT_EQ("CN=Jane Doe/O=Acme", mail[0]["sendTo"]);
  EXPECT_EQ("Status of XRQ Import #000000000001", mail[0]["subject"]);
  EXPECT_EQ("2023-11-14 22:13:20", mail[0]["date"]);
  EXPECT_EQ("Your XRQ import is complete.", mail[0]["body"]);

  Result text = Admin(dir_, {"mail", "list"});
  ASSERT_EQ(0, text.rc);
  // Aligned columns: each header word starts where its column's values do.
  std::istringstream lines(text.out);
  std::string head, row;
  std::getline(lines, head);
  std::getline(lines, row);
  // The header word must start at the same offset as the value below it.
  EXPECT_EQ(head.find("SUBJECT"), row.find("Status of")) << text.out;
}

TEST_F(AdminTest, StatusOfARunningStoppedOrDeadServer) {
  Json s = RunJson(dir_, {"status"});
  EXPECT_FALSE(s["running"]);

  // This process plays the running server.
  Open();
  // Creating a status line with the runtime open makes this process the running server, and its
  // pid is reported.
  HSTATUSLINE line = AddInCreateStatusLine("XRQIMP");
  AddInSetStatusLine(line, "Ready");
  s = RunJson(dir_, {"status"});
  EXPECT_TRUE(s["running"]);
  EXPECT_EQ(getpid(), s["pid"]);
  EXPECT_EQ((Json::array({Json{{"task", "XRQIMP"}, {"status", "Ready"}}})), s["tasks"]);
  Result text = Admin(dir_, {"status"});
  EXPECT_NE(std::string::npos, text.out.find("XRQIMP  Ready")) << text.out;

  // A file left by a process that is gone.
  std::string file = Slurp(dir_ + "/xrq.status");
  Close();
  // A child that exits and is reaped gives a pid that no longer belongs to a running process.
  pid_t dead = fork();
  if (dead == 0) _exit(0);
  waitpid(dead, nullptr, 0);
  // Only the first line, the pid, is replaced; the task lines after the first newline are kept.
  std::ofstream(dir_ + "/xrq.status") << "pid " << dead << file.substr(file.find('\n'));
  s = RunJson(dir_, {"status"});
  EXPECT_FALSE(s["running"]) << s;
  EXPECT_TRUE(s["tasks"].empty());
  text = Admin(dir_, {"status"});
  EXPECT_NE(std::string::npos, text.out.find("stale")) << text.out;
}

// Each failure must leave stdout empty and name the problem on stderr. Usage errors exit with 2,
// and failures while running exit with 1. The "not set up" case uses the root, which init never
// prepared.
TEST_F(AdminTest, ErrorsGoToStandardErrorWithNonZeroStatus) {
  struct Case {
    const char* name;
    std::string dir;
    std::vector<std::string> args;
    int rc;
    const char* message;
  } cases[] = {
      {"unknown command", dir_, {"frobnicate"}, 2, "unknown command"},
      {"missing database", dir_, {"db", "show", "nope.nsf"}, 1, "File does not exist"},
      {"path outside", dir_, {"acl", "../outside.nsf"}, 1, "outside the data directory"},
      {"not set up", root_, {"db", "list"}, 1, "init"},
      {"bad note id", dir_, {"note", "names.nsf", "12x"}, 2, "not a note id"},
      {"unknown option", dir_, {"db", "list", "--jsn"}, 2, "unknown option"},
      {"missing --out", dir_, {"attachment", "names.nsf", "1", "x"}, 2, "--out"},
      {"extra argument", dir_, {"acl", "names.nsf", "more"}, 2, "unexpected argument"},
  };
  for (const Case& c : cases) {
    Result r = Admin(c.dir, c.args);
    EXPECT_EQ(c.rc, r.rc) << c.name;
    EXPECT_EQ("", r.out) << c.name;
    EXPECT_NE(std::string::npos, r.err.find(c.message)) << c.name << ": " << r.err;
  }
}

}  // namespace
