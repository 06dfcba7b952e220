// The upload-only FTP server: the session record shared by the listener,
// the command interpreter, login, the Sandbox commands and the uploads.
#ifndef XRQ_FTP_FTP_H
#define XRQ_FTP_FTP_H

#include <stddef.h>
#include <stdint.h>
#include <stdio.h>

#include "config/config.h"
#include "notesapi/global.h"

#define FTP_TEXT_SIZE 256   // 255 characters and the terminator
#define FTP_PATH_SIZE 254   // 253 characters and the terminator
#define FTP_RECV_SIZE 1024  // the control connection's receive buffer
#define FILE_LIST_NAME "temp.fls"

// One queued reply line; the lines of one reply share the session's code.
struct ReplyLine {
  char text[FTP_TEXT_SIZE];
  ReplyLine* next;
};

// Bytes received on the control connection and not yet taken as a command.
// Kept from one command to the next: a client may send its next command
// before it has the reply to the last one.
struct LineBuffer {
  char data[FTP_RECV_SIZE];
  size_t length;
  bool overlong;  // dropping a line that did not fit, up to its LF
};

// The one session being served; set up again at the start of every session.
struct FtpSession {
  int controlSocket;
  uint32_t peerAddress;  // IPv4, network byte order
  char sessionNumber[13];
  char sandboxRoot[FTP_PATH_SIZE];
  char currentDir[FTP_PATH_SIZE];
  char userName[FTP_TEXT_SIZE];
  char identity[FTP_TEXT_SIZE];
  bool loggedIn;
  int replyCode;
  ReplyLine* replyHead;
  ReplyLine* replyTail;
  int dataSocket;  // -1: none
  uint32_t uploadedBytes;
  FILE* fileList;
  int fileCount;
  char line[FTP_TEXT_SIZE];  // the command being served
  LineBuffer input;
  bool connectionLost;  // the client closed the control connection, or it failed
  // The last upload, until the client shows it is still there (see
  // confirmupload): its file list line, its path and its size.
  bool uploadPending;
  char pendingLine[FTP_PATH_SIZE + FTP_TEXT_SIZE + 1];
  char pendingPath[FTP_PATH_SIZE + FTP_TEXT_SIZE + 1];
  uint32_t pendingBytes;
  ServerConfig cfg;  // the configuration read for this connection
};

enum TransferType { TYPE_ASCII, TYPE_BINARY8 };

extern FtpSession session;
// Lives as long as the task; never reset between sessions.
extern TransferType transferType;

// Listener and session.
void ftplistener(void);
void ftpsession(void);
// Forget everything of the previous session (sockets are not closed).
void resetsession(void);

// Replies.
void reply(int code, const char* format, ...) __attribute__((format(printf, 2, 3)));
void flushreply(void);
void clearreply(void);
// One reply line on the wire: "%3d-%s\r\n", or "%3d %s\r\n" for the last.
size_t formatreplyline(char* out, size_t size, int code, const char* text, bool last);

// Command interpreter.
#define LINE_NONE 0
#define LINE_READY 1
#define LINE_TOO_LONG 2
int takeline(LineBuffer* input, char* line, size_t lineSize);
int readcommand(void);
void commandloop(void);
// Split a command line in place; false when it does not begin with a letter.
bool splitcommand(char* line, char** command, char** argument);
// "h1,h2,h3,h4,p1,p2"; false on a syntax error.
bool parseport(const char* argument, uint32_t* address, WORD* port);
void settype(const char* argument);

// Login.
void douser(const char* argument);
void dopass(const char* argument);
bool checkpassword(const char* name, const char* password);
// "(" + 32 upper-case hex digits + ")" of the 16 digest bytes.
void digesttext(const BYTE* digest, char* out, size_t size);

// Sandbox.
void changedir(const char* directory, bool replies);
void makedir(const char* name);
void removedir(const char* name);
void purgesandbox(const char* sessionNumber);
void cleandirectory(const char* directory);
// Join text to currentDir ('\' read as '/'; empty text: "/"); 1 when too long.
int jointarget(const char* currentDir, const char* text, char* out, size_t size);
// True when path is root or lies below it.
bool insidesandbox(const char* root, const char* path);
// Resolve a path whose last part may not exist: the real parent joined with
// the last name. 0, or the errno of the failure.
int resolveparent(const char* path, char* out, size_t size);

// Data connection, uploads and the file list.
void doport(uint32_t address, WORD port);
int takedataconnection(void);
void dostor(const char* name);
// A stored file counts once the client is seen again after it (a command,
// or an idle time-out with the connection still open): its line goes into
// the file list. A client whose connection ends instead went away during the
// transfer, and what it sent may be cut short: dropupload removes the file.
void confirmupload(void);
void dropupload(void);
int openfilelist(const char* sessionNumber);
int addtofilelist(const char* text);
int closefilelist(const char* sessionNumber);

#endif
