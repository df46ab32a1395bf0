#pragma once

#include <memory>

class QNetworkAccessManager;

// The network manager of the calling thread, made on first use. Every
// request and download of a thread goes through it, so they share its
// connections (one TLS handshake per host instead of one per call). Holders
// keep a reference while their reply runs; a replaced manager is deleted
// through the event loop once the last holder lets go.
std::shared_ptr<QNetworkAccessManager> sharedNetworkManager();
// Replaces the calling thread's manager with a new one and asks Qt to look
// at the network's state again (after the network went away, the managers
// see it come back).
void renewSharedNetworkManager();
