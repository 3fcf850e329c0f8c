#pragma once

/// A settings cell: fills every control from its settings object. The options table calls it each
/// time it hands the cell out.
class KVSettingsController
{
public:
    virtual ~KVSettingsController() = default;
    virtual void updateSettings() = 0;
};
