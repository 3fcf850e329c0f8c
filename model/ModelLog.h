#pragma once

#include <QLoggingCategory>

/// The log category of the model folder ("korvane.model"); its lines go to the log file like
/// every other, and can be switched off by category.
Q_DECLARE_LOGGING_CATEGORY(lcModel)
