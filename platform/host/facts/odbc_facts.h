// The ODBC driver manager: unixODBC counts as installed where its library,
// libodbc.so.2, is in one of the system's library folders, since that is
// what a program links to use ODBC; a configuration file (/etc/odbcinst.ini)
// without the library is no driver manager.
#pragma once

#include <string>

#include "platform/host/facts/fact.h"
#include "platform/host/facts/source_root.h"

namespace platform::host {

// The library's path ("/usr/lib/x86_64-linux-gnu/libodbc.so.2"), from the
// first of the folders the dynamic linker searches by default that holds
// it, or why there is none.
Fact<std::string> FindOdbcDriverManager(const SourceRoot& root);

}  // namespace platform::host
