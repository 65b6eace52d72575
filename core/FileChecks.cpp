/*
 * Checks paths through the error_code overloads of std::filesystem, so a missing or unreadable
 * path returns false instead of throwing.
 */
#include "core/FileChecks.h"

#include <filesystem>

namespace qtx
{
namespace
{
std::filesystem::path toPath (const juce::File& file)
{
    return std::filesystem::path (file.getFullPathName().toStdString());
}
} // namespace

bool isRegularFileWithin (const juce::File& file, std::uintmax_t maxBytes)
{
    if (file == juce::File())
        return false;

    std::error_code error;
    const auto path = toPath (file);

    if (! std::filesystem::is_regular_file (path, error))
        return false;

    const auto size = std::filesystem::file_size (path, error);
    return ! error && size <= maxBytes;
}

bool isFreeOrPlainFile (const juce::File& file)
{
    std::error_code error;
    const auto status = std::filesystem::symlink_status (toPath (file), error);

    // symlink_status does not follow links, so a link fails even when its target is a regular
    // file.
    return status.type() == std::filesystem::file_type::not_found
        || status.type() == std::filesystem::file_type::regular;
}

} // namespace qtx
