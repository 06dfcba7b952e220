// xrq-admin init: the data directory, notes.ini and the server's own
// databases. Running it again completes what is missing and touches
// nothing that exists.
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <cerrno>
#include <filesystem>

#include "notesapi/names.h"
#include "notesapi/nsfdb.h"
#include "notesapi/osmisc.h"
#include "notesapi/runtime.h"
#include "tools/admin.h"
#include "tools/init_steps.h"
#include "tools/scoped.h"

namespace admin {
namespace {

// What new databases record when neither --build nor notes.ini says.
constexpr WORD kDefaultBuild = 200;

// Returns nullopt when notes.ini gives no value; a value is read into a MAXPATH-sized buffer and
// taken up to its terminating zero.
std::optional<std::string> IniValue(const char* name) {
  std::vector<char> buf(MAXPATH);
  if (!OSGetEnvironmentString(name, buf.data(), (WORD)buf.size())) return std::nullopt;
  return std::string(buf.data());
}

// Any failure of the write becomes a Failure naming the variable, which stops init.
void SetIni(const char* name, const std::string& value) {
  Check(OSSetEnvironmentVariable(name, value.c_str()), std::string("cannot write ") + name + " into notes.ini");
}

// Both storing and comparing go through this, so InitNotesIni compares the canonical forms of
// --server and of notes.ini's ServerName; len gives the length of the canonical result.
std::string Canonical(const std::string& name) {
  char buf[MAXUSERNAME];
  WORD len = 0;
  Check(DNCanonicalize(0, nullptr, name.c_str(), buf, sizeof buf, &len), "not a usable server name: " + name);
  return std::string(buf, len);
}

// Rejects an empty text, trailing characters, overflow and anything outside 1..MAXWORD: "12x"
// leaves end on 'x', "70000" is above the limit, and "0" is below it, so all three throw
// UsageError.
WORD ParseBuild(const std::string& text) {
  errno = 0;
  char* end = nullptr;
  long n = strtol(text.c_str(), &end, 10);
  if (text.empty() || *end != '\0' || errno != 0 || n < 1 || n > MAXWORD) {
    throw UsageError("--build needs a number from 1 to 65535");
  }
  return (WORD)n;
}

}  // namespace

// Each step's report goes to standard output as one line.
void InitContext::Did(const std::string& what) const { printf("%s\n", what.c_str()); }

// lstat tests for the path itself without following a symbolic link; an existing entry is only
// opened, never recreated or retitled.
bool EnsureDatabase(InitContext& ctx, const std::string& path, const std::string& title) {
  struct stat st;
  if (lstat((ctx.dataDir + "/" + path).c_str(), &st) == 0) {
    OpenDb existing(path);  // a file that is not a usable database fails init here
    ctx.Did(path + ": exists, left alone");
    return false;
  }
  Check(NSFDbCreate(path.c_str()), "cannot create " + path);
  OpenDb db(path);
  char info[NSF_INFO_SIZE];
  Check(NSFDbInfoGet(db.get(), info), "cannot read the information of " + path);
  // NSFDbInfoModify changes only the local info buffer; nothing reaches the database until
  // NSFDbInfoSet writes the buffer back.
  NSFDbInfoModify(info, INFOPARSE_TITLE, title.c_str());
  Check(NSFDbInfoSet(db.get(), info), "cannot set the title of " + path);
  ctx.Did(path + ": created (\"" + title + "\")");
  return true;
}

// Only missing values are written; each one written is collected in set so that the step reports
// everything in one line.
void InitNotesIni(InitContext& ctx) {
  std::vector<std::string> set;
  std::optional<std::string> server = IniValue("ServerName");
  if (!server || server->empty()) {
    if (!ctx.serverArg) throw UsageError("--server NAME is needed: notes.ini names no server yet");
    server = Canonical(*ctx.serverArg);
    SetIni("ServerName", *server);
    set.push_back("ServerName=" + *server);
  } else if (ctx.serverArg && Canonical(*ctx.serverArg) != *server) {
    ctx.Did("notes.ini: ServerName is " + *server + "; left as it is (--server ignored)");
  }
  // Later steps read serverName, so this step must run before them.
  ctx.serverName = *server;

  long build = OSGetEnvironmentInt("ServerBuild");
  // Any ServerBuild outside 1..65535 counts as not set and is replaced by --build or, failing
  // that, kDefaultBuild.
  if (build < 1 || build > MAXWORD) {
    ctx.build = ctx.buildArg.value_or(kDefaultBuild);
    SetIni("ServerBuild", std::to_string(ctx.build));
    set.push_back("ServerBuild=" + std::to_string(ctx.build));
  } else {
    ctx.build = (WORD)build;
    if (ctx.buildArg && *ctx.buildArg != ctx.build) {
      ctx.Did("notes.ini: ServerBuild is " + std::to_string(ctx.build) + "; left as it is (--build ignored)");
    }
  }

  std::optional<std::string> names = IniValue("NAMES");
  if (!names || names->empty()) {
    SetIni("NAMES", "names.nsf");
    set.push_back("NAMES=names.nsf");
  }

  // An empty set means all three values were already present.
  if (set.empty()) {
    ctx.Did("notes.ini: complete, left alone");
    return;
  }
  std::string joined;
  // Values are joined with ", ", e.g. "notes.ini: set ServerName=..., NAMES=names.nsf".
  for (const std::string& s : set) joined += (joined.empty() ? "" : ", ") + s;
  ctx.Did("notes.ini: set " + joined);
}

void InitDirectory(InitContext& ctx) { EnsureDatabase(ctx, "names.nsf", "Directory"); }

void InitServerLog(InitContext& ctx) {
  // The build is read back only from a log.nsf this run created; an existing one is only reported.
  if (EnsureDatabase(ctx, "log.nsf", "Server Log")) {
    OpenDb db("log.nsf");
    WORD build = 0;
    Check(NSFDbGetBuildVersion(db.get(), &build), "cannot read the build of log.nsf");
    ctx.Did("log.nsf: records build " + std::to_string(build));
  }
}

void InitMailBox(InitContext& ctx) { EnsureDatabase(ctx, "mail.box", "Outgoing Mail"); }

// With an error_code, is_directory reports false on failure instead of throwing, and
// create_directories then either creates the path or sets ec.
void InitFtpDirectory(InitContext& ctx) {
  std::filesystem::path dir = std::filesystem::path(ctx.dataDir) / "domino" / "xrq";
  std::error_code ec;
  if (std::filesystem::is_directory(dir, ec)) {
    ctx.Did("domino/xrq/: exists, left alone");
    return;
  }
  std::filesystem::create_directories(dir, ec);
  if (ec) throw Failure("cannot create " + dir.string() + ": " + ec.message());
  ctx.Did("domino/xrq/: created");
}

// Options are read before Positionals(0, 0), and the data directory must exist before
// OSRuntimeInit opens the runtime on it; only then do the steps run.
int CmdInit(Context& ctx) {
  InitContext init;
  init.dataDir = ctx.dataDir;
  init.serverArg = ctx.args.Option("--server");
  if (auto b = ctx.args.Option("--build")) init.buildArg = ParseBuild(*b);
  ctx.args.Positionals(0, 0);
  if (init.serverArg && init.serverArg->empty()) throw UsageError("--server needs a name");
  std::error_code ec;
  // Without --server a new data directory cannot be set up, because the notes.ini step needs a
  // server name; an error from exists also lands here as "not found".
  if (!init.serverArg && !std::filesystem::exists(ctx.dataDir + "/notes.ini", ec)) {
    throw UsageError("--server NAME is needed to set up a new data directory");
  }

  if (!std::filesystem::is_directory(ctx.dataDir, ec)) {
    std::filesystem::create_directories(ctx.dataDir, ec);
    if (ec) throw Failure("cannot create the data directory " + ctx.dataDir + ": " + ec.message());
    init.Did("data directory " + ctx.dataDir + ": created");
  }
  Check(OSRuntimeInit(ctx.dataDir.c_str()), "cannot open the runtime on " + ctx.dataDir);
  // Steps run in table order; the first one that throws stops init, and the final "ready" line is
  // not printed.
  for (size_t i = 0; i < kInitStepCount; i++) kInitSteps[i].run(init);
  init.Did("data directory " + ctx.dataDir + " is ready for server " + init.serverName);
  return 0;
}

}  // namespace admin
