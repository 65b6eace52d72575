/*
 * Moves a file into the user's trash folder, which holds a files folder for the trashed file and
 * an info folder for a note of where it came from and when. getUserTrashFolder finds the trash
 * root, and moveFileToTrash creates the three folders when they are missing. It then tries
 * numbered names until it can exclusively create an info file under one of them, and moves the
 * file to the matching name in files. The info file is written before the move, so another
 * deletion cannot take the same name; if the move fails, the info file is deleted again.
 */
#include "core/Trash.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qtx
{
namespace
{
juce::File absoluteFolderFromEnvironment (const char* variable)
{
    const juce::String path (juce::CharPointer_UTF8 (std::getenv (variable)));
    // A relative or empty value gives the empty File, which callers compare against juce::File()
    // to mean "not set".
    return path.startsWithChar ('/') ? juce::File (path) : juce::File();
}

bool makeFolder (const juce::File& folder, int mode)
{
    if (folder.isDirectory())
        return true;

    // Both steps must succeed. chmod sets the exact mode, whatever umask applied when the folder
    // was created; an existing folder is accepted without its mode being checked.
    return folder.createDirectory().wasOk() && ::chmod (folder.getFullPathName().toRawUTF8(), (mode_t) mode) == 0;
}

juce::String trashInfoText (const juce::File& original)
{
    // The info file holds the path as the path part of a file URL: every byte but the safe
    // ones percent-encoded.
    const auto path = juce::URL (original).toString (false).fromFirstOccurrenceOf ("file://", false, false);

    // The date is local time to the second, with no zone suffix.
    return "[Trash Info]\nPath=" + path + "\nDeletionDate="
         + juce::Time::getCurrentTime().formatted ("%Y-%m-%dT%H:%M:%S") + "\n";
}

/** Creates info/NAME.trashinfo exclusively, so two deletions can never claim one name. */
enum class Claim { claimed, taken, failed };

Claim claimInfoFile (const juce::File& infoFile, const juce::String& text)
{
    // O_EXCL makes the create fail with EEXIST when the name already exists, so checking and
    // claiming the name is one atomic step; 0600 makes the file readable only by its owner.
    const int fd = ::open (infoFile.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);

    if (fd < 0)
        return errno == EEXIST ? Claim::taken : Claim::failed;

    const auto bytes = text.toStdString();
    // A short write counts as a failure and is not retried.
    const bool written = ::write (fd, bytes.data(), bytes.size()) == (ssize_t) bytes.size();
    const bool closed = ::close (fd) == 0;

    if (written && closed)
        return Claim::claimed;

    // A partly written info file is removed so it does not hold a name with no trashed file behind
    // it.
    infoFile.deleteFile();
    return Claim::failed;
}

/** folder/name taken literally: getChildFile would read a name starting with '~' or ".." as a path. */
juce::File childNamed (const juce::File& folder, const juce::String& name)
{
    return juce::File (folder.getFullPathName() + "/" + name);
}

juce::String numberedName (const juce::File& file, int number)
{
    // Number 1 keeps the plain name; for "take.wav", number 3 gives "take (3).wav", and a name
    // with no extension gives "take (3)".
    if (number == 1)
        return file.getFileName();

    return file.getFileNameWithoutExtension() + " (" + juce::String (number) + ")" + file.getFileExtension();
}
} // namespace

juce::File getUserTrashFolder()
{
    const auto dataHome = absoluteFolderFromEnvironment ("XDG_DATA_HOME");

    // XDG_DATA_HOME is used only when it is absolute; otherwise HOME plus .local/share is used,
    // and the result is empty when neither is absolute.
    if (dataHome != juce::File())
        return dataHome.getChildFile ("Trash");

    const auto home = absoluteFolderFromEnvironment ("HOME");
    return home == juce::File() ? juce::File() : home.getChildFile (".local/share/Trash");
}

bool moveFileToTrash (const juce::File& file)
{
    const auto trash = getUserTrashFolder();
    const auto filesFolder = trash.getChildFile ("files");
    const auto infoFolder = trash.getChildFile ("info");

    // The root is made before its files and info children; a missing source file or an empty trash
    // path fails before any folder is created.
    if (! file.existsAsFile() || trash == juce::File() || ! makeFolder (trash, 0700)
        || ! makeFolder (filesFolder, 0700) || ! makeFolder (infoFolder, 0700))
        return false;

    // The info text is built once, so every name tried records the same path and time.
    const auto info = trashInfoText (file);

    for (int number = 1; number <= 10000; ++number)
    {
        const auto name = numberedName (file, number);
        const auto target = childNamed (filesFolder, name);

        // A symbolic link at the name is also treated as taken, even one that exists() does not
        // report.
        if (target.exists() || target.isSymbolicLink())
            continue;

        const auto infoFile = childNamed (infoFolder, name + ".trashinfo");
        const auto claim = claimInfoFile (infoFile, info);

        // Another deletion claimed this info name first, so the next number is tried.
        if (claim == Claim::taken)
            continue;

        // Any other error stops here; the file has not moved.
        if (claim == Claim::failed)
            return false;

        if (file.moveFileTo (target))
            return true;

        // The move failed, so the claimed info file is removed and the source is left where it
        // was.
        infoFile.deleteFile();
        return false;
    }

    // All 10000 numbered names were taken.
    return false;
}

} // namespace qtx
