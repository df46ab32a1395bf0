#pragma once

#include <QString>

// The optional local configuration "config.ini": an INI file looked up in
// the application's data folders (first match). "api_url" and "socket_url"
// replace the service addresses (one trailing "/" dropped; only addresses
// that the secure-address rule of Service accepts); "ca_file" names PEM
// certificates trusted in addition to the system's, for a service with a
// certificate of its own (the bundled test service).
void readLocalConfig();
// The same for one file; false when it cannot be read.
bool readLocalConfig(const QString &path);
