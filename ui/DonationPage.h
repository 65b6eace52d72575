#pragma once

#include <juce_core/juce_core.h>

namespace qtx::ui
{

/** The maker's donation page, opened by the footer's DONATE button and quoted at the end of
    the manual. A placeholder on a reserved example domain until the maker has a page: this is
    the one line to change. Plain https, nothing a shell would read specially. */
inline constexpr const char* donationPageUrl = "https://donate.example.com/quentarix-7730h";

} // namespace qtx::ui
