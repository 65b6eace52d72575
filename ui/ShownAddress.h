#pragma once

#include <juce_core/juce_core.h>

namespace qtx::ui
{
/** A web address as the window shows it to people: without its scheme. */
inline juce::String shownAddress (const juce::String& address)
{
    return address.contains ("://") ? address.fromFirstOccurrenceOf ("://", false, false) : address;
}
} // namespace qtx::ui
