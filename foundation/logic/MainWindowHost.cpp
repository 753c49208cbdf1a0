#include "foundation/logic/MainWindowHost.h"

namespace {
MainWindowHost* g_host = nullptr;
}

MainWindowHost* MainWindowHost::instance()
{
    return g_host;
}

void MainWindowHost::setInstance(MainWindowHost* host)
{
    g_host = host;
}
