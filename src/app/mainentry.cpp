// The entry of the main process in the library the program file loads.
#include "app/mainprocess.h"

extern "C" __attribute__((visibility("default"))) int tavo_main_process(int argc, char *argv[])
{
    return runMainProcess(argc, argv);
}
