// The words an edit is named with in the Edit menu: "Output 3 gain −6.0 dB",
// "Input A band 2 frequency 1000 Hz", "Import EQ into Output 1",
// "Copy Output 1 to Output 2, Output 3".
#pragma once

#include "UnitSettings.h"

#include <QString>

#include <vector>

namespace EditLabels {

// One parameter set to a value: the control's name in words and the value as the installer
// reads it, negative numbers with a true minus sign.
QString Change(int place, const SettingValue& value);
// The value alone, as Change writes it ("−6.0 dB", "1000 Hz", "on", "Link/Riley -24dB/oct").
QString Value(int place, const SettingValue& value);
// A filter-text import into one channel.
QString Import(int channel);
// A channel's bands fitted to a target: "Fit Output 3 to target".
QString Fit(int channel);
// The delay and polarity of one output aligned with another's.
QString Align(int channel);
// A copy of one channel to others.
QString Copy(int source, const std::vector<int>& targets);
// Several channels in words, joined by ", ".
QString ChannelList(const std::vector<int>& channels);

} // namespace EditLabels
