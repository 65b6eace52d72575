#pragma once

#include <vector>

namespace qtx
{

/** One parameter of a built-in preset, in real units (choice index, 0/1 for switches). */
struct FactoryPresetValue
{
    const char* id;
    float value;
};

/** A preset compiled into the program; parameters it leaves out take their defaults. */
struct FactoryPreset
{
    const char* name;
    std::vector<FactoryPresetValue> values;
};

/** The fifteen built-in presets in menu order; entry 0 is "Init", which sets nothing. */
const std::vector<FactoryPreset>& getFactoryPresets();

} // namespace qtx
