// The entry of the main process in the library the program file loads.
#include "app/mainprocess.h"

// fontsWanted(context) is called before the first font is asked for (the
// program file warms fontconfig up meanwhile); null for none.
extern "C" __attribute__((visibility("default"))) int
tavo_main_process(int argc, char *argv[], void (*fontsWanted)(void *), void *context)
{
    return runMainProcess(argc, argv, [fontsWanted, context] {
        if (fontsWanted)
            fontsWanted(context);
    });
}
