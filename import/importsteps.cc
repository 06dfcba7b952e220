/*
 * Runs the middle of one import: the file list and session note, the site tree, then asset
 * mapping, and afterwards builds the home page URL from the home page's database path.
 */
#include "import/importsteps.h"

#include "host/loglevel.h"
#include "html/tokenizer.h"
#include "import/mapassets.h"
#include "import/site.h"
#include "import/sitetree.h"
#include "import/uploadlist.h"
#include "notesapi/addin.h"
#include "sessionlog/userlog.h"
#include "util/fwtext.h"

void resetimportstate(void) {
  javascriptPending = 0;
  javascriptUrls = 0;
}

int buildsitemodel(Site* site) {
  readfilelist(site);
  savesessionnote(site);
  // A failed site tree means no target database, so mapping is never attempted.
  if (runsitetree(site) != 0) {
    AddInLogMessageText("XRQIMP: NO DATABASE SPECIFIED!", 0);
    addsessionlog(site, "NO DATABASE SPECIFIED (Add a Site Component)");
    site->errorCount++;
    return 1;
  }
  if (loggingabove(4)) dumpsite(site);
  savesessionnote(site);
  return mapassets(site) != 0 ? 1 : 0;
}

void homepageurl(const Site* site, const char* hostName, char* url, size_t size) {
  fw_copy(url, size, "");
  if (site->homePage != NULL && site->homePage->db != NULL)
    fw_format(url, size, "http://%s/%s", hostName, site->homePage->db->path);
}
