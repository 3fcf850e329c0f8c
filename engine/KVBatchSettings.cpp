#include "engine/KVBatchSettings.h"

std::shared_ptr<const KVBatchSettings> KVBatchSettings::snapshot(const KVSettings &settings,
    const QMap<QString, QString> &rootFoldersDictionary, bool colorManagementEnabled)
{
    auto snapshot = std::make_shared<KVBatchSettings>();
    static_cast<KVSettings &>(*snapshot) = settings.independentCopy();
    snapshot->rootFoldersDictionary = rootFoldersDictionary;
    snapshot->colorManagementEnabled = colorManagementEnabled;
    return snapshot;
}
