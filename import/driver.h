// The import command handler and the import driver, run on the import
// control task's thread for every message of the import queue.
#ifndef XRQ_IMPORT_DRIVER_H
#define XRQ_IMPORT_DRIVER_H

// Handle one queue message (writable, NUL-terminated; changed in place).
void docommand(char* text);
// Run one whole import; arguments: "<session> <user>", changed in place.
void doimport(char* arguments);

#endif
