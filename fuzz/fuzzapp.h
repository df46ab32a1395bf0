#pragma once

// Set-up shared by the fuzz targets, called from LLVMFuzzerInitialize.
namespace FuzzApp {

// FuzzLog::silence() and a QApplication on the offscreen platform, made once and
// kept for the whole run (pictures and the hub's objects need one). Every
// network request goes through a proxy on a closed loopback port, so no
// address taken from an input is ever contacted: picture downloads that an
// entity starts fail at once.
void startApp();

// Runs the event loop until the hub's picture downloads have ended (at most
// a few seconds), deletes what was left for deletion and waits for the access
// token writes handed over. Called after each input of the targets whose
// parsers start downloads, defer deletes or store a token.
void settle();

} // namespace FuzzApp
