// xrq-server: opens the runtime on a data directory and runs the add-in in
// the foreground until SIGINT or SIGTERM.
//
//   xrq-server [--data DIR] [--http PORT] [d]
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "notesapi/addin.h"
#include "notesapi/osmisc.h"
#include "notesapi/runtime.h"

namespace {

void usage(void) { fprintf(stderr, "usage: xrq-server [--data DIR] [--http PORT] [d]\n"); }

bool initialised(const std::string& dir) {
  struct stat st;
  return stat((dir + "/notes.ini").c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace

int main(int argc, char* argv[]) {
  const char* fromEnv = getenv("XRQ_DATA");
  std::string dataDir = fromEnv != nullptr && fromEnv[0] != '\0' ? fromEnv : "./data";
  // The add-in sees the program name and the arguments that are its own.
  std::vector<char*> addinArgs = {argv[0]};
  for (int i = 1; i < argc; i++) {
    if (strcmp(argv[i], "--data") == 0 && i + 1 < argc) {
      dataDir = argv[++i];
    } else if (strcmp(argv[i], "--http") == 0 && i + 1 < argc) {
      ++i;
      fprintf(stderr, "xrq-server: the web task is not part of this build; --http %s ignored\n", argv[i]);
    } else if (strcmp(argv[i], "--help") == 0 || strcmp(argv[i], "-h") == 0) {
      usage();
      return 0;
    } else if (strncmp(argv[i], "--", 2) == 0) {
      usage();
      return 2;
    } else {
      addinArgs.push_back(argv[i]);
    }
  }
  if (!initialised(dataDir)) {
    fprintf(stderr,
            "xrq-server: %s is not a data directory set up by xrq-admin; run\n"
            "  xrq-admin --data %s init --server NAME\n"
            "first\n",
            dataDir.c_str(), dataDir.c_str());
    return 1;
  }
  STATUS status = OSRuntimeInit(dataDir.c_str());
  if (status != NOERROR) {
    char text[256] = "";
    OSLoadString(NULLHANDLE, status, text, sizeof(text));
    fprintf(stderr, "xrq-server: cannot open the data directory %s: %s\n", dataDir.c_str(), text);
    return 1;
  }
  // A client that drops its connection must not end the process.
  signal(SIGPIPE, SIG_IGN);
  OSInstallSignalHandlers();
  addinArgs.push_back(nullptr);
  AddInMain(NULLHANDLE, (int)addinArgs.size() - 1, addinArgs.data());
  OSRuntimeTerm();
  return 0;
}
