#pragma once

#include <juce_core/juce_core.h>

namespace qtx
{

/** The user's trash folder: $XDG_DATA_HOME/Trash, or ~/.local/share/Trash when that is not
    set; empty when neither gives an absolute path. */
juce::File getUserTrashFolder();

/** Moves file into the user's trash so the desktop can list and restore it: the trash
    folders are made when missing (a fresh account has none, and JUCE's own moveToTrash then
    fails), and an info file records where the file was and when it went. A name already in
    the trash gets a number. False when the file could not be moved; it is then untouched. */
bool moveFileToTrash (const juce::File& file);

} // namespace qtx
