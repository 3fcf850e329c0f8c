#pragma once

#include "model/KVWatermark.h"

#include <memory>

/// A watermark cell: shows the watermark it is handed, and the add button on the first row only.
class KVWatermarkDataController
{
public:
    virtual ~KVWatermarkDataController() = default;

    virtual bool showsAddButton() const = 0;
    virtual void setShowsAddButton(bool shows) = 0;
    virtual std::shared_ptr<KVWatermark> associatedWatermark() const = 0;
    virtual void setAssociatedWatermark(std::shared_ptr<KVWatermark> watermark) = 0;
};
