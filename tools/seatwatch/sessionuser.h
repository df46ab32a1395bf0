#pragma once

#include <sys/types.h>

// The user whose session the helper serves: the one who asked the privilege
// tool to start it (pkexec, or sudo), else the user running it.
uid_t sessionUserId();
