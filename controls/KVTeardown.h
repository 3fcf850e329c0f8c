#pragma once

class QObject;

/// Taking down a widget that handles its own children's signals.
///
/// Qt drops a connection only when the receiver's QObject part is destroyed, long after the
/// widget's own part: in between, QWidget's destructor hides and deletes the children, and a
/// child still emits then (a line edit losing the focus ends its editing, a shown menu hides).
/// A handler of the widget would run on an object that is no longer one. So a widget that
/// connects its descendants' signals to itself (its slots, or lambdas with itself as context)
/// calls `disconnectDescendants(this)` first thing in its destructor. A base class doing it
/// covers the classes derived from it, as long as those delete no child in their own
/// destructors. Main thread.
namespace KVTeardown {

/// Disconnects every signal of `owner`'s descendants from `owner`; their other connections stay.
void disconnectDescendants(QObject *owner);

} // namespace KVTeardown
