#pragma once

#include "bench/BenchMembers.h"
#include "common/records/RecordTable.h"
#include "foundation/logic/DataStore.h"
#include "foundation/logic/Installer.h"

#include <QDir>
#include <QTemporaryDir>

#include <map>
#include <memory>

namespace benchmembers {

// An installed data directory with `count` generated members, made once per size; it becomes the
// current directory.
inline void useDataDirectory(int count)
{
    static std::map<int, std::unique_ptr<QTemporaryDir>> made;
    auto& dir = made[count];
    if (!dir) {
        dir = std::make_unique<QTemporaryDir>();
        installDataDirectory(dir->path(), nullptr);
        QDir::setCurrent(dir->path());
        records::RecordTable table;
        table.open(datastore::dataPath(datastore::memberTable));
        addGeneratedMembers(table, count);
    }
    QDir::setCurrent(dir->path());
}

} // namespace benchmembers
