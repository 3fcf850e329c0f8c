#pragma once

/// The screens of the main window, passed as the indexes 0, 1 and 2.
enum class KVViewTag {
    editor = 0,
    processing = 1,
    success = 2,
};
