// Shared by the add-in's unit tests: a connected socket pair, the reply
// queue as strings, a clean session.
#ifndef XRQ_TESTS_ADDIN_HELPERS_H
#define XRQ_TESTS_ADDIN_HELPERS_H

#include <string>
#include <vector>

struct SocketPair {
  int server = -1;  // the add-in's end (non-blocking)
  int client = -1;
  SocketPair();
  ~SocketPair();
  void Write(const std::string& data);
  // Everything that arrived within a short wait.
  std::string ReadAvailable();
  void CloseClient();
};

void ResetSessionForTest();
std::vector<std::string> PendingReplyLines();

// A fresh temporary directory, removed with everything in it at the end.
struct TempDir {
  std::string path;
  TempDir();
  ~TempDir();
};

#endif
