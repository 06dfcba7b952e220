// Build identification shown in the start banner, the idle status text and
// the FTP greeting.
#ifndef XRQ_HOST_BUILD_H
#define XRQ_HOST_BUILD_H

// The build number, raised by hand with every release.
extern const char buildNumber[];
// The compiler's date and time of this build: "Mmm dd yyyy hh:mm:ss".
extern const char buildDateTime[];

#endif
