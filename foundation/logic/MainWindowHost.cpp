/*
 * Keeps one process-wide MainWindowHost pointer set through setInstance, and forwards the free
 * refresh, rebuild and style functions to it; each does nothing while no host is set.
 */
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

void refreshMemberList()
{
    if (MainWindowHost* host = MainWindowHost::instance())
        host->refreshMemberList();
}

void rebuildCategoryTree()
{
    if (MainWindowHost* host = MainWindowHost::instance())
        host->rebuildCategoryTree();
}

void applyInterfaceStyle()
{
    if (MainWindowHost* host = MainWindowHost::instance())
        host->applyInterfaceStyle();
}
