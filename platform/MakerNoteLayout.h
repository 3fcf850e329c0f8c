#pragma once

#include <QByteArray>

/// The layout of camera maker notes that are directories of their own: a short maker signature,
/// then tag directories whose offsets count from the note's start or from a TIFF header inside the
/// note (Nikon's "Nikon\0\x02" notes, Olympus, OM System, Fujifilm, Apple). Such a note stays valid
/// wherever its bytes are placed, so the EXIF writer carries it byte for byte, but only when it
/// points nowhere outside itself: some cameras store part of what the note points to past the
/// note's declared end, and those bytes are not carried with it.
///
/// Plain functions on bytes; any thread.
namespace platform::makerNoteLayout {

/// True when `note` starts with the signature of a self-contained maker note.
bool isSelfContained(const QByteArray &note);

/// True when `note` is self-contained and everything it points to lies inside its bytes: the chain
/// of its directories, their sub-directories (entries of type IFD, and the preview and scan
/// directories of Nikon's notes), every value stored apart from its entry, and an embedded preview
/// (offset and length). False for a note that points past its end, whose directories do not read
/// as directories, that loops, or that is not self-contained.
bool pointsOnlyInside(const QByteArray &note);

} // namespace platform::makerNoteLayout
