// Pass 1 over the file list: classify the upload, then scan every file.
#include <stdio.h>

#include "host/loglevel.h"
#include "host/tasks.h"
#include "import/site.h"
#include "import/uploadlist.h"
#include "notesapi/addin.h"
#include "notesapi/global.h"

namespace {

// Any type other than Site Section and Asset is shown as Flat Files. The status line is set only
// when logging above level 2.
void showpublishtype(int type) {
  const char* text = type == PUBLISH_SITE_SECTION ? "XRQIMP: Publish type = Site Section"
                     : type == PUBLISH_ASSET      ? "XRQIMP: Publish type = Asset"
                                                  : "XRQIMP: Publish type = Flat Files";
  logabove(2, 0, "%s", text);
  if (loggingabove(2)) AddInSetStatusLine(importStatusLine, text);
}

}  // namespace

void readfilelist(Site* site) {
  char path[MAXPATH];
  filelistpath(site, path, sizeof path);
  logabove(3, 0, "XRQIMP: Opening File List File '%s' pass 1", path);
  FILE* list = openuploadlist(site, path);
  // When the list can not be opened there is no scan, and publishType keeps its earlier value.
  if (list == NULL) return;
  // publishType is stored globally before eachlistline hands each line to preprocessfile.
  publishType = publishtype(list, site);
  showpublishtype(publishType);
  eachlistline(site, list, preprocessfile);
  logabove(3, 0, "XRQIMP: Closing File List File '%s'", path);
  fclose(list);
}
