#pragma once

// Sets the variable name of this process's environment to value and keeps
// what the user had, for the programs started later (userenvironment.h):
// the name is listed in "TAVO_SET_ENV" (names separated by ':') and a value
// the user had is kept as "TAVO_USER_ENV_<name>". A name already listed
// keeps the user's value of the first time. No Qt: the launcher uses it.
void overrideUserVariable(const char *name, const char *value);
