#include "dsp/CabinetSlot.h"

namespace qtx
{

const juce::StringArray& CabinetSlot::speakerNames()
{
    static const juce::StringArray names { "V-7730 ORDAX", "GREEN SECTOR 7", "T-75 OFFWORLD",
                                           "CREAM REPLICA", "GRAPHENE K6", "MAGNETAR 15" };
    return names;
}

const juce::StringArray& CabinetSlot::enclosureNames()
{
    static const juce::StringArray names { "4x12 MONOLITH", "2x12 SPINNER", "2x12 OPEN DECK",
                                           "1x12 POD", "6x12 ARCOLOGY" };
    return names;
}

const juce::StringArray& CabinetSlot::microphoneNames()
{
    static const juce::StringArray names { "VK-57 EMPATHY", "SPINNER 421", "ION RIBBON 121",
                                           "QUANTUM K87", "BADGER LASER", "BALEEN TUBE" };
    return names;
}

} // namespace qtx
