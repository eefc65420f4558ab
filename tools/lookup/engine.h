// The dictionary engine as lookup opens it: Reader with Keyscan, then the dictionaries
// given on the command line or those of a dictionary set file. Each step returns 0,
// or the exit status 2 after a message that names the file and the cause.
#pragma once

#include "client/openeddicts.h"
#include "tools/lookup/cli.h"

namespace lookup {

int openEngine(TOpenedDicts& dicts);
// The -d files in order, else the --set file, else the default set beside the program.
// A -d dict:// address is no file: it is left to the caller.
int openDictionaries(TOpenedDicts& dicts, const Options& o);
// A -d value naming a database on a DICT server.
bool isRemote(const std::string& d);

}  // namespace lookup
