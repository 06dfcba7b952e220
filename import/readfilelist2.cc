// Pass 2 has a file of its own so that a program without the data-note
// writer links without it.
#include <stdio.h>

#include "host/loglevel.h"
#include "import/site.h"
#include "import/uploadlist.h"
#include "notesapi/global.h"

void readfilelist2(Site* site) {
  char path[MAXPATH];
  filelistpath(site, path, sizeof path);
  logabove(3, 0, "XRQIMP: Opening File List File '%s' pass 2", path);
  FILE* list = openuploadlist(site, path);
  if (list == NULL) return;
  eachlistline(site, list, postprocessfile);
  logabove(3, 0, "XRQIMP: Closing File List File '%s'", path);
  fclose(list);
}
