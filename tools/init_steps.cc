// The table of init steps; see init_steps.h for how to add one.
#include "tools/init_steps.h"

namespace admin {

// cmd_init.cc
void InitNotesIni(InitContext& ctx);
void InitDirectory(InitContext& ctx);
void InitServerLog(InitContext& ctx);
void InitMailBox(InitContext& ctx);
void InitFtpDirectory(InitContext& ctx);
// init_directory.cc
void InitDirectoryDesign(InitContext& ctx);
void InitTemplates(InitContext& ctx);

const InitStep kInitSteps[] = {
    {"notes.ini", InitNotesIni},            // first: the databases record its ServerName and ServerBuild
    {"names.nsf", InitDirectory},
    {"names.nsf design", InitDirectoryDesign},  // the views and the password salt
    {"log.nsf", InitServerLog},
    {"mail.box", InitMailBox},
    {"domino/xrq", InitFtpDirectory},
    {"templates", InitTemplates},
};
const size_t kInitStepCount = sizeof kInitSteps / sizeof kInitSteps[0];

}  // namespace admin
