#pragma once

/// Commits a text the user is still typing in a field: the field with the keyboard focus loses
/// it, so its end-of-editing handler stores the value. Called before the settings are read by a
/// batch, a preset save or the quit. Main thread.
void commitTypedEdits();
