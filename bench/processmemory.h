#pragma once

// The resident set of this process (VmRSS) and its peak (VmHWM) from
// /proc/self/status, in MiB; -1 each where it could not be read.
struct ProcessMemory
{
    double rssMiB = -1;
    double hwmMiB = -1;
};

ProcessMemory processMemory();
