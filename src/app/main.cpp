#include "app/launcher.h"
#include "app/mainprocess.h"

#include <QStringList>

int main(int argc, char *argv[])
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    if (Launcher::isMainProcess(arguments))
        return runMainProcess(argc, argv);
    return runLauncher(argc, argv);
}
