// Which package websites the completion page hands to the shell.
#ifndef PAGES_WEB_ADDRESS_H
#define PAGES_WEB_ADDRESS_H

// The shell runs whatever it is given: a program path, a UNC path or another scheme's handler
// would run at the package author's choice. Only a web address is opened: one that starts with
// "http://" or "https://" (in any case), or a bare "www." address, which gets "http://" in
// front. An address holding a blank, a control character or a double quote is refused too:
// none belongs in an address, and the quote could end the argument of the browser's command
// line. Writes the address to open into out (size bytes); false, with out empty, when the
// website is not to be opened or does not fit.
// Long enough for any address a browser takes: the buffer the completion page composes into.
enum { WEB_ADDRESS_SIZE = 2084 };

bool ComposeWebAddress(const char *website, char *out, unsigned int size);

#endif
