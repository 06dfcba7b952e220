// The configuration: this server's document in xrqcfg.nsf, copied into the
// process-wide ServerConfig, and the FTP access list.
#ifndef XRQ_CONFIG_CONFIG_H
#define XRQ_CONFIG_CONFIG_H

#include <stddef.h>
#include <stdint.h>

#include "notesapi/global.h"

#define CONFIG_DB_NAME "xrqcfg.nsf"
#define CONFIG_TEMPLATE_NAME "xrqcfg.ntf"
#define CONFIG_FORM_NAME "XRQServerConfiguration"
#define CONFIG_SERVERS_VIEW "($Servers)"

struct ServerConfig {
  WORD listenPort;
  WORD idleTimeout;  // seconds
  WORD purgeSandbox;  // non-zero: purge the Sandbox after its import
  WORD emailStatus;   // above 0: mail the import status
  int32_t charTranslateMode;
  char hostName[256];
  char ftpDirectory[256];   // parent of every Sandbox
  char workDirectory[256];  // the import task's temporary files
};

// ServerConfig is written by readconfig on one thread while the import task
// reads it on another, so it is only ever copied whole under a lock: a
// reader sees every value as it was before a read or after it.
void configget(ServerConfig* out);
void configput(const ServerConfig* in);

// Read this server's document into ServerConfig (and LogLevel). 0 when
// everything was read, 1 when anything failed or was missing.
int readconfig(void);
// Create xrqcfg.nsf from xrqcfg.ntf with a server document of defaults.
// 0 on success, 1 on failure (logged).
int createconfigdb(const char* serverName);

// Open this server's document in an open configuration database (the view
// "($Servers)", found by serverName). 0 with *note open, or 1 after the
// failure was logged. noBufferMessage: log when the view gives no entry
// buffer (readconfig does, the access check refuses silently).
int openserverdoc(DBHANDLE db, const char* serverName, NOTEHANDLE* note, bool noBufferMessage);

// FTP access list: 1 when the identity is admitted, 0 when refused.
int checkaccess(const char* identity);
int isgroupmember(const char* identity, const char* group);

// The directory rule: a value starting with '/' or '\', or with ':' as its
// second character, is taken as it is; any other is joined to dataDir.
// Backslashes become '/'. Returns 0, or 1 when the result would not fit
// (out is then left empty).
int directoryrule(const char* value, const char* dataDir, char* out, size_t size);
// The standard decimal conversion: optional sign, leading digits; anything
// else ends the number; an empty text gives 0. Cut to 16 bits.
WORD configtoword(const char* text);

#endif
