#pragma once

// Marks the functions that each read of the input hook runs through. The
// hook's thread sleeps between reads, and every wake-up finds their code
// cold: a page of code not touched since costs more than the work done on
// it. GCC places hot functions together in a section of their own, so that
// a read touches a page or two of the program's code rather than one for
// each source file on its way.
#if defined(__GNUC__)
#define TAVO_HOT_PATH __attribute__((hot))
#else
#define TAVO_HOT_PATH
#endif
