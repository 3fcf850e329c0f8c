#pragma once

#include "engine/KVPhotoOutcome.h"

#include <QString>

#include <functional>
#include <memory>

class KVBatchSettings;
class KVOutputReservations;

/// What the batch start hands to the operation that processes one photo: the photo, its number in
/// the batch, the batch's output folder, settings snapshot and reservations, and the two reports. Exactly one
/// report is expected, on the main thread, with the photo's outcome, and none from a cancelled operation.
struct KVBatchJob
{
    QString path;
    qint64 serialNumber = 0;
    QString outputDirectoryPath;
    std::shared_ptr<const KVBatchSettings> settings;
    std::shared_ptr<KVOutputReservations> reservations;
    std::function<void(const KVPhotoOutcome &)> completionHandler;
    std::function<void(const KVPhotoOutcome &)> failureHandler;
};
